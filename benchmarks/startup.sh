#!/usr/bin/env bash
# Start-up of the smallest program with the bridge from the jar (extracted
# once before, then reused, as at every later start) against the same program
# with -Dvaxo.library.path, in pairs taken in turn on one core, so that a
# change of the machine's load falls on both. Prints a Markdown table.
#   startup.sh JAVA CLASSPATH LIBDIR STANDIN_DIR [PAIRS] [CORE]
set -euo pipefail
java=$1 classpath=$2 libdir=$3 standin=$4 pairs=${5:-15} core=${6:-$(($(nproc) - 1))}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
common=(-Dvaxo.client.path="$standin" -Djava.library.path="$work/none" -cp "$classpath")
milliseconds() {
  local start=$EPOCHREALTIME
  taskset -c "$core" "$java" "$@" vaxo.bench.StartUp >/dev/null
  awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.1f\n", (e - s) * 1000 }'
}
milliseconds "${common[@]}" -Dvaxo.native.workdir="$work" >/dev/null
for _ in $(seq "$pairs"); do
  echo "$(milliseconds "${common[@]}" -Dvaxo.native.workdir="$work")" \
    "$(milliseconds "${common[@]}" -Dvaxo.library.path="$libdir")"
done >"$work/pairs"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "| start-up, median of $pairs pairs on core $core | ms |"
echo "|---|---:|"
echo "| from the jar | $(cut -d' ' -f1 "$work/pairs" | median) |"
echo "| from vaxo.library.path | $(cut -d' ' -f2 "$work/pairs" | median) |"
echo "| from the jar, over vaxo.library.path (paired) | $(awk '{ print $1 - $2 }' "$work/pairs" | median) |"
