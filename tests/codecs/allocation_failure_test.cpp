// Each converter with each of its allocations failing in turn, in each
// locale and for text of each kind: every outcome must be one the converter
// documents, nothing may leak, and a run that no failure reaches must give
// what a clean run gives. Which allocation a path makes, and how many, is
// the implementation's own business.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "allocation_control.h"
#include "test_support.h"
#include "text_codecs.h"

namespace {

const char utf16_out_of_memory[] = "Out of memory processing string from UTF8 to UNICODE16\n";
const char local_out_of_memory[] = "Out of memory processing string to local charset\n";

enum class converter { utf8_to_utf16, utf16_to_utf8, utf8_to_local, local_to_utf8 };
enum class out_state { untouched, null, set };

// What a run gave: the two codecs' pointer results are their out-parameter.
struct outcome {
  int result;
  out_state out;
  std::string message;
  bool operator==(const outcome& other) const {
    return result == other.result && out == other.out && message == other.message;
  }
};

struct documented_failure {
  const char* name;
  outcome gives;
};

// What running out of memory may give, converter by converter.
struct converter_rules {
  const char* name;
  converter which;
  std::vector<documented_failure> failures;
};

void PrintTo(const converter_rules& c, std::ostream* os) { *os << c.name; }

const converter_rules rules[] = {
    {"utf8_to_utf16", converter::utf8_to_utf16, {{"no_buffer", {0, out_state::null, ""}}}},
    {"utf16_to_utf8", converter::utf16_to_utf8, {{"no_buffer", {0, out_state::null, ""}}}},
    {"utf8_to_local",
     converter::utf8_to_local,
     {{"no_utf16_buffer", {-1, out_state::untouched, utf16_out_of_memory}},
      {"no_local_buffer", {-1, out_state::null, local_out_of_memory}}}},
    {"local_to_utf8",
     converter::local_to_utf8,
     {{"no_utf16_buffer", {-1, out_state::untouched, ""}},
      {"no_output_buffer", {0, out_state::null, ""}}}},
};

const outcome succeeded = {0, out_state::set, ""};

// Non-ASCII text with a surrogate pair, so every path does real work; text
// that a single-byte code set holds; whole-ASCII text longer than a block
// of words, which every code set here keeps as it is.
const char* const texts[] = {
    "a\xC3\xA9\xE4\xB8\xAD\xED\xA0\xBD\xED\xB8\x80",
    "caf\xC3\xA9 cr\xC3\xA8me",
    "ASCII only, longer than a block of words: 0123456789",
};

const char* const locales[] = {"C.UTF-8", "en_US.ISO-8859-1", "ja_JP.EUC-JP"};

// More than any one conversion allocates.
constexpr int most_allocations = 32;
// Room for any output here and its terminator.
constexpr size_t longest_output = 256;

size_t units_of_length(const utf16_unit* units) {
  size_t length = 0;
  while (units[length] != 0) ++length;
  return length;
}

// One converter on one text, with the inputs each converter takes.
class conversion {
 public:
  conversion(converter which, const char* java) : which_(which), java_(java) {
    char* local = nullptr;
    if (utf8_to_local(java, &local) == 0 && local != nullptr) local_ = local;
    free(local);
    utf16_unit* units = utf8_to_utf16(java);
    if (units != nullptr) units_ = units;
    free(units);
  }

  bool ready() const { return !local_.empty() && !units_.empty(); }

  // Runs the converter with the failing_call-th allocation failing (0:
  // none); sets output to what it converted, and allocations to how many it
  // asked for.
  outcome run(int failing_call, std::string* output, int* allocations, int* outstanding) const {
    const exact_text java(java_);
    const exact_text local(local_);
    const exact_units wide(units_);
    char* out = untouched;
    utf16_unit* units = reinterpret_cast<utf16_unit*>(untouched);
    int result = 0;
    // Nothing but the conversion may allocate while the watch counts: the
    // output is copied into fixed room before it is freed.
    char copied[longest_output] = {};
    void* seen = nullptr;
    stderr_capture capture;
    {
      allocation_watch watch(failing_call);
      switch (which_) {
        case converter::utf8_to_utf16:
          units = utf8_to_utf16(java.get());
          break;
        case converter::utf16_to_utf8:
          out = utf16_to_utf8(wide.get());
          break;
        case converter::utf8_to_local:
          result = utf8_to_local(java.get(), &out);
          break;
        case converter::local_to_utf8:
          result = local_to_utf8(local.get(), &out);
          break;
      }
      *allocations = watch.allocations();
      seen = which_ == converter::utf8_to_utf16 ? static_cast<void*>(units) : static_cast<void*>(out);
      if (seen != nullptr && seen != untouched) {
        const size_t bytes = which_ == converter::utf8_to_utf16
                                 ? (units_of_length(units) + 1) * sizeof(utf16_unit)
                                 : strlen(out) + 1;
        memcpy(copied, seen, bytes < sizeof copied ? bytes : sizeof copied - sizeof(utf16_unit));
        free(seen);
      }
      *outstanding = watch.outstanding();
    }
    const std::string message = capture.finish();
    const out_state state = seen == untouched ? out_state::untouched
                            : seen == nullptr ? out_state::null
                                              : out_state::set;
    output->clear();
    if (state == out_state::set) {
      *output = which_ == converter::utf8_to_utf16
                    ? hex_units(units_of(reinterpret_cast<const utf16_unit*>(copied)))
                    : hex_bytes(copied);
    }
    return {result, state, message};
  }

 private:
  converter which_;
  const char* java_;
  std::string local_;
  unit_string units_;
};

std::string describe(const outcome& o) {
  const char* const states[] = {"untouched", "null", "set"};
  return std::to_string(o.result) + "/" + states[static_cast<int>(o.out)] + "/\"" + o.message +
         "\"";
}

class allocation_failure : public testing::TestWithParam<converter_rules> {};

TEST_P(allocation_failure, gives_only_documented_outcomes) {
  const converter_rules& rule = GetParam();
  std::set<std::string> reached;
  for (const char* locale_name : locales) {
    const scoped_ctype_locale locale(locale_name);
    ASSERT_TRUE(locale.active()) << missing_locale_message(locale_name);
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(locale_name) + ", text " + hex_bytes(text));
      // A clean run first, which also lets the layer build what it keeps
      // for the process.
      const conversion c(rule.which, text);
      ASSERT_TRUE(c.ready());
      std::string expected;
      int allocations = 0;
      int outstanding = 0;
      ASSERT_EQ(c.run(0, &expected, &allocations, &outstanding), succeeded);
      int failed_runs = 0;
      for (int n = 1; n <= most_allocations; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " failing");
        std::string output;
        const outcome got = c.run(n, &output, &allocations, &outstanding);
        EXPECT_EQ(outstanding, 0) << "a buffer was not freed";
        if (got == succeeded) {
          EXPECT_EQ(output, expected) << "a success that differs from the clean run";
        } else {
          bool documented = false;
          for (const documented_failure& failure : rule.failures) {
            if (got == failure.gives) {
              documented = true;
              reached.insert(failure.name);
            }
          }
          EXPECT_TRUE(documented) << describe(got) << " is no outcome the converter documents";
        }
        if (allocations < n) {
          EXPECT_EQ(got, succeeded) << "no allocation failed, yet the conversion did";
          break;
        }
        ++failed_runs;
        ASSERT_LT(n, most_allocations) << "a conversion allocated more than " << most_allocations
                                       << " times";
      }
      EXPECT_GT(failed_runs, 0) << "the conversion allocated nothing, though it returns a buffer";
    }
  }
  for (const documented_failure& failure : rule.failures) {
    EXPECT_EQ(reached.count(failure.name), 1u)
        << failure.name << " (" << describe(failure.gives)
        << ") was never reached: no text and locale here fail the allocation it belongs to";
  }
}

INSTANTIATE_TEST_SUITE_P(converters, allocation_failure, testing::ValuesIn(rules),
                         [](const testing::TestParamInfo<converter_rules>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
