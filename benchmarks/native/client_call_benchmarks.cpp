// The stand-in client's trivial function next to an empty one, both called
// through a pointer the compiler cannot see through: what the client call
// itself costs, apart from JNI.

#include <benchmark/benchmark.h>

#include "raw_records.h"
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
  native_case fields;
  fields.group = "client call";
  fields.operation = "int function(int) through a pointer";
  fields.subject = "vx_init";
  register_case(fields, [](benchmark::State& state) { measure_call(state, vx_init); });
  fields.subject = "empty";
  register_case(fields, [](benchmark::State& state) { measure_call(state, empty_function); });
}
