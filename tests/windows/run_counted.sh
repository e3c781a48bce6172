#!/usr/bin/env bash
# run_counted.sh EXPECTED COMMAND...: runs COMMAND, which runs bridge_host,
# and fails unless it exits 0 after the line in which bridge_host counts its
# checks says EXPECTED checks and none failed: a run that stops early, or
# never starts, passes nothing.
set -u
expected=$1
shift
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
summary=$(sed -n 's/^bridge_host (.*): \([0-9]*\) checks, \([0-9]*\) failed\r\{0,1\}$/\1 \2/p' "$output" | tail -n 1)
read -r ran failed <<<"$summary"
echo "run_counted: ${ran:-no} checks ran, ${failed:-unknown} failed, $expected expected, exit status $status"
[ "$status" = 0 ] && [ "${ran:-}" = "$expected" ] && [ "${failed:-}" = 0 ]
