#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <tuple>

#include "allocation_control.h"
#include "test_support.h"
#include "text_codecs.h"

namespace {

const char utf16_out_of_memory[] = "Out of memory processing string from UTF8 to UNICODE16\n";
const char local_out_of_memory[] = "Out of memory processing string to local charset\n";

// Non-ASCII text with a surrogate pair, so every path does real work.
const char java_text[] = "a\xC3\xA9\xE4\xB8\xAD\xED\xA0\xBD\xED\xB8\x80";
// Whole-ASCII text, longer than a block of words, which every code set here
// keeps as it is: copied without the UTF-16 buffer.
const char ascii_text[] = "ASCII only, longer than a block of words: 0123456789";

enum class converter { utf8_to_utf16, utf16_to_utf8, utf8_to_local, local_to_utf8 };
enum class out_state { untouched, null, set };

struct allocation_case {
  const char* name;
  converter which;
  int failing_call;  // 0: none fails
  int result;        // for the two codecs: 0, the pointer is the out-parameter
  out_state out;
  const char* message;
  const char* java = java_text;
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const allocation_case& c, std::ostream* os) { *os << c.name; }

const allocation_case allocation_cases[] = {
    {"decoder_succeeds", converter::utf8_to_utf16, 0, 0, out_state::set, ""},
    {"decoder_buffer", converter::utf8_to_utf16, 1, 0, out_state::null, ""},
    {"encoder_succeeds", converter::utf16_to_utf8, 0, 0, out_state::set, ""},
    {"encoder_buffer", converter::utf16_to_utf8, 1, 0, out_state::null, ""},
    {"to_local_succeeds", converter::utf8_to_local, 0, 0, out_state::set, ""},
    {"to_local_utf16_buffer", converter::utf8_to_local, 1, -1, out_state::untouched,
     utf16_out_of_memory},
    {"to_local_local_buffer", converter::utf8_to_local, 2, -1, out_state::null,
     local_out_of_memory},
    {"from_local_succeeds", converter::local_to_utf8, 0, 0, out_state::set, ""},
    {"from_local_utf16_buffer", converter::local_to_utf8, 1, -1, out_state::untouched, ""},
    {"from_local_encoder_buffer", converter::local_to_utf8, 2, 0, out_state::null, ""},
    // The direct copy fails as the last allocation of the path through UTF-16
    // does; "...from UTF8 to UNICODE16" cannot occur for such text.
    {"to_local_ascii_succeeds", converter::utf8_to_local, 0, 0, out_state::set, "", ascii_text},
    {"to_local_ascii_local_buffer", converter::utf8_to_local, 1, -1, out_state::null,
     local_out_of_memory, ascii_text},
    {"from_local_ascii_succeeds", converter::local_to_utf8, 0, 0, out_state::set, "", ascii_text},
    {"from_local_ascii_output_buffer", converter::local_to_utf8, 1, 0, out_state::null, "",
     ascii_text},
};

// The allocations a case makes when none fails: the two converters through
// the local code page need a UTF-16 buffer unless the text is kept ASCII.
int allocations_made_by(const allocation_case& c) {
  const bool through_local =
      c.which == converter::utf8_to_local || c.which == converter::local_to_utf8;
  return through_local && c.java != ascii_text ? 2 : 1;
}

const char* const locales[] = {"C.UTF-8", "en_US.ISO-8859-1", "ja_JP.EUC-JP"};

class allocation_failure
    : public testing::TestWithParam<std::tuple<allocation_case, const char*>> {
 protected:
  void SetUp() override {
    locale_.reset(new scoped_ctype_locale(std::get<1>(GetParam())));
    ASSERT_TRUE(locale_->active()) << missing_locale_message(std::get<1>(GetParam()));
    // Also registers the code set, which allocates once per process.
    java_ = std::get<0>(GetParam()).java;
    char* local = nullptr;
    ASSERT_EQ(utf8_to_local(java_, &local), 0);
    local_text_ = local;
    free(local);
    utf16_unit* units = utf8_to_utf16(java_);
    ASSERT_NE(units, nullptr);
    units_ = units;
    free(units);
  }

  // Runs the converter with the out-parameter preset to untouched.
  int run(converter which, char** out, utf16_unit** units) {
    const exact_text java(java_);
    const exact_text local(local_text_);
    const exact_units wide(units_);
    switch (which) {
      case converter::utf8_to_utf16:
        *units = utf8_to_utf16(java.get());
        return 0;
      case converter::utf16_to_utf8:
        *out = utf16_to_utf8(wide.get());
        return 0;
      case converter::utf8_to_local:
        return utf8_to_local(java.get(), out);
      case converter::local_to_utf8:
        return local_to_utf8(local.get(), out);
    }
    return -2;
  }

  const char* java_ = java_text;
  std::string local_text_;
  unit_string units_;

 private:
  std::unique_ptr<scoped_ctype_locale> locale_;
};

TEST_P(allocation_failure, reports_and_leaves_the_out_parameter_as_documented) {
  const allocation_case& c = std::get<0>(GetParam());
  char* out = untouched;
  utf16_unit* units = reinterpret_cast<utf16_unit*>(untouched);
  int result;
  int allocations;
  int outstanding;
  std::string message;
  {
    stderr_capture capture;
    allocation_watch watch(c.failing_call);
    result = run(c.which, &out, &units);
    allocations = watch.allocations();
    message = capture.finish();
    if (c.which == converter::utf8_to_utf16) {
      if (units != nullptr) free(units);
    } else if (out != nullptr && out != untouched) {
      free(out);
    }
    outstanding = watch.outstanding();
  }

  EXPECT_EQ(result, c.result);
  EXPECT_EQ(message, c.message);
  EXPECT_EQ(outstanding, 0) << "a buffer was not freed";
  if (c.failing_call == 0) {
    EXPECT_EQ(allocations, allocations_made_by(c));
  } else {
    EXPECT_GE(allocations, c.failing_call) << "the failing allocation was never reached";
  }
  void* const seen = c.which == converter::utf8_to_utf16 ? static_cast<void*>(units)
                                                          : static_cast<void*>(out);
  switch (c.out) {
    case out_state::untouched:
      EXPECT_EQ(seen, static_cast<void*>(untouched));
      break;
    case out_state::null:
      EXPECT_EQ(seen, nullptr);
      break;
    case out_state::set:
      EXPECT_NE(seen, nullptr);
      EXPECT_NE(seen, static_cast<void*>(untouched));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    converters, allocation_failure,
    testing::Combine(testing::ValuesIn(allocation_cases), testing::ValuesIn(locales)),
    [](const testing::TestParamInfo<std::tuple<allocation_case, const char*>>& info) {
      std::string name = std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
      for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

}  // namespace
