// Both versions of measuring a string of bytes (ascii_scan.h) on the texts
// where a walk of aligned blocks can go wrong: every alignment of the start
// within a group of four blocks, lengths at and around each block's and
// group's end, and a byte from 0x80 first, last, at a block's edge or
// nowhere. Past the terminator lie bytes from 0x80, which no answer may
// count.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ascii_scan.h"

namespace {

constexpr size_t group = 64;
const size_t lengths[] = {0, 1, 15, 16, 17, 31, 32, 33, 48, 63, 64, 65, 79, 80, 127, 128, 129, 200};
// Where the one byte from 0x80 goes, if it fits; npos for none.
const size_t non_ascii_at[] = {std::string::npos, 0, 15, 16, 63, 64, 100};
constexpr unsigned char past_the_end = 0xFF;

template <typename Measure>
void expect_measures_everywhere(Measure measure) {
  std::vector<unsigned char> storage(2 * group + 256 + group, past_the_end);
  unsigned char* const aligned = storage.data() + (group - reinterpret_cast<uintptr_t>(storage.data()) % group);
  for (size_t offset = 0; offset < group; ++offset) {
    for (const size_t length : lengths) {
      for (const size_t at : non_ascii_at) {
        if (at != std::string::npos && at >= length) continue;
        unsigned char* const text = aligned + offset;
        std::fill(aligned, aligned + 2 * group + 256, past_the_end);
        std::fill(text, text + length, 'a');
        if (at != std::string::npos) text[at] = 0xC3;
        text[length] = 0;
        const ascii_scan::measured_text measured = measure(text);
        SCOPED_TRACE("offset " + std::to_string(offset) + ", length " + std::to_string(length) +
                     ", byte from 0x80 at " + (at == std::string::npos ? "none" : std::to_string(at)));
        EXPECT_EQ(length, measured.length);
        EXPECT_EQ(at == std::string::npos, measured.ascii);
      }
    }
  }
}

TEST(measuring_bytes, reference_gives_the_length_and_whether_all_is_ascii) {
  expect_measures_everywhere(ascii_scan::reference::measure);
}

#if defined(__SSE2__)
TEST(measuring_bytes, sse2_gives_the_length_and_whether_all_is_ascii) {
  expect_measures_everywhere(ascii_scan::sse2::measure);
}
#endif

}  // namespace
