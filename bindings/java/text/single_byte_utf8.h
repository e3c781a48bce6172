#ifndef VX_JAVA_SINGLE_BYTE_UTF8_H
#define VX_JAVA_SINGLE_BYTE_UTF8_H

// A single-byte code page's text in modified UTF-8, straight from its bytes:
// each byte's unit encoded by itself, as utf16_to_utf8 encodes it. Two
// versions: the reference encodes each byte's unit from the code page's
// table of units; the table path takes each byte's whole encoding from a
// table of words built once with the code set (encoded_unit). Both take
// length bytes, write exactly the bytes they counted and return how many;
// the choice between them is at the end.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "ascii_scan.h"
#include "utf16_unit.h"
#include "utf8_bytes.h"

namespace single_byte_utf8 {

using namespace utf8;
using ascii_scan::ascii_limit;
constexpr unsigned length_shift = 24;
// The last bytes of the text, which the table path writes a byte at a time:
// before them, a word's four bytes fit in what the rest will overwrite.
constexpr size_t bytes_of_a_word_beyond_one = sizeof(uint32_t) - 1;

// One unit's modified UTF-8: its bytes in the order they are written in the
// low three bytes, and their number in the top one.
constexpr uint32_t encoded_unit(unsigned unit) {
  if (unit < ascii_limit) return unit | 1u << length_shift;
  if (unit < two_byte_limit) {
    return (two_byte_lead_bits | unit >> continuation_shift) |
           (continuation_bits | (unit & continuation_payload)) << 8 | 2u << length_shift;
  }
  return (three_byte_lead_bits | unit >> three_byte_lead_shift) |
         (continuation_bits | ((unit >> continuation_shift) & continuation_payload)) << 8 |
         (continuation_bits | (unit & continuation_payload)) << 16 | 3u << length_shift;
}

namespace reference {

inline size_t encoded_length(const utf16_unit* units, const unsigned char* bytes, size_t length) {
  size_t count = 0;
  for (size_t i = 0; i < length; ++i) {
    const unsigned unit = units[bytes[i]];
    count += 1 + (unit >= ascii_limit) + (unit >= two_byte_limit);
  }
  return count;
}

inline size_t encode(const utf16_unit* units, const unsigned char* bytes, size_t length,
                     unsigned char* out) {
  unsigned char* const start = out;
  for (size_t i = 0; i < length; ++i) {
    const unsigned unit = units[bytes[i]];
    if (unit < ascii_limit) {
      *out++ = static_cast<unsigned char>(unit);
    } else if (unit < two_byte_limit) {
      *out++ = static_cast<unsigned char>(two_byte_lead_bits | (unit >> continuation_shift));
      *out++ = static_cast<unsigned char>(continuation_bits | (unit & continuation_payload));
    } else {
      *out++ = static_cast<unsigned char>(three_byte_lead_bits | (unit >> three_byte_lead_shift));
      *out++ = static_cast<unsigned char>(continuation_bits |
                                          ((unit >> continuation_shift) & continuation_payload));
      *out++ = static_cast<unsigned char>(continuation_bits | (unit & continuation_payload));
    }
  }
  return static_cast<size_t>(out - start);
}

}  // namespace reference

namespace table {

inline size_t encoded_length(const uint32_t* words, const unsigned char* bytes, size_t length) {
  size_t count = 0;
  for (size_t i = 0; i < length; ++i) count += words[bytes[i]] >> length_shift;
  return count;
}

// A whole word stored for each byte, its unused bytes overwritten by the
// next; every byte yields at least one, so only the last few bytes' words
// could pass the end, and those are written a byte at a time.
inline size_t encode(const uint32_t* words, const unsigned char* bytes, size_t length,
                     unsigned char* out) {
  unsigned char* const start = out;
  size_t i = 0;
  for (; i + bytes_of_a_word_beyond_one < length; ++i) {
    const uint32_t word = words[bytes[i]];
    memcpy(out, &word, sizeof word);
    out += word >> length_shift;
  }
  for (; i < length; ++i) {
    const uint32_t word = words[bytes[i]];
    for (unsigned k = 0; k < word >> length_shift; ++k) {
      *out++ = static_cast<unsigned char>(word >> (8 * k));
    }
  }
  return static_cast<size_t>(out - start);
}

}  // namespace table

// The words hold their bytes in memory order only on a little-endian host
// (every target of ours); elsewhere the reference serves.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ || defined(_WIN32)
constexpr bool table_path_chosen = true;
#else
constexpr bool table_path_chosen = false;
#endif

// The chosen path: the table's, where the code set has one.
inline size_t encoded_length(const utf16_unit* units, const uint32_t* words,
                             const unsigned char* bytes, size_t length) {
  if (table_path_chosen && words != nullptr) return table::encoded_length(words, bytes, length);
  return reference::encoded_length(units, bytes, length);
}

inline size_t encode(const utf16_unit* units, const uint32_t* words, const unsigned char* bytes,
                     size_t length, unsigned char* out) {
  if (table_path_chosen && words != nullptr) return table::encode(words, bytes, length, out);
  return reference::encode(units, bytes, length, out);
}

}  // namespace single_byte_utf8

#endif
