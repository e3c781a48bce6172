/*
 * Runs utf8_to_local and local_to_utf8 over a scripted code page layer, so that failures and
 * limits which real code sets rarely produce can be set up at will. The script is one shared
 * object that both steers the layer and records its calls, so it has to be reset before a
 * conversion and then adjusted. The tests then compare the result, the out pointer, the text on
 * stderr or the recorded calls with fixed expectations. Parameterized tables hold the cases:
 * failing steps, ASCII kept or not by the layer, and lengths around a lowered limit.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "allocation_control.h"
#include "scripted_code_page.h"
#include "test_support.h"
#include "text_codecs.h"

namespace {

// Tells a pointer the converter never wrote from one it set to null; the untouched marker is what
// the tests put in out before the call.
enum class out_state { untouched, null, set };

struct step_case {
  const char* name;
  bool to_local;  // utf8_to_local, else local_to_utf8
  // Counted from 1: call 1 asks for the size, call 2 converts into the buffer, and 0 makes no call
  // fail.
  int failing_call;
  long failure_error;
  // Numbered like failing_call; the count is wrong but no new error is scripted, so an error
  // already present is what gets reported.
  int miscounted_call;
  long stale_error;  // the layer's error before the call
  int result;
  out_state out;
  const char* message;
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const step_case& c, std::ostream* os) { *os << c.name; }

// The two directions fail differently. To local prints the layer's error and leaves out null once
// the second call has failed, but untouched if the first did; from local prints nothing and never
// touches out. In to_local_conversion_miscounts no call sets an error, so the stale 87 appears in
// the message.
const step_case step_cases[] = {
    {"to_local_count_fails", true, 1, 1113, 0, 0, -1, out_state::untouched,
     "Unicode translation error 1113\n"},
    {"to_local_conversion_fails", true, 2, 122, 0, 0, -1, out_state::null,
     "Unicode translation error 122\n"},
    {"to_local_conversion_miscounts", true, 0, 0, 2, 87, -1, out_state::null,
     "Unicode translation error 87\n"},
    {"from_local_count_fails", false, 1, 87, 0, 0, -1, out_state::untouched, ""},
    {"from_local_conversion_fails", false, 2, 122, 0, 0, -1, out_state::untouched, ""},
    {"from_local_conversion_miscounts", false, 0, 0, 2, 0, -1, out_state::untouched, ""},
    {"to_local_succeeds", true, 0, 0, 0, 0, 0, out_state::set, ""},
    {"from_local_succeeds", false, 0, 0, 0, 0, 0, out_state::set, ""},
};

class converter_steps : public testing::TestWithParam<step_case> {
 protected:
  // Replaces the whole script, so settings and recorded calls of an earlier case can't leak into
  // this one.
  void SetUp() override { code_page_script_in_use() = code_page_script(); }
};

TEST_P(converter_steps, report_the_layers_failures) {
  const step_case& c = GetParam();
  code_page_script& script = code_page_script_in_use();
  script.failing_call = c.failing_call;
  script.failure_error = c.failure_error;
  script.miscounted_call = c.miscounted_call;
  script.last_error = c.stale_error;

  const exact_text text("abc");
  char* out = untouched;
  int result;
  int outstanding;
  std::string message;
  {
    stderr_capture capture;
    allocation_watch watch(0);
    result = c.to_local ? utf8_to_local(text.get(), &out) : local_to_utf8(text.get(), &out);
    message = capture.finish();
    // The marker is not a heap pointer, so only a buffer the converter really handed over may be
    // read and freed.
    if (out != nullptr && out != untouched) {
      EXPECT_STREQ(out, "abc");
      free(out);
    }
    // Read after the caller's free, so a successful case also has to reach 0; what is left is a
    // buffer the converter kept.
    outstanding = watch.outstanding();
  }
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(message, c.message);
  EXPECT_EQ(outstanding, 0) << "a buffer was not freed";
  switch (c.out) {
    case out_state::untouched:
      EXPECT_EQ(out, untouched);
      break;
    case out_state::null:
      EXPECT_EQ(out, nullptr);
      break;
    case out_state::set:
      EXPECT_NE(out, nullptr);
      EXPECT_NE(out, untouched);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(converters, converter_steps, testing::ValuesIn(step_cases),
                         [](const testing::TestParamInfo<step_case>& info) {
                           return std::string(info.param.name);
                         });

// Length -1 makes the layer count the terminator too: "abc" gives 4, and the second call gets
// exactly that capacity.
TEST(converter_steps, to_local_asks_with_length_minus_one_then_for_the_count) {
  code_page_script_in_use() = code_page_script();
  char* out = nullptr;
  ASSERT_EQ(utf8_to_local("abc", &out), 0);
  free(out);
  const std::vector<code_page_call>& calls = code_page_script_in_use().calls;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].length, -1);
  EXPECT_FALSE(calls[0].has_buffer);
  EXPECT_EQ(calls[0].capacity, 0);
  EXPECT_EQ(calls[1].length, -1);
  EXPECT_TRUE(calls[1].has_buffer);
  EXPECT_EQ(calls[1].capacity, 4);  // the terminator included
}

// An explicit length of 3 leaves the terminator out of the layer's count, so the converter has to
// add it to the result itself.
TEST(converter_steps, from_local_asks_with_the_length_then_for_the_count) {
  code_page_script_in_use() = code_page_script();
  char* out = nullptr;
  ASSERT_EQ(local_to_utf8("abc", &out), 0);
  free(out);
  const std::vector<code_page_call>& calls = code_page_script_in_use().calls;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].length, 3);
  EXPECT_FALSE(calls[0].has_buffer);
  EXPECT_EQ(calls[0].capacity, 0);
  EXPECT_EQ(calls[1].length, 3);
  EXPECT_TRUE(calls[1].has_buffer);
  EXPECT_EQ(calls[1].capacity, 3);  // the terminator excluded
}

// Whatever a converter does with whole-ASCII text when the layer keeps
// ASCII, it gives what the layer gives; whether it asks the layer is for the
// benchmarks to show.
struct ascii_case {
  const char* name;
  bool to_local;
  const char* text;
};

void PrintTo(const ascii_case& c, std::ostream* os) { *os << c.name; }

// In the long texts 31 ASCII bytes come first, so the first non-ASCII byte is at offset 31, the
// last place in a 32-byte block. A scan that stops a byte early would take the text for pure
// ASCII.
const ascii_case ascii_cases[] = {
    {"to_local_ascii", true, "abc"},
    {"to_local_empty", true, ""},
    {"to_local_non_ascii_last", true, "abcdefghijklmnopqrstuvwxyz01234\xC3\xA9"},
    {"from_local_ascii", false, "abc"},
    {"from_local_non_ascii_last", false, "abcdefghijklmnopqrstuvwxyz01234\xE9"},
};

class kept_ascii : public testing::TestWithParam<ascii_case> {};

// The converter's output with the layer keeping ASCII or not, as many
// bytes as the path through the layer allocates, and the layer's calls.
std::string convert(const ascii_case& c, bool keeps_ascii, size_t* calls) {
  // Resetting here makes the call count cover this one conversion, as the test converts twice.
  code_page_script_in_use() = code_page_script();
  code_page_script_in_use().keeps_ascii = keeps_ascii;
  const exact_text text(c.text);
  char* out = untouched;
  const int result = c.to_local ? utf8_to_local(text.get(), &out) : local_to_utf8(text.get(), &out);
  *calls = code_page_script_in_use().calls.size();
  if (result != 0 || out == nullptr || out == untouched) return "(failed)";
  const size_t length = strlen(out);
  // The length is given explicitly so that the terminator is compared as well, and to local also
  // the byte after it: "abc" yields 5 bytes there and 4 from local. Both paths must therefore
  // allocate at least that much.
  std::string bytes(out, c.to_local ? length + 2 : length + 1);
  free(out);
  return bytes;
}

TEST_P(kept_ascii, gives_what_the_layer_gives) {
  const ascii_case& c = GetParam();
  size_t calls_through = 0;
  size_t calls_kept = 0;
  const std::string through = convert(c, false, &calls_through);
  const std::string kept = convert(c, true, &calls_kept);
  // Without this, two failures would compare equal and pass.
  ASSERT_NE(through, "(failed)");
  ASSERT_GT(calls_through, 0u) << "a layer that does not keep ASCII must be asked";
  EXPECT_EQ(kept, through) << hex_bytes(kept) << " instead of " << hex_bytes(through);
}

INSTANTIATE_TEST_SUITE_P(converters, kept_ascii, testing::ValuesIn(ascii_cases),
                         [](const testing::TestParamInfo<ascii_case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

// One limit for every path to the local code page: a result longer than the
// layer's counts hold is refused with the layer's overflow, whether the text
// is copied, converted by table or goes through the calls. The scripted
// layer lowers the limit from INT_MAX to a few bytes.
struct limit_case {
  const char* name;
  bool keeps_ascii;
  bool is_utf8;
  bool single_byte_tables;
  std::string java;
  // Counts the terminator and applies to the output, not the input.
  size_t limit;
  const char* local;  // null: refused
};

void PrintTo(const limit_case& c, std::ostream* os) { *os << c.name; }

// Each pair sits on either side of the limit. "abcd" needs 5 with its terminator, so 5 passes and
// 4 is refused. By table, four input bytes become two local ones, so 3 is enough and 2 is not.
const limit_case limit_cases[] = {
    {"ascii_copied_within", true, false, false, "abcd", 5, "abcd"},
    {"ascii_copied_past", true, false, false, "abcd", 4, nullptr},
    {"ascii_through_the_calls_within", false, false, false, "abcd", 5, "abcd"},
    {"ascii_through_the_calls_past", false, false, false, "abcd", 4, nullptr},
    {"plain_utf8_copied_within", false, true, false, "\xC3\xA9\xC3\xA9", 5, "\xC3\xA9\xC3\xA9"},
    {"plain_utf8_copied_past", false, true, false, "\xC3\xA9\xC3\xA9", 4, nullptr},
    {"by_table_within", false, false, true, "\xC3\xA9\xC3\xA9", 3, "\xE9\xE9"},
    {"by_table_past", false, false, true, "\xC3\xA9\xC3\xA9", 2, nullptr},
};

class local_length_limit : public testing::TestWithParam<limit_case> {
 protected:
  void SetUp() override { code_page_script_in_use() = code_page_script(); }
  // The lowered limit would otherwise stay in the shared script after the last case.
  void TearDown() override { code_page_script_in_use() = code_page_script(); }
};

TEST_P(local_length_limit, is_one_rule_for_every_path) {
  const limit_case& c = GetParam();
  code_page_script& script = code_page_script_in_use();
  script.keeps_ascii = c.keeps_ascii;
  script.is_utf8 = c.is_utf8;
  script.single_byte_tables = c.single_byte_tables;
  script.length_limit = c.limit;
  const exact_text text(c.java);
  char* out = untouched;
  stderr_capture capture;
  const int result = utf8_to_local(text.get(), &out);
  const std::string message = capture.finish();
  if (c.local == nullptr) {
    EXPECT_EQ(result, -1);
    // A refusal leaves out as a failed count does, not null as after a failed conversion.
    EXPECT_EQ(out, untouched);
    EXPECT_EQ(message, "Unicode translation error 534\n");
  } else {
    EXPECT_EQ(result, 0);
    ASSERT_NE(out, untouched);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(hex_bytes(out), hex_bytes(c.local));
    EXPECT_EQ(message, "");
    free(out);
  }
}

INSTANTIATE_TEST_SUITE_P(converters, local_length_limit, testing::ValuesIn(limit_cases),
                         [](const testing::TestParamInfo<limit_case>& info) {
                           return std::string(info.param.name);
                         });
