#!/usr/bin/env bash
# run_console.sh [--stdin FILE | --terminal FILE] EXPECTED STATUS COMMAND...
# Runs the console COMMAND with -Xcheck:jni (through VXCONSOLE_JAVA_OPTS),
# with FILE on standard input, through a pseudo-terminal with --terminal. Fails
# unless it exits with STATUS, the JVM reports no JNI misuse and leaves no
# crash log, and the output matches EXPECTED: each line of it an extended
# regular expression that must match a line of output, in order; "~REGEX"
# must match some line, anywhere; "!REGEX" must match no line at all; blank
# lines and lines starting with "#" are skipped, and an EXPECTED without any
# other line fails. Prints how many of these checks passed. A run past the
# time limit fails with timeout's status 124. HOME is a scratch folder. On the terminal
# (type_lines.exp, an xterm-256color) each line is typed at a prompt.
set -u
. "$(dirname "$0")/../jvm_checks.sh"
# A console that waits for input it will never get must not hang the suite.
time_limit=120
input=/dev/null
terminal=0
case "$1" in
  --stdin) input=$2; shift 2 ;;
  --terminal) input=$2; terminal=1; shift 2 ;;
esac
expected=$1
want_status=$2
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The console keeps its history in HOME: never the real one.
mkdir "$work/home"
export HOME="$work/home"
export VXCONSOLE_JAVA_OPTS="-Xcheck:jni -XX:ErrorFile=$work/hs_err_pid%p.log ${VXCONSOLE_JAVA_OPTS:-}"
if [ "$terminal" = 1 ]; then
  timeout "$time_limit" expect "$(dirname "$0")/type_lines.exp" "$input" "$@" </dev/null >"$work/raw.txt" 2>&1
  status=$?
  tr -d '\r' <"$work/raw.txt" >"$work/output.txt"
else
  timeout "$time_limit" "$@" <"$input" >"$work/output.txt" 2>&1
  status=$?
fi
cat "$work/output.txt"

failed=0
if [ "$status" != "$want_status" ]; then
  echo "run_console: exit status $status, expected $want_status" >&2
  failed=1
fi
if jvm_misbehaved run_console "$work/output.txt" "$work"; then
  failed=1
fi
awk -v expected="$expected" '
  BEGIN {
    while ((getline pattern < expected) > 0) {
      if (pattern == "" || pattern ~ /^#/) continue
      if (pattern ~ /^!/) absent[++absent_count] = substr(pattern, 2)
      else if (pattern ~ /^~/) anywhere[++anywhere_count] = substr(pattern, 2)
      else ordered[++ordered_count] = pattern
    }
    next_pattern = 1
  }
  {
    if (next_pattern <= ordered_count && $0 ~ ordered[next_pattern]) next_pattern++
    for (i = 1; i <= anywhere_count; i++)
      if ($0 ~ anywhere[i]) found[i] = 1
    for (i = 1; i <= absent_count; i++)
      if ($0 ~ absent[i]) { printf "run_console: unexpected line: %s\n", $0 > "/dev/stderr"; bad = 1; seen[i] = 1 }
  }
  END {
    checks = ordered_count + anywhere_count + absent_count
    if (checks == 0) {
      printf "run_console: %s holds no line to check the output against\n", expected > "/dev/stderr"
      bad = 1
    }
    met = next_pattern - 1
    for (i = 1; i <= anywhere_count; i++) met += found[i]
    for (i = 1; i <= absent_count; i++) met += !seen[i]
    printf "run_console: %d of the %d checks in %s passed\n", met, checks, expected
    if (next_pattern <= ordered_count) {
      printf "run_console: no line (after the ones before it) matches: %s\n", ordered[next_pattern] > "/dev/stderr"
      bad = 1
    }
    for (i = 1; i <= anywhere_count; i++)
      if (!found[i]) { printf "run_console: no line matches: %s\n", anywhere[i] > "/dev/stderr"; bad = 1 }
    exit bad
  }' "$work/output.txt" || failed=1
exit "$failed"
