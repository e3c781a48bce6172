#include "raw_records.h"

#include <locale>
#include <map>
#include <ostream>
#include <utility>

namespace {

// The fields of the raw records, as the report reads them; one line of header.
constexpr char header[] =
    "#fields\truntime\tprocess\tgroup\toperation\ttext\tcode_set\tinput_bytes\toutput_bytes"
    "\tthreads\tcalls\tsubject\tmetric\tunit\tround\tvalue";
constexpr char runtime[] = "native x86-64";
constexpr char none[] = "-";
// The value's digits, as the Java harness writes them.
constexpr int value_digits = 6;

std::map<std::string, native_case>& cases() {
  static std::map<std::string, native_case> by_name;
  return by_name;
}

double nanos_per(benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kMicrosecond:
      return 1e3;
    case benchmark::kMillisecond:
      return 1e6;
    case benchmark::kSecond:
      return 1e9;
    default:
      return 1;
  }
}

std::string name_of(const native_case& fields) {
  std::string name = fields.group + "/" + fields.operation;
  if (fields.text != none) {
    name += "/" + fields.text;
    if (fields.code_set != none) {
      name += "@" + fields.code_set;
    }
  }
  name += "/" + fields.subject;
  if (fields.input_bytes >= 0) {
    name += "/" + std::to_string(fields.input_bytes);
  }
  return name;
}

std::string count(long long value) {
  return value < 0 ? none : std::to_string(value);
}

}  // namespace

void register_case(const native_case& fields, std::function<void(benchmark::State&)> body) {
  const std::string name = name_of(fields);
  cases().emplace(name, fields);
  benchmark::RegisterBenchmark(name.c_str(), std::move(body));
}

bool raw_record_reporter::ReportContext(const Context&) {
  // The codec benchmarks switch LC_CTYPE; numbers keep the C locale's form.
  GetOutputStream().imbue(std::locale::classic());
  GetOutputStream() << header << '\n';
  return true;
}

void raw_record_reporter::ReportRuns(const std::vector<Run>& runs) {
  std::ostream& out = GetOutputStream();
  for (const Run& run : runs) {
    const std::string name = run.run_name.function_name;
    const auto found = cases().find(name);
    if (run.run_type != Run::RT_Iteration || found == cases().end()) {
      continue;
    }
    const bool failed = run.error_occurred;
    if ((failed || !run.report_label.empty()) && noted_.insert(name).second) {
      out << "#note\t" << runtime << '\t' << name << (failed ? " not measured: " + run.error_message : ": " + run.report_label)
          << '\n';
    }
    if (failed) {
      continue;
    }
    const native_case& c = found->second;
    out.precision(value_digits);
    out << runtime << "\t1\t" << c.group << '\t' << c.operation << '\t' << c.text << '\t' << c.code_set << '\t'
        << count(c.input_bytes) << '\t' << none << '\t' << none << '\t' << none << '\t' << c.subject
        << "\ttime\tns\t" << (run.repetition_index < 0 ? 0 : run.repetition_index) << '\t'
        << run.GetAdjustedRealTime() * nanos_per(run.time_unit) << '\n';
  }
  out.flush();
}
