#!/usr/bin/env bash
# check_harness.sh [--expect PHRASE] RUN_JVM JAVA ARGS...: the JVM run by
# RUN_JVM misuses JNI (or, with --expect, does what PHRASE names) and exits 0
# regardless; RUN_JVM must still fail and say why.
set -u
expected='the JVM reported misuse of JNI'
if [ "$1" = --expect ]; then
  expected=$2
  shift 2
fi
run_jvm=$1
shift
output=$("$run_jvm" "$@" 2>&1)
status=$?
printf '%s\n' "$output"
if [ "$status" = 0 ] || ! grep -q -e "$expected" <<<"$output"; then
  echo "check_harness: \"$expected\" went unnoticed (status $status)" >&2
  exit 1
fi
echo "check_harness: \"$expected\" was caught"
