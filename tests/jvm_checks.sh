# Sourced by the scripts that run a JVM with -Xcheck:jni: HotSpot turns
# neither a complaint about JNI use nor a crash log into an exit status.

# jvm_misbehaved NAME OUTPUT WORK: true, after saying why on stderr, when the
# OUTPUT file holds a JNI complaint or the WORK folder a crash log.
jvm_misbehaved() {
  local name=$1 output=$2 work=$3 misbehaved=1
  if grep -q -e 'WARNING in native method:' -e 'FATAL ERROR in native method:' "$output"; then
    echo "$name: the JVM reported misuse of JNI (see above)" >&2
    misbehaved=0
  fi
  if compgen -G "$work/hs_err_pid*.log" >/dev/null; then
    echo "$name: the JVM crashed:" >&2
    cat "$work"/hs_err_pid*.log >&2
    misbehaved=0
  fi
  return $misbehaved
}
