#!/usr/bin/env bash
# Installs what the tests need (the first time), builds everything and runs
# the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default
cmake --build --preset default
ctest --preset default
