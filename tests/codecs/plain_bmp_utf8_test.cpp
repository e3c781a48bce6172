// Both kernels of each pair in plain_bmp_utf8.h on the texts where a block
// walk can go wrong: sequences across a block's end and across the end of
// a stride of ASCII, the bytes whose second byte has a range of its own at
// a block's start, a lead the terminator cuts short, and C0 80.

#include <gtest/gtest.h>

#include <string>

#include "plain_bmp_utf8.h"
#include "test_support.h"

namespace {

constexpr long refused = -1;

struct kernel_case {
  const char* name;
  size_t ascii_before;
  std::string sequence;
  size_t ascii_after;
  bool plain;
  long units_below_e0;  // count_two_byte_units with lead_end E0
  long units_below_c4;  // and with C4, as under Latin-1
};

void PrintTo(const kernel_case& c, std::ostream* os) { *os << c.name; }

// Blocks are sixteen bytes; a stride of ASCII skipped at once is sixty-four.
const kernel_case kernel_cases[] = {
    {"ascii_only_empty", 0, "", 0, true, 0, 0},
    {"ascii_only_one_block_and_one", 17, "", 0, true, 17, 17},
    {"ascii_only_one_stride_and_one", 65, "", 0, true, 65, 65},
    {"two_byte_across_15_16", 15, "\xC3\xA9", 20, true, 36, 36},
    {"two_byte_across_63_64", 63, "\xC3\xA9", 10, true, 74, 74},
    {"two_byte_across_127_128_after_a_stride", 127, "\xC3\xA9", 70, true, 198, 198},
    {"two_byte_ending_a_block", 14, "\xC3\xA9", 0, true, 15, 15},
    {"two_byte_lead_at_lead_end", 15, "\xC4\x80", 4, true, 20, refused},
    {"three_byte_from_14_across_15_16", 14, "\xE4\xB8\xAD", 20, true, refused, refused},
    {"three_byte_from_15_across_15_16", 15, "\xE4\xB8\xAD", 20, true, refused, refused},
    {"three_byte_from_62_across_63_64", 62, "\xE4\xB8\xAD", 5, true, refused, refused},
    {"three_byte_from_63_across_63_64", 63, "\xE4\xB8\xAD", 5, true, refused, refused},
    {"e0_at_block_start", 16, "\xE0\xA0\x80", 3, true, refused, refused},
    {"e0_overlong_at_block_start", 16, "\xE0\x9F\xBF", 3, false, refused, refused},
    {"e0_overlong_second_at_block_start", 15, "\xE0\x9F\xBF", 3, false, refused, refused},
    {"e0_second_at_block_start", 15, "\xE0\xA0\x80", 3, true, refused, refused},
    {"ed_at_block_start", 16, "\xED\x9F\xBF", 3, true, refused, refused},
    {"ed_surrogate_at_block_start", 16, "\xED\xA0\x80", 3, false, refused, refused},
    {"ed_surrogate_second_at_block_start", 15, "\xED\xA0\x80", 3, false, refused, refused},
    {"two_byte_lead_cut_by_terminator_in_tail", 3, "\xC3", 0, false, refused, refused},
    {"two_byte_lead_cut_by_terminator_at_block_end", 15, "\xC3", 0, false, refused, refused},
    {"three_byte_lead_cut_by_terminator_at_block_end", 14, "\xE4\xB8", 0, false, refused,
     refused},
    {"three_byte_lead_cut_by_terminator_after_a_stride", 64, "\xE4", 0, false, refused, refused},
    {"encoded_zero_at_start", 0, "\xC0\x80", 5, false, refused, refused},
    {"encoded_zero_across_15_16", 15, "\xC0\x80", 5, false, refused, refused},
    {"stray_continuation_at_block_start", 16, "\x80", 5, false, refused, refused},
    {"four_byte_sequence", 15, "\xF0\x9F\x98\x80", 5, false, refused, refused},
};

class plain_bmp_utf8_kernels : public testing::TestWithParam<kernel_case> {
 protected:
  // The text in a heap block of exactly its size with its terminator.
  exact_text text() const {
    const kernel_case& c = GetParam();
    return exact_text(std::string(c.ascii_before, 'a') + c.sequence + std::string(c.ascii_after, 'z'));
  }
  size_t length() const {
    const kernel_case& c = GetParam();
    return c.ascii_before + c.sequence.size() + c.ascii_after;
  }
};

template <typename Kernel>
void expect_plain(Kernel is_plain, const exact_text& text, size_t length, bool expected) {
  EXPECT_EQ(is_plain(reinterpret_cast<const unsigned char*>(text.get()), length), expected);
}

template <typename Kernel>
void expect_units(Kernel count, const exact_text& text, size_t length, unsigned lead_end,
                  long expected) {
  EXPECT_EQ(count(reinterpret_cast<const unsigned char*>(text.get()), length, lead_end), expected)
      << "lead_end " << std::hex << lead_end;
}

TEST_P(plain_bmp_utf8_kernels, reference_gives_the_expected_answer) {
  const kernel_case& c = GetParam();
  const exact_text t = text();
  expect_plain(plain_bmp_utf8::reference::is_plain, t, length(), c.plain);
  expect_units(plain_bmp_utf8::reference::count_two_byte_units, t, length(), 0xE0,
               c.units_below_e0);
  expect_units(plain_bmp_utf8::reference::count_two_byte_units, t, length(), 0xC4,
               c.units_below_c4);
}

#if defined(__SSE2__)
TEST_P(plain_bmp_utf8_kernels, sse2_gives_the_expected_answer) {
  const kernel_case& c = GetParam();
  const exact_text t = text();
  expect_plain(plain_bmp_utf8::sse2::is_plain, t, length(), c.plain);
  expect_units(plain_bmp_utf8::sse2::count_two_byte_units, t, length(), 0xE0, c.units_below_e0);
  expect_units(plain_bmp_utf8::sse2::count_two_byte_units, t, length(), 0xC4, c.units_below_c4);
}
#endif

INSTANTIATE_TEST_SUITE_P(boundaries, plain_bmp_utf8_kernels, testing::ValuesIn(kernel_cases),
                         [](const testing::TestParamInfo<kernel_case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
