#include <gtest/gtest.h>

#include <cstdlib>

#include "test_support.h"
#include "text_codecs.h"

namespace {

struct decoding_case {
  const char* name;
  std::string bytes;
  unit_string units;  // what precedes the terminator
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const decoding_case& c, std::ostream* os) { *os << c.name; }

// Cases for the decoder; C0 80 is checked apart because its zero unit hides
// what follows it.
const decoding_case decoding_cases[] = {
    {"empty", "", u""},
    {"ascii", "Az~", u"Az~"},
    {"two_byte_e_acute", "\xC3\xA9", u"\u00E9"},
    {"three_byte_cjk", "\xE4\xB8\xAD", u"\u4E2D"},
    {"surrogate_pair_as_two_three_byte_sequences", "\xED\xA0\xBD\xED\xB8\x80",
     {0xD83D, 0xDE00}},
    {"four_byte_lead_read_as_three_byte_lead", "\xF0\x9F\x98" "A", {0x07D8, u'A'}},
    {"four_byte_sequence_leaves_a_cut_short_lead", "\xF0\x9F\x98\x80", {0x07D8, 0xFFFD}},
    {"lead_above_f7_read_as_three_byte_lead", "\xFF\xBF\xBF", {0xFFFF}},
    {"continuation_bytes_not_validated", "\xC3\x29", u"\u00E9"},
    {"two_byte_lead_before_terminator", "A\xC3", {u'A', 0xFFFD}},
    {"three_byte_lead_before_terminator", "A\xE4", {u'A', 0xFFFD}},
    {"three_byte_lead_one_byte_short", "\xE4\xB8", {0xFFFD}},
};

class decoder_cases : public testing::TestWithParam<decoding_case> {};

TEST_P(decoder_cases, gives_the_units) {
  const decoding_case& c = GetParam();
  const exact_text input(c.bytes);
  utf16_unit* units = utf8_to_utf16(input.get());
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(units_of(units), c.units) << "got " << hex_units(units_of(units)) << ", expected "
                                      << hex_units(c.units);
  free(units);
}

INSTANTIATE_TEST_SUITE_P(utf8_to_utf16, decoder_cases, testing::ValuesIn(decoding_cases),
                         [](const testing::TestParamInfo<decoding_case>& info) {
                           return std::string(info.param.name);
                         });

TEST(utf8_to_utf16, encoded_zero_ends_the_text_but_keeps_what_follows_in_the_buffer) {
  const exact_text input("\xC0\x80" "A");
  utf16_unit* units = utf8_to_utf16(input.get());
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(units[0], 0x0000);
  EXPECT_EQ(units[1], 0x0041);
  EXPECT_EQ(units[2], 0x0000);
  free(units);
}

TEST(utf8_to_utf16, null_text_reads_as_empty) {
  utf16_unit* units = utf8_to_utf16(nullptr);
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(units[0], 0);
  free(units);
}

struct encoding_case {
  const char* name;
  unit_string units;
  std::string bytes;
};

void PrintTo(const encoding_case& c, std::ostream* os) { *os << c.name; }

const encoding_case encoding_cases[] = {
    {"empty", u"", ""},
    {"ascii", u"Az~", "Az~"},
    {"e_acute", u"\u00E9", "\xC3\xA9"},
    {"last_two_byte_unit", u"\u07FF", "\xDF\xBF"},
    {"first_three_byte_unit", u"\u0800", "\xE0\xA0\x80"},
    {"cjk", u"\u4E2D", "\xE4\xB8\xAD"},
    {"surrogate_pair_unit_by_unit", {0xD83D, 0xDE00}, "\xED\xA0\xBD\xED\xB8\x80"},
    {"lone_low_surrogate", {0xDC00}, "\xED\xB0\x80"},
    {"largest_unit", {0xFFFF}, "\xEF\xBF\xBF"},
};

class encoder_cases : public testing::TestWithParam<encoding_case> {};

TEST_P(encoder_cases, gives_the_bytes) {
  const encoding_case& c = GetParam();
  const exact_units input(c.units);
  char* bytes = utf16_to_utf8(input.get());
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(bytes), c.bytes) << "got " << hex_bytes(bytes) << ", expected "
                                         << hex_bytes(c.bytes);
  free(bytes);
}

INSTANTIATE_TEST_SUITE_P(utf16_to_utf8, encoder_cases, testing::ValuesIn(encoding_cases),
                         [](const testing::TestParamInfo<encoding_case>& info) {
                           return std::string(info.param.name);
                         });

TEST(utf16_to_utf8, null_text_reads_as_empty) {
  char* bytes = utf16_to_utf8(nullptr);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[0], 0);
  free(bytes);
}

}  // namespace
