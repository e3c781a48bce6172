// The stand-in client's trivial function next to an empty one, both called
// through a pointer the compiler cannot see through: what the client call
// itself costs, apart from JNI.

#include <benchmark/benchmark.h>

#include "vx_standin.h"

namespace {

typedef int (VX_CALL *int_function)(int);

extern "C" __attribute__((noinline)) int VX_CALL empty_function(int value) {
  benchmark::DoNotOptimize(value);
  return value;
}

void measure_call(benchmark::State& state, int_function chosen) {
  vxs_set_recording(0);
  int_function function = chosen;
  benchmark::DoNotOptimize(function);
  int value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(function(value++));
  }
}

}  // namespace

void register_client_call_benchmarks() {
  benchmark::RegisterBenchmark("client_call/vx_init", [](benchmark::State& state) { measure_call(state, vx_init); });
  benchmark::RegisterBenchmark("client_call/empty", [](benchmark::State& state) { measure_call(state, empty_function); });
}
