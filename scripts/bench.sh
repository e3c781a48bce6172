#!/usr/bin/env bash
# Builds the release configuration and runs every benchmark: the Java harness
# once in each JVM found (one process each), then the native benchmarks.
# Prints one Markdown table and leaves it, the raw figures and the plot in
# build/release/bench-results. BENCH_SCALE below 1 shortens every warm-up
# and batch for a quick look (the figures are then rougher).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >&2
cmake --build --preset release >&2

. build/release/benchmarks/bench_config.sh
out=build/release/bench-results
rm -rf "$out"
mkdir -p "$out"
scale=${BENCH_SCALE:-1}
native_repetitions=9
native_min_seconds=$(awk -v s="$scale" 'BEGIN { print 0.1 * s }')

# A fixed Java heap, touched from the start, so that the resident set moves
# only with native memory.
jvm_options=(-Xms512m -Xmx512m -XX:+AlwaysPreTouch
  -Djava.library.path="$libdir" -Dvaxo.client.path="$standindir"
  -Dvx.bench.libdir="$libdir" -Dvx.bench.standindir="$standindir" -Dvx.bench.scale="$scale"
  -cp "$classpath")
raw_files=()
run_jvm() {
  local name=$1 locale=$2 java=$3
  shift 3
  echo "bench: $name: $java under $locale" >&2
  LC_ALL=$locale "$java" "${jvm_options[@]}" "$@" vaxo.bench.JavaBenchmarks "$out/java-$name.tsv"
  raw_files+=("$out/java-$name.tsv")
}
run_jvm jdk17-x86-64 C.UTF-8 "$java64"
# The code set is the process's, so each other one needs a JVM of its own;
# there only eval is measured, on the text that code set holds.
run_jvm jdk17-x86-64-iso-8859-1 en_US.ISO-8859-1 "$java64" -Dvx.bench.groups=eval
run_jvm jdk17-x86-64-euc-jp ja_JP.EUC-JP "$java64" -Dvx.bench.groups=eval
if [ -n "$java32" ]; then
  run_jvm jdk17-i386 C.UTF-8 "$java32"
fi
if [ -n "$java_ffm" ]; then
  run_jvm ffm-x86-64 C.UTF-8 "$java_ffm" --enable-native-access=ALL-UNNAMED
fi

echo "bench: native: $native_bench" >&2
"$native_bench" --benchmark_repetitions="$native_repetitions" --benchmark_enable_random_interleaving=true \
  --benchmark_min_time="$native_min_seconds" \
  --benchmark_out="$out/native.csv" --benchmark_out_format=csv >&2

LC_ALL=C.UTF-8 "$java64" -cp "$classpath" vaxo.bench.Report "$out" "$out/native.csv" "${raw_files[@]}"
echo "Raw figures: $out/raw.tsv; table: $out/results.md"
