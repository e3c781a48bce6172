#!/usr/bin/env bash
# run_keys.sh SCRIPT ARGUMENTS...: runs the expect SCRIPT of this folder
# (keys.exp, job_control.exp) with its ARGUMENTS, with HOME in a scratch
# folder, so that no history reaches the real home, and fails as SCRIPT does
# or when the JVM reports JNI misuse or crashes.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../jvm_checks.sh"
script=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"
cd "$work"
HOME=$work/home expect "$here/$script" "$@" 2>&1 | tee "$work/output.txt"
status=${PIPESTATUS[0]}
if jvm_misbehaved run_keys "$work/output.txt" "$work"; then
  status=1
fi
exit "$status"
