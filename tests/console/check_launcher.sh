#!/usr/bin/env bash
# check_launcher.sh LAUNCHER JARS LIBRARIES: the Java command line that the
# bash launcher builds, with stand-in JVMs that print their arguments: one
# that takes --enable-native-access (JDK 17 and later) and one that rejects it
# as JDK 16 and older do, found through JAVA_HOME or PATH. JARS and LIBRARIES
# are the folders the launcher must find beside itself.
set -u
launcher=$1
jars=$2
libraries=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# stand_in_java HOME ACCEPTS: a java that prints each argument on a line, and
# fails on --enable-native-access unless ACCEPTS is yes.
stand_in_java() {
  mkdir -p "$1/bin"
  cat >"$1/bin/java" <<JAVA
#!/bin/sh
for argument in "\$@"; do
  case "\$argument" in
    --enable-native-access=*) [ $2 = yes ] || { echo "Unrecognized option: \$argument" >&2; exit 1; } ;;
  esac
done
[ "\$1" = --enable-native-access=ALL-UNNAMED ] && [ "\$2" = -version ] && exit 0
[ -n "\${LD_LIBRARY_PATH:-}" ] && echo "LD_LIBRARY_PATH=\$LD_LIBRARY_PATH"
printf '%s\n' "\$@"
JAVA
  chmod +x "$1/bin/java"
}
stand_in_java "$work/new" yes
stand_in_java "$work/old" no

classpath=$jars/vaxoapi.jar:$jars/vxconsole.jar
for jar in /usr/share/java/jline2.jar /usr/share/java/jansi1.jar; do
  [ -f "$jar" ] && classpath+=:$jar
done
common="-Djava.library.path=$libraries
-Dvx.one=1
-Dvx.two=2
-cp
$classpath
vaxo.console.VxConsole
script.vx"

failed=0
# Each case: how the JVM is found, the environment, and the arguments expected.
check() {
  local what=$1 expected=$2
  shift 2
  local actual
  actual=$(env -i PATH=/usr/bin:/bin VXCONSOLE_JAVA_OPTS="-Dvx.one=1 -Dvx.two=2" "$@" "$launcher" script.vx 2>&1)
  if [ "$actual" != "$expected" ]; then
    printf 'check_launcher: %s: the launcher ran\n%s\ninstead of\n%s\n' "$what" "$actual" "$expected" >&2
    failed=1
  else
    echo "check_launcher: $what: as expected"
  fi
}
check "JDK 17 or later through JAVA_HOME" "--enable-native-access=ALL-UNNAMED
$common" JAVA_HOME="$work/new"
check "an older JDK through JAVA_HOME" "$common" JAVA_HOME="$work/old"
check "JDK 17 or later on PATH" "--enable-native-access=ALL-UNNAMED
$common" PATH="$work/new/bin:/usr/bin:/bin"
check "the stand-in when asked for" "LD_LIBRARY_PATH=/opt/client
--enable-native-access=ALL-UNNAMED
-Djava.library.path=$libraries
-Dvaxo.client.path=$libraries/standin
${common#*
}" JAVA_HOME="$work/new" VXCONSOLE_STANDIN=1 LD_LIBRARY_PATH=/opt/client
check "the real client when VXCONSOLE_STANDIN is 0" "LD_LIBRARY_PATH=/opt/client
--enable-native-access=ALL-UNNAMED
$common" JAVA_HOME="$work/new" VXCONSOLE_STANDIN=0 LD_LIBRARY_PATH=/opt/client
check "a VXCONSOLE_STANDIN it does not know" \
  'vxconsole: VXCONSOLE_STANDIN is "yes": 1 drives the stand-in client library, 0 or unset the real one' \
  JAVA_HOME="$work/new" VXCONSOLE_STANDIN=yes
exit "$failed"
