#!/usr/bin/env bash
# soak.sh [BUILD_DIR]: the callback stress test for longer, in both JVMs, with
# -Xcheck:jni. Not part of CTest. Sizes come from the environment:
#   SOAK_ROUNDS (default 10), SOAK_DELIVERIES per client thread and round
#   (default 50000), SOAK_CLIENT_THREADS (8), SOAK_EVAL_THREADS (4).
# Build first (cmake --build --preset default).
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build/default}" && pwd) || exit 2
junit=/usr/share/java/junit-platform-console-standalone.jar
jvms=(/usr/lib/jvm/java-17-openjdk-amd64/bin/java /usr/lib/jvm/java-17-openjdk-i386/bin/java)
status=0
for java in "${jvms[@]}"; do
  echo "soak: $java"
  "$here/run_jvm.sh" "$java" \
    -Djava.library.path="$build/lib" -Dvaxo.client.path="$build/lib" -Dvx.test.libdir="$build/lib" \
    -Dvx.stress.rounds="${SOAK_ROUNDS:-10}" -Dvx.stress.deliveries="${SOAK_DELIVERIES:-50000}" \
    -Dvx.stress.client_threads="${SOAK_CLIENT_THREADS:-8}" -Dvx.stress.eval_threads="${SOAK_EVAL_THREADS:-4}" \
    -cp "$junit:$build/java/vaxoapi.jar:$build/java/vaxo_tests.jar" \
    org.junit.platform.console.ConsoleLauncher --disable-banner --details=tree --disable-ansi-colors \
    --fail-if-no-tests --select-class vaxo.api.wrapper.CallbackStressTest || status=1
done
exit "$status"
