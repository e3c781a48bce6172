#!/usr/bin/env bash
# Installs and builds only what the demo needs (64-bit, no tests), then runs
# the console on console/demo.vx: each kind of native through the bridge, and
# callbacks arriving from the stand-in client library's own threads. The
# console takes the stand-in only when asked.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --demo
cmake --preset demo
cmake --build --preset demo
echo
echo "demo: VXCONSOLE_STANDIN=1 build/demo/bin/vxconsole console/demo.vx"
VXCONSOLE_STANDIN=1 build/demo/bin/vxconsole console/demo.vx
