# Sourced by the scripts that run a JVM with -Xcheck:jni: HotSpot turns
# neither a complaint about JNI use, nor a warning about native access that
# was not enabled (JDK 24 and later), nor a crash log into an exit status.

# jvm_misbehaved NAME OUTPUT WORK: true, after saying why on stderr, when the
# OUTPUT file holds a JNI complaint or a restricted-method warning, or the WORK
# folder a crash log.
jvm_misbehaved() {
  local name=$1 output=$2 work=$3 misbehaved=1
  if grep -q -e 'WARNING in native method:' -e 'FATAL ERROR in native method:' "$output"; then
    echo "$name: the JVM reported misuse of JNI (see above)" >&2
    misbehaved=0
  fi
  if grep -q -e '^WARNING: A restricted method' -e '^WARNING: Use --enable-native-access' "$output"; then
    echo "$name: the JVM warned that native access is not enabled (see above)" >&2
    misbehaved=0
  fi
  if compgen -G "$work/hs_err_pid*.log" >/dev/null; then
    echo "$name: the JVM crashed:" >&2
    cat "$work"/hs_err_pid*.log >&2
    misbehaved=0
  fi
  return $misbehaved
}

# newest_jdk_home ABOVE: the home of the x86-64 JDK under /usr/lib/jvm (or
# VX_JVM_ROOT) with the highest feature version above ABOVE; nothing when
# there is none.
newest_jdk_home() {
  local above=$1 best=$1 home='' dir version
  for dir in "${VX_JVM_ROOT:-/usr/lib/jvm}"/*/; do
    dir=${dir%/}
    [ -x "$dir/bin/java" ] && [ -x "$dir/bin/javac" ] && [ -f "$dir/release" ] || continue
    grep -qE '^OS_ARCH="(x86_64|amd64)"' "$dir/release" || continue
    version=$(sed -n 's/^JAVA_VERSION="\([0-9.]*\).*/\1/p' "$dir/release")
    version=${version#1.}
    version=${version%%.*}
    if [ -n "$version" ] && [ "$version" -gt "$best" ]; then
      best=$version
      home=$dir
    fi
  done
  [ "$best" -gt "$above" ] && echo "$home"
}
