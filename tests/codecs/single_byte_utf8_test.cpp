// Both paths of single_byte_utf8.h, the reference and the table of words,
// on a code page whose bytes stand for units at every boundary of modified
// UTF-8's lengths, in texts of every length up to past the few last bytes
// the table path writes one at a time; the output has exactly the room the
// count gives, so the sanitized run sees any store past it, and each path
// must say it wrote that many.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "modified_utf8.h"
#include "single_byte_utf8.h"
#include "test_support.h"

namespace {

// A code page of units chosen for their encoded lengths: byte b stands for
// the unit in its row, the other bytes for themselves.
struct boundary_unit {
  unsigned char byte;
  utf16_unit unit;
};
const boundary_unit boundary_units[] = {
    {0x01, 0x0001}, {0x7F, 0x007F}, {0x80, 0x0080}, {0x81, 0x07FF}, {0x82, 0x0800},
    {0x83, 0x20AC}, {0x84, 0xFFFD}, {0x85, 0xFFFF}, {0x86, 0xD800}, {0xFF, 0x00FF},
};

struct boundary_page {
  utf16_unit units[0x100];
  uint32_t words[0x100];
  boundary_page() {
    for (unsigned b = 0; b < 0x100; ++b) units[b] = static_cast<utf16_unit>(b);
    for (const boundary_unit& u : boundary_units) units[u.byte] = u.unit;
    for (unsigned b = 0; b < 0x100; ++b) words[b] = single_byte_utf8::encoded_unit(units[b]);
  }
};

// What utf16_to_utf8 makes of the bytes' units: the definition both paths keep.
std::string encoded_by_codec(const boundary_page& page, const std::string& bytes) {
  unit_string units;
  for (unsigned char b : bytes) units += page.units[b];
  const exact_units terminated(units);
  char* const utf8 = utf16_to_utf8(terminated.get());
  const std::string result(utf8);
  free(utf8);
  return result;
}

template <typename Length, typename Encode>
std::string encoded_by(Length length_of, Encode encode, const std::string& bytes) {
  const unsigned char* const input = reinterpret_cast<const unsigned char*>(bytes.data());
  std::vector<unsigned char> out(length_of(input, bytes.size()));
  const size_t written = encode(input, bytes.size(), out.data());
  EXPECT_EQ(out.size(), written) << "the bytes written are not the bytes counted";
  return std::string(out.begin(), out.end());
}

TEST(single_byte_utf8, both_paths_encode_each_byte_as_the_codec_does_at_every_length) {
  const boundary_page page;
  // Each boundary unit at the end of texts from one to eight bytes, after
  // units of each length, so that it falls in the table path's word stores
  // and in its last few bytes.
  for (const boundary_unit& last : boundary_units) {
    for (const boundary_unit& before : boundary_units) {
      for (size_t length = 1; length <= 8; ++length) {
        std::string bytes(length - 1, static_cast<char>(before.byte));
        bytes += static_cast<char>(last.byte);
        SCOPED_TRACE(hex_bytes(bytes));
        const std::string expected = encoded_by_codec(page, bytes);
        const std::string by_reference = encoded_by(
            [&](const unsigned char* b, size_t n) {
              return single_byte_utf8::reference::encoded_length(page.units, b, n);
            },
            [&](const unsigned char* b, size_t n, unsigned char* out) {
              return single_byte_utf8::reference::encode(page.units, b, n, out);
            },
            bytes);
        const std::string by_table = encoded_by(
            [&](const unsigned char* b, size_t n) {
              return single_byte_utf8::table::encoded_length(page.words, b, n);
            },
            [&](const unsigned char* b, size_t n, unsigned char* out) {
              return single_byte_utf8::table::encode(page.words, b, n, out);
            },
            bytes);
        EXPECT_EQ(hex_bytes(expected), hex_bytes(by_reference));
        EXPECT_EQ(hex_bytes(expected), hex_bytes(by_table));
      }
    }
  }
}

TEST(single_byte_utf8, both_paths_write_nothing_for_empty_text) {
  const boundary_page page;
  unsigned char untouched_byte = 0x55;
  EXPECT_EQ(0u, single_byte_utf8::reference::encoded_length(page.units, &untouched_byte, 0));
  EXPECT_EQ(0u, single_byte_utf8::table::encoded_length(page.words, &untouched_byte, 0));
  EXPECT_EQ(0u,
            single_byte_utf8::reference::encode(page.units, &untouched_byte, 0, &untouched_byte));
  EXPECT_EQ(0u, single_byte_utf8::table::encode(page.words, &untouched_byte, 0, &untouched_byte));
  EXPECT_EQ(0x55, untouched_byte);
}

}  // namespace
