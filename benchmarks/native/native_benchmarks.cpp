// The native benchmarks in one binary, for Google Benchmark's own flags;
// --benchmark_out receives raw records.

#include <benchmark/benchmark.h>

#include "raw_records.h"

void register_codec_benchmarks();
void register_client_call_benchmarks();

int main(int argc, char** argv) {
  register_client_call_benchmarks();
  register_codec_benchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  raw_record_reporter raw;
  benchmark::RunSpecifiedBenchmarks(nullptr, &raw);
  benchmark::Shutdown();
  return 0;
}
