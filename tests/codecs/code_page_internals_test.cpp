// The POSIX code page layer through its private header: conversions that no
// locale of this machine reaches, and counts near the end of the int range,
// which the public calls would need gigabytes of text to reach.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <langinfo.h>
#include <limits.h>
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "local_code_page_posix.h"
#include "repeated_text.h"
#include "test_support.h"

namespace {

const char utf8_locale[] = "C.UTF-8";
const char latin1_locale[] = "en_US.ISO-8859-1";
const char euc_jp_locale[] = "ja_JP.EUC-JP";

std::string as_little_endian(const unit_string& units) {
  std::string bytes;
  for (utf16_unit unit : units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// The whole text through one iconv call and the reset, for a text the code
// set holds throughout.
std::string iconv_at_once(const char* code_set, const unit_string& units) {
  code_page::iconv_session session(code_set, "UTF-16LE");
  if (!session.is_open()) return "(no iconv for " + std::string(code_set) + ")";
  std::string input = as_little_endian(units);
  std::string output(input.size() * 4 + 16, '\0');
  char* in = &input[0];
  size_t in_left = input.size();
  char* out = &output[0];
  size_t out_left = output.size();
  if (iconv(session.get(), &in, &in_left, &out, &out_left) == code_page::no_conversion ||
      iconv(session.get(), nullptr, nullptr, &out, &out_left) == code_page::no_conversion) {
    return "(iconv failed)";
  }
  output.resize(output.size() - out_left);
  return output;
}

std::string encoded_with_iconv(const char* code_set, const unit_string& units) {
  std::string output(units.size() * 8 + 16, '\0');
  code_page::writing_bytes sink(&output[0], static_cast<int>(output.size()));
  const int count = code_page::encode_with_iconv(nullptr, code_set, units.c_str(),
                                                 static_cast<int>(units.size()), sink);
  if (count == 0) return "(failed)";
  output.resize(static_cast<size_t>(count));
  return output;
}

// ISO-2022-JP shifts into its two-byte set and back with escape sequences:
// a batch boundary must not shift out and in again, and a substitute is
// written in the shift state the text has reached.
struct shifting_case {
  const char* name;
  unit_string tail;     // after a run of kanji
  unit_string written;  // what the code set gets for it
};

void PrintTo(const shifting_case& c, std::ostream* os) { *os << c.name; }

const shifting_case shifting_cases[] = {
    {"kanji_only", u"", u""},
    {"default_character_between_kanji", u"\u20AC\u4E2D", u"?\u4E2D"},
    {"best_fit_between_kanji", u"\u1E40\u4E2D", u"M\u4E2D"},
    {"composed_kana", u"\u304B\u3099\u4E2D", u"\u304C\u4E2D"},
};

class shift_state : public testing::TestWithParam<shifting_case> {};

TEST_P(shift_state, is_kept_across_batches) {
  constexpr size_t longest_run = 520;  // several of the encoder's batches
  const shifting_case& c = GetParam();
  unit_string run = u"\u4E2D";
  std::string wrong_at;
  for (size_t offset = 1; offset <= longest_run; ++offset) {
    const std::string expected = iconv_at_once("ISO-2022-JP", run + c.written);
    const std::string got = encoded_with_iconv("ISO-2022-JP", run + c.tail);
    if (got != expected) wrong_at += " " + std::to_string(offset);
    run += u'\u4E2D';
  }
  EXPECT_EQ(wrong_at, "") << "wrong after these many kanji";
}

INSTANTIATE_TEST_SUITE_P(iso_2022_jp, shift_state, testing::ValuesIn(shifting_cases),
                         [](const testing::TestParamInfo<shifting_case>& info) {
                           return std::string(info.param.name);
                         });

// Each kind of conversion counting into a sink that starts close to INT_MAX:
// output that just fits gives INT_MAX, one element more at any point fails
// as an overflow.
enum class conversion { utf8, single_byte, iconv, ascii_copy };

struct limit_case {
  const char* name;
  const char* locale;
  conversion kind;
  unit_string units;  // encode to...
  std::string local;  // ...these bytes, which decode back to the units
};

void PrintTo(const limit_case& c, std::ostream* os) { *os << c.name; }

const limit_case limit_cases[] = {
    {"utf8", utf8_locale, conversion::utf8,
     u"0123456789abcdefghijklmnopqrstuvwxyz\u00E9\u4E2D\U0001F600",
     "0123456789abcdefghijklmnopqrstuvwxyz\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
    {"single_byte", latin1_locale, conversion::single_byte,
     u"0123456789abcdefghijklmnopqrstuvwxyz\u00E9", "0123456789abcdefghijklmnopqrstuvwxyz\xE9"},
    {"iconv", euc_jp_locale, conversion::iconv, u"ab\u4E2D\u00E9", "ab\xC3\xE6\x8F\xAB\xB1"},
    {"ascii_copy", euc_jp_locale, conversion::ascii_copy, u"0123456789abcdefghijklmnopqrstuvwxyz",
     "0123456789abcdefghijklmnopqrstuvwxyz"},
};

template <typename Sink>
int encode_with(const limit_case& c, Sink& sink) {
  const char* const name = nl_langinfo(CODESET);
  const int length = static_cast<int>(c.units.size());
  switch (c.kind) {
    case conversion::utf8:
      return code_page::encode_utf8(c.units.c_str(), length, sink);
    case conversion::single_byte:
      return code_page::encode_single_byte(*code_page::lookup_code_set(name), c.units.c_str(),
                                           length, sink);
    case conversion::iconv:
      return code_page::encode_with_iconv(nullptr, name, c.units.c_str(), length, sink);
    case conversion::ascii_copy:
      return code_page::copy_ascii(c.units.c_str(), length, sink);
  }
  return -1;
}

template <typename Sink>
int decode_with(const limit_case& c, Sink& sink) {
  const char* const name = nl_langinfo(CODESET);
  const unsigned char* const text = reinterpret_cast<const unsigned char*>(c.local.c_str());
  const int length = static_cast<int>(c.local.size());
  switch (c.kind) {
    case conversion::utf8:
      return code_page::decode_utf8(text, length, sink);
    case conversion::single_byte:
      return code_page::decode_single_byte(*code_page::lookup_code_set(name), text, length, sink);
    case conversion::iconv:
      return code_page::decode_with_iconv(nullptr, name, text, length, sink);
    case conversion::ascii_copy:
      return code_page::copy_ascii(text, length, sink);
  }
  return -1;
}

class count_limit : public testing::TestWithParam<limit_case> {
 protected:
  void SetUp() override {
    locale_.reset(new scoped_ctype_locale(GetParam().locale));
    ASSERT_TRUE(locale_->active()) << missing_locale_message(GetParam().locale);
    if (GetParam().kind == conversion::single_byte) {
      const code_page::code_set* entry = code_page::lookup_code_set(nl_langinfo(CODESET));
      ASSERT_TRUE(entry != nullptr && entry->kind == code_page::code_set_kind::single_byte);
    }
  }

  // Counts with each start from the one that just fits to INT_MAX; the
  // starts that gave something other than INT_MAX, then those that failed
  // other than as an overflow.
  template <typename Sink, typename Convert>
  std::string wrong_starts(int needed, Convert convert) {
    std::string wrong;
    for (int start = INT_MAX - needed; start < INT_MAX; ++start) {
      Sink sink(start);
      const int result = code_page::counted(convert(sink), sink);
      if (start == INT_MAX - needed) {
        if (result != INT_MAX) wrong += " fits " + std::to_string(result);
      } else if (result != 0 || local_code_page_last_error() != error_arithmetic_overflow) {
        wrong += " " + std::to_string(INT_MAX - start) + ":" + std::to_string(result) + "/" +
                 std::to_string(local_code_page_last_error());
      }
    }
    return wrong;
  }

 private:
  std::unique_ptr<scoped_ctype_locale> locale_;
};

TEST_P(count_limit, encoding_fails_as_an_overflow_past_int_max) {
  const limit_case& c = GetParam();
  EXPECT_EQ(wrong_starts<code_page::counting_bytes>(
                static_cast<int>(c.local.size()),
                [&c](code_page::counting_bytes& sink) { return encode_with(c, sink); }),
            "");
}

TEST_P(count_limit, decoding_fails_as_an_overflow_past_int_max) {
  const limit_case& c = GetParam();
  EXPECT_EQ(wrong_starts<code_page::counting_units>(
                static_cast<int>(c.units.size()),
                [&c](code_page::counting_units& sink) { return decode_with(c, sink); }),
            "");
}

INSTANTIATE_TEST_SUITE_P(local_code_page, count_limit, testing::ValuesIn(limit_cases),
                         [](const testing::TestParamInfo<limit_case>& info) {
                           return std::string(info.param.name);
                         });

constexpr size_t blocks_past_int_max_bytes = (size_t{INT_MAX} + 1) / repeated_text::block_bytes;

class huge_text : public testing::Test {
 protected:
  void SetUp() override {
    locale_.reset(new scoped_ctype_locale(utf8_locale));
    ASSERT_TRUE(locale_->active()) << missing_locale_message(utf8_locale);
  }

 private:
  std::unique_ptr<scoped_ctype_locale> locale_;
};

TEST_F(huge_text, local_output_past_int_max_fails_as_an_overflow) {
  // U+4E2D is three bytes of UTF-8: 1.4 GB of units need 2.1 GB of output.
  const size_t blocks = 1366;
  const repeated_text text(as_little_endian(u"\u4E2D"), blocks, "");
  if (!text.ready()) GTEST_SKIP() << text.failure();
  const int length = static_cast<int>(blocks * repeated_text::block_bytes / sizeof(utf16_unit));
  ASSERT_GT(3.0 * length, double{INT_MAX});
  EXPECT_EQ(utf16_to_local_code_page(text.units(), length, nullptr, 0), 0);
  EXPECT_EQ(local_code_page_last_error(), error_arithmetic_overflow);
}

// With its terminator, a text of exactly INT_MAX values is one past what an
// int counts, as is every longer one.
const size_t values_past_an_int[] = {size_t{INT_MAX}, size_t{INT_MAX} + 1};

// A failure set earlier by this thread cannot pass for the overflow.
void set_another_last_error() {
  EXPECT_EQ(local_code_page_to_utf16("", 0, nullptr, 0), 0);
  ASSERT_EQ(local_code_page_last_error(), error_invalid_parameter);
}

TEST_F(huge_text, units_to_the_terminator_past_int_max_fail_as_an_overflow) {
  for (const size_t units : values_past_an_int) {
    SCOPED_TRACE(std::to_string(units) + " units");
    const repeated_text text = repeated_text::of_length(as_little_endian(u"u"), 2 * units);
    if (!text.ready()) GTEST_SKIP() << text.failure();
    set_another_last_error();
    EXPECT_EQ(utf16_to_local_code_page(text.units(), -1, nullptr, 0), 0);
    EXPECT_EQ(local_code_page_last_error(), error_arithmetic_overflow);
  }
}

TEST_F(huge_text, bytes_to_the_terminator_past_int_max_fail_as_an_overflow) {
  for (const size_t bytes : values_past_an_int) {
    SCOPED_TRACE(std::to_string(bytes) + " bytes");
    const repeated_text text = repeated_text::of_length("b", bytes);
    if (!text.ready()) GTEST_SKIP() << text.failure();
    set_another_last_error();
    EXPECT_EQ(local_code_page_to_utf16(text.bytes(), -1, nullptr, 0), 0);
    EXPECT_EQ(local_code_page_last_error(), error_arithmetic_overflow);
  }
}

// 4 GiB and three bytes: an int length would see only the three.
TEST_F(huge_text, local_text_longer_than_an_int_holds_fails_whole) {
  const repeated_text text("c", 2 * blocks_past_int_max_bytes, "abc");
  if (!text.ready()) GTEST_SKIP() << text.failure();
  char* out = untouched;
  EXPECT_EQ(local_to_utf8(text.bytes(), &out), -1);
  EXPECT_EQ(out, untouched);
}

}  // namespace
