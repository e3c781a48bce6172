#!/usr/bin/env bash
# with_newest_jdk.sh ABOVE COMMAND...: runs COMMAND with JAVA_HOME set to the
# newest x86-64 JDK under /usr/lib/jvm whose feature version is above ABOVE,
# and each word @JAVA@ of COMMAND replaced by its java. Where there is none,
# says so and exits 77, which CTest takes as skipped (SKIP_RETURN_CODE).
set -u
. "$(dirname "$0")/../jvm_checks.sh"
above=$1
shift
home=$(newest_jdk_home "$above") || {
  echo "skipped: no JDK newer than $above under ${VX_JVM_ROOT:-/usr/lib/jvm}"
  exit 77
}
echo "with_newest_jdk: $home ($(sed -n 's/^JAVA_VERSION="\(.*\)"/\1/p' "$home/release"))"
export JAVA_HOME=$home
command=()
for word in "$@"; do
  command+=("${word//@JAVA@/$home/bin/java}")
done
exec "${command[@]}"
