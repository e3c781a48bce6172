#!/usr/bin/env bash
# check_windows_zip.sh BUILD_DIR VERSION: makes the Windows ZIP with cpack and
# checks its listing (what must be there, what must not), the DLLs' widths and
# the launcher's line ends; then unpacks it into a folder whose path has a
# space and runs its vxconsole.cmd under wine's cmd with stand-in java.exe
# programs that print the command line they were given, found through
# JAVA_HOME or PATH, one of them rejecting --enable-native-access as JDK 16
# and older do; the launcher starts java.exe once, and names a wrong
# JAVA_HOME. A Windows JVM cannot run here, so the console itself is not
# started. CPACK, WINE and WINEPATH_TOOL name the tools; MINGW_CC the
# compiler for the stand-ins.
set -u
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A missing tool would fail every check after it: say so once instead.
for tool in unzip file "${WINE:-wine}" "${WINEPATH_TOOL:-winepath}" "${MINGW_CC:-x86_64-w64-mingw32-gcc}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "check_windows_zip: $tool is not installed: run scripts/setup.sh" >&2
    exit 1
  fi
done
failed=0
fail() {
  echo "check_windows_zip: $*" >&2
  failed=1
}

"${CPACK:-cpack}" -G ZIP --config "$build/CPackConfig.cmake" -B "$work/packages" >/dev/null || exit 1
top=vaxo-java-bridge-$version-windows
zip=$work/packages/$top.zip
[ -f "$zip" ] || { echo "check_windows_zip: no $top.zip" >&2; exit 1; }
unzip -Z1 "$zip" >"$work/listing"

maven=share/vaxo/maven/vaxo/vaxoapi/$version/vaxoapi-$version
for entry in bin/vxconsole.cmd share/vaxo/java/vaxoapi.jar share/vaxo/java/vxconsole.jar \
    share/doc/vaxo/usage.md share/doc/vaxo/README.md share/doc/vaxo/api/index.html \
    share/doc/vaxo/api/vaxo/api/wrapper/VAXOAPI.html \
    "$maven.pom" "$maven.jar" "$maven-sources.jar" "$maven-javadoc.jar" \
    windows/vx_java.dll windows/vx.dll windows/vx_java64.dll windows/vx64.dll; do
  grep -qxF "$top/$entry" "$work/listing" || fail "the ZIP has no $top/$entry"
done
# The console's line editor as the build has it, which takes the Windows
# console through its JNI provider.
while read -r artifact; do
  IFS=: read -r _ name artifact_version <<<"$artifact"
  [ ! -f "$build/java/$name-$artifact_version.jar" ] \
    || grep -qxF "$top/share/vaxo/java/$name-$artifact_version.jar" "$work/listing" \
    || fail "the ZIP has no $top/share/vaxo/java/$name-$artifact_version.jar"
done < <(grep -v '^#' "$(dirname "$0")/../../console/jline-artifacts.txt")
# Nothing for Linux, and everything in the one folder.
grep -E '\.so$|/bin/vxconsole$|^lib/' "$work/listing" && fail "the ZIP holds the Linux files above"
grep -v "^$top/" "$work/listing" && fail "the ZIP holds the files above outside $top/"

unzip -q "$zip" -d "$work/un packed"
root="$work/un packed/$top"
for dll in vx_java vx; do
  file "$root/windows/$dll.dll" | grep -q 'PE32 executable (DLL).*Intel 80386' || fail "$dll.dll is not a 32-bit DLL"
  file "$root/windows/${dll}64.dll" | grep -q 'PE32+ executable (DLL).*x86-64' || fail "${dll}64.dll is not a 64-bit DLL"
done
grep -q $'\r$' "$root/bin/vxconsole.cmd" || fail "vxconsole.cmd has no CRLF line ends"

source=$(dirname "$0")/print_arguments.c
mkdir -p "$work/new jdk/bin" "$work/old jdk/bin" "$work/work" "$work/not a jdk"
# The launcher reads the version from the JDK's release file, as JDKs have it.
echo 'JAVA_VERSION="17.0.9"' >"$work/new jdk/release"
echo 'JAVA_VERSION="11.0.2"' >"$work/old jdk/release"
"${MINGW_CC:-x86_64-w64-mingw32-gcc}" -O -Wall -Werror -o "$work/new jdk/bin/java.exe" "$source" || exit 1
"${MINGW_CC:-x86_64-w64-mingw32-gcc}" -O -Wall -Werror -DREJECT_NATIVE_ACCESS -o "$work/old jdk/bin/java.exe" "$source" || exit 1
windows() {
  "${WINEPATH_TOOL:-winepath}" -w "$1" 2>/dev/null
}
launcher=$(windows "$root/bin/vxconsole.cmd")
w_root=$(windows "$root")
jars="$w_root\\share\\vaxo\\java"
common="-Djava.library.path=$w_root\\windows
-Dvx.one=1
-Dvx.two=2
-cp
$jars\\vaxoapi.jar;$jars\\vxconsole.jar
vaxo.console.VxConsole"

# check WHAT STATUS EXPECTED ENVIRONMENT... -- ARGUMENTS...
check() {
  local what=$1 want_status=$2 expected=$3
  shift 3
  local environment=()
  while [ "$1" != -- ]; do
    environment+=("$1")
    shift
  done
  shift
  local actual status starts=0
  rm -f "$work/work/starts.log"
  actual=$(set -o pipefail; cd "$work/work" && env -u JAVA_HOME VXCONSOLE_JAVA_OPTS="-Dvx.one=1 -Dvx.two=2" "${environment[@]}" \
    "${WINE:-wine}" cmd /c "$launcher" "$@" 2>&1 | tr -d '\r')
  status=$?
  [ -f "$work/work/starts.log" ] && starts=$(wc -l <"$work/work/starts.log")
  if [ "$actual" != "$expected" ] || [ "$status" != "$want_status" ]; then
    printf 'check_windows_zip: %s: status %s (expected %s), the launcher ran\n%s\ninstead of\n%s\n' \
      "$what" "$status" "$want_status" "$actual" "$expected" >&2
    failed=1
  elif [ "$want_status" != 2 ] && [ "$starts" != 1 ]; then
    echo "check_windows_zip: $what: java.exe started $starts times, not once" >&2
    failed=1
  else
    echo "check_windows_zip: $what: as expected"
  fi
}
check "JDK 17 or later through JAVA_HOME" 0 "--enable-native-access=ALL-UNNAMED
$common
script.vx" JAVA_HOME="$(windows "$work/new jdk")" -- script.vx
check "an older JDK through JAVA_HOME" 0 "$common
script.vx" JAVA_HOME="$(windows "$work/old jdk")" -- script.vx
check "java.exe on PATH" 0 "--enable-native-access=ALL-UNNAMED
$common
-" WINEPATH="$(windows "$work/new jdk/bin")" -- -
check "the console's exit status" 7 "--enable-native-access=ALL-UNNAMED
$common
fail.vx" JAVA_HOME="$(windows "$work/new jdk")" -- fail.vx
advice="vxconsole: set JAVA_HOME to a JDK or JRE 11 or later, or unset it to use java.exe on PATH"
check "JAVA_HOME without java.exe" 2 "vxconsole: JAVA_HOME is wrong: \"$(windows "$work/not a jdk")\" has no bin\\java.exe
$advice" JAVA_HOME="$(windows "$work/not a jdk")" -- script.vx
check "JAVA_HOME that does not exist" 2 "vxconsole: JAVA_HOME is wrong: there is no folder \"$(windows "$work/nowhere")\"
$advice" JAVA_HOME="$(windows "$work/nowhere")" -- script.vx
exit "$failed"
