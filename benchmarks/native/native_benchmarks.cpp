// The native benchmarks in one binary, for Google Benchmark's own flags.

#include <benchmark/benchmark.h>

void register_codec_benchmarks();
void register_client_call_benchmarks();

int main(int argc, char** argv) {
  register_client_call_benchmarks();
  register_codec_benchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
