#!/usr/bin/env bash
# Builds everything and runs the console on console/demo.vx: each kind of
# native through the bridge, and callbacks arriving from the stand-in client
# library's own threads. The console takes the stand-in only when asked.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default
cmake --build --preset default
echo
echo "demo: VXCONSOLE_STANDIN=1 build/default/bin/vxconsole console/demo.vx"
VXCONSOLE_STANDIN=1 build/default/bin/vxconsole console/demo.vx
