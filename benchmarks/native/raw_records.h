// The native benchmarks' cases as fields, and the reporter that writes each
// repetition as a raw record, the same lines the Java harness writes.

#ifndef VX_BENCH_RAW_RECORDS_H
#define VX_BENCH_RAW_RECORDS_H

#include <benchmark/benchmark.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

// What one benchmark measures; "-" and -1 where a field does not apply.
struct native_case {
  std::string group;
  std::string operation;
  std::string text = "-";
  std::string code_set = "-";
  long long input_bytes = -1;
  std::string subject;
};

// Registers body under a name made of the case's fields, for
// --benchmark_filter, and keeps the fields for the reporter.
void register_case(const native_case& fields, std::function<void(benchmark::State&)> body);

// Writes to --benchmark_out: one record per repetition, a note per benchmark
// that failed or left a label.
class raw_record_reporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;

 private:
  std::set<std::string> noted_;
};

#endif
