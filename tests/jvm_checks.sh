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

# junit_fell_short NAME OUTPUT: says how many of the tests JUnit's console
# launcher found passed, by the summary in OUTPUT; true, after saying why on
# stderr, unless there is one, at least one test passed, and every other one
# found was skipped by a failed assumption, whose reasons are repeated (a
# disabled or aborted test exits 0 too).
junit_fell_short() {
  local name=$1 output=$2 found successful aborted
  found=$(sed -n 's/^\[ *\([0-9]*\) tests found *\]$/\1/p' "$output" | tail -n 1)
  successful=$(sed -n 's/^\[ *\([0-9]*\) tests successful *\]$/\1/p' "$output" | tail -n 1)
  aborted=$(sed -n 's/^\[ *\([0-9]*\) tests aborted *\]$/\1/p' "$output" | tail -n 1)
  echo "$name: ${successful:-no} of ${found:-no} tests found passed, ${aborted:-0} skipped by their own assumption"
  # A test may skip where this machine cannot do what it checks (no second
  # user, no mount), saying why in the tree above; every other test must pass.
  if [ -z "$found" ] || [ "$found" = 0 ] || [ "${successful:-0}" = 0 ] \
    || [ $((successful + ${aborted:-0})) != "$found" ]; then
    echo "$name: JUnit should have found tests and passed every one it did not skip (see its summary above)" >&2
    return 0
  fi
  if [ "${aborted:-0}" != 0 ]; then
    grep -F 'Assumption failed' "$output" | sed "s/^[^A-Za-z]*/$name: skipped: /" >&2
  fi
  return 1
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
