#!/usr/bin/env bash
# check_harness.sh RUN_JVM JAVA ARGS...: the JVM run by RUN_JVM misuses JNI
# and exits 0 regardless; RUN_JVM must still fail and say why.
set -u
run_jvm=$1
shift
output=$("$run_jvm" "$@" 2>&1)
status=$?
printf '%s\n' "$output"
if [ "$status" = 0 ] || ! grep -q 'the JVM reported misuse of JNI' <<<"$output"; then
  echo "check_harness: a JNI complaint went unnoticed (status $status)" >&2
  exit 1
fi
echo "check_harness: the complaint was caught"
