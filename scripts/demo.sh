#!/usr/bin/env bash
# Installs and builds only what the demo needs (64-bit, no tests), then runs
# the console on console/demo.vx: each kind of native through the bridge, and
# callbacks arriving from the stand-in client library's own threads.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --demo
cmake --preset demo
cmake --build --preset demo
echo
echo "demo: build/demo/bin/vxconsole console/demo.vx"
build/demo/bin/vxconsole console/demo.vx
