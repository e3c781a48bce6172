#!/usr/bin/env bash
# run_jvm.sh JAVA ARGS...: runs JAVA -Xcheck:jni ARGS in a scratch folder and
# fails when the JVM complains about JNI use or leaves a crash log, neither of
# which HotSpot turns into an exit status.
set -u
java=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
output="$work/output.txt"
(cd "$work" && "$java" -Xcheck:jni -XX:ErrorFile="$work/hs_err_pid%p.log" "$@") 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
if grep -q -e 'WARNING in native method:' -e 'FATAL ERROR in native method:' "$output"; then
  echo "run_jvm: the JVM reported misuse of JNI (see above)" >&2
  status=1
fi
if compgen -G "$work/hs_err_pid*.log" >/dev/null; then
  echo "run_jvm: the JVM crashed:" >&2
  cat "$work"/hs_err_pid*.log >&2
  status=1
fi
exit "$status"
