#ifndef VX_JAVA_PLAIN_BMP_UTF8_H
#define VX_JAVA_PLAIN_BMP_UTF8_H

// Finds UTF-8 that needs no conversion: well-formed text of the Basic
// Multilingual Plane without surrogates, that is no C0 80, no four-byte or
// surrogate sequence, nothing overlong or cut short. Modified and standard
// UTF-8 agree on such text, and each way through UTF-16 gives it back
// unchanged, so the converters copy it instead. Also finds text of one- and
// two-byte sequences only, which a single-byte table converts unit by unit.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ascii_scan.h"
#include "utf16_unit.h"
#include "utf8_bytes.h"

namespace plain_bmp_utf8 {

using namespace utf8;
using ascii_scan::ascii_limit;
constexpr unsigned two_byte_lead_count = three_byte_lead_bits - smallest_two_byte_lead;
constexpr unsigned three_byte_lead_count = four_byte_lead_bits - three_byte_lead_bits;
constexpr unsigned surrogate_count = utf16::surrogate_end - utf16::high_surrogate_first;

// One sequence at a time: the way for targets without SSE2, and the
// reference the fuzz target holds the block test to. A pointer, not an
// index, so that a 32-bit target keeps all it needs in registers.
inline bool is_plain_bytewise(const unsigned char* bytes, size_t length) {
  const unsigned char* next = bytes;
  const unsigned char* const end = bytes + length;
  while (next < end) {
    const unsigned lead = *next;
    if (lead < ascii_limit) {
      ++next;
      continue;
    }
    // The terminator is no continuation, so no read in here goes past it.
    const unsigned second = next[1];
    if (!is_continuation(second)) return false;
    if (lead - smallest_two_byte_lead < two_byte_lead_count) {
      next += 2;
      continue;
    }
    const unsigned unit = ((lead & three_byte_lead_payload) << three_byte_lead_shift) |
                          ((second & continuation_payload) << continuation_shift);
    // The lead test also refuses C0, C1 and F0 up; below 0x800 is overlong.
    if (lead - three_byte_lead_bits >= three_byte_lead_count || !is_continuation(next[2]) ||
        unit < two_byte_limit || unit - utf16::high_surrogate_first < surrogate_count) {
      return false;
    }
    next += 3;
  }
  return true;
}

// Text of ASCII and two-byte sequences only, each lead from C2 below
// lead_end (at most E0): the number of units, or -1 for other text. One byte
// at a time, for targets without SSE2 and as the block test's reference.
inline long count_two_byte_units_bytewise(const unsigned char* bytes, size_t length,
                                          unsigned lead_end) {
  long count = 0;
  for (size_t i = 0; i < length; ++count) {
    const unsigned lead = bytes[i];
    if (lead < ascii_limit) {
      ++i;
      continue;
    }
    // The terminator is no continuation, so a lead cut short stops here.
    if (lead < smallest_two_byte_lead || lead >= lead_end || !is_continuation(bytes[i + 1])) {
      return -1;
    }
    i += 2;
  }
  return count;
}

#if defined(__SSE2__)
constexpr size_t block_size = sizeof(__m128i);
constexpr unsigned block_bits = (1u << block_size) - 1;
constexpr unsigned continuation_end = largest_continuation + 1;
// Those after E0 start here, and those after ED end here.
constexpr unsigned low_continuation_end = second_after_e0_floor;
static_assert(second_after_ed_limit == low_continuation_end, "one bound serves E0 and ED");

// What a block leaves the next one: the continuations it still owes, and
// which of them follow E0 (must be A0 up) or ED (must be below A0).
struct carry {
  unsigned owed = 0;
  unsigned after_e0 = 0;
  unsigned after_ed = 0;
};

constexpr size_t blocks_per_ascii_stride = 4;
constexpr size_t ascii_stride = blocks_per_ascii_stride * block_size;

inline bool is_ascii_stride(const unsigned char* bytes) {
  __m128i any = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  for (size_t k = 1; k < blocks_per_ascii_stride; ++k) {
    any = _mm_or_si128(any,
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k * block_size)));
  }
  return _mm_movemask_epi8(any) == 0;
}

// Each byte classified at once, one bit a byte: a continuation wherever one
// is owed and nowhere else, every other byte at or past 0x80 a lead of two
// or three bytes, and the second byte after E0 and ED in range.
inline bool is_plain_block(const unsigned char* block, carry& from_before) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
  const unsigned non_ascii = static_cast<unsigned>(_mm_movemask_epi8(v));
  if ((non_ascii | from_before.owed) == 0) return true;
  // The bytes from 0x80 up to limit, one bit each: as signed bytes they are
  // the ones below limit's.
  const auto non_ascii_below = [&v](unsigned limit) {
    const __m128i signed_limit = _mm_set1_epi8(static_cast<char>(limit));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, signed_limit)));
  };
  const auto equal = [&v](unsigned value) {
    const __m128i byte = _mm_set1_epi8(static_cast<char>(value));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, byte)));
  };
  const unsigned continuation = non_ascii_below(continuation_end);
  const unsigned low_continuation = non_ascii_below(low_continuation_end);
  const unsigned below_two_byte_leads = non_ascii_below(smallest_two_byte_lead);
  const unsigned below_three_byte_leads = non_ascii_below(three_byte_lead_bits);
  const unsigned two_byte_lead = below_three_byte_leads & ~below_two_byte_leads;
  const unsigned three_byte_lead = non_ascii_below(four_byte_lead_bits) & ~below_three_byte_leads;
  const unsigned lead = two_byte_lead | three_byte_lead;
  const unsigned owed = (lead << 1) | (three_byte_lead << 2) | from_before.owed;
  const unsigned after_e0 = (equal(three_byte_overlong_lead) << 1) | from_before.after_e0;
  const unsigned after_ed = (equal(surrogate_lead) << 1) | from_before.after_ed;
  const bool plain =
      (owed & block_bits) == continuation && (non_ascii & ~(continuation | lead)) == 0 &&
      (after_e0 & low_continuation) == 0 && (after_ed & continuation & ~low_continuation) == 0;
  from_before.owed = owed >> block_size;
  from_before.after_e0 = after_e0 >> block_size;
  from_before.after_ed = after_ed >> block_size;
  return plain;
}

// The bytes of a block that start a unit: all but the continuations.
inline unsigned units_starting_in(unsigned continuations) {
  unsigned x = ~continuations & block_bits;
  x = x - ((x >> 1) & 0x5555u);
  x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
  x = (x + (x >> 4)) & 0x0F0Fu;
  return (x + (x >> 8)) & 0x1Fu;
}

// A block of two-byte text: a continuation wherever one is owed and nowhere
// else, every other byte from 0x80 up a lead from C2 below lead_end. owed
// carries a lead's continuation into the next block.
inline bool is_two_byte_block(const unsigned char* block, unsigned lead_end, unsigned& owed,
                              size_t& units) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
  const unsigned non_ascii = static_cast<unsigned>(_mm_movemask_epi8(v));
  if ((non_ascii | owed) == 0) {
    units += block_size;
    return true;
  }
  const auto non_ascii_below = [&v](unsigned limit) {
    const __m128i signed_limit = _mm_set1_epi8(static_cast<char>(limit));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, signed_limit)));
  };
  const unsigned continuation = non_ascii_below(continuation_end);
  const unsigned lead = non_ascii_below(lead_end) & ~non_ascii_below(smallest_two_byte_lead);
  const unsigned expected = (lead << 1) | owed;
  const bool two_byte =
      (expected & block_bits) == continuation && (non_ascii & ~(continuation | lead)) == 0;
  owed = expected >> block_size;
  units += units_starting_in(continuation);
  return two_byte;
}
#endif

// count_two_byte_units_bytewise's answer, sixteen bytes at a time with SSE2.
inline long count_two_byte_units(const unsigned char* bytes, size_t length, unsigned lead_end) {
#if defined(__SSE2__)
  unsigned owed = 0;
  size_t units = 0;
  size_t i = 0;
  for (; i + block_size <= length; i += block_size) {
    while (owed == 0 && i + ascii_stride <= length && is_ascii_stride(bytes + i)) {
      i += ascii_stride;
      units += ascii_stride;
    }
    if (i + block_size > length) break;
    if (!is_two_byte_block(bytes + i, lead_end, owed, units)) return -1;
  }
  if (i < length) {
    // The zeros that fill the copy stand for the terminator, and count as
    // units of their own.
    unsigned char last[block_size] = {0};
    memcpy(last, bytes + i, length - i);
    if (!is_two_byte_block(last, lead_end, owed, units)) return -1;
    units -= block_size - (length - i);
  }
  return owed == 0 ? static_cast<long>(units) : -1;
#else
  return count_two_byte_units_bytewise(bytes, length, lead_end);
#endif
}

// The test for length bytes followed by their terminator: sixteen at a time
// with SSE2 (the x86-64 baseline), the last few in a zero-filled copy, whose
// zeros stand for the terminator.
inline bool is_plain(const unsigned char* bytes, size_t length) {
#if defined(__SSE2__)
  carry from_before;
  size_t i = 0;
  for (; i + block_size <= length; i += block_size) {
    // Four blocks of ASCII at once, as long as there are.
    while (from_before.owed == 0 && i + ascii_stride <= length && is_ascii_stride(bytes + i)) {
      i += ascii_stride;
    }
    if (i + block_size > length) break;
    if (!is_plain_block(bytes + i, from_before)) return false;
  }
  if (i == length) return from_before.owed == 0;
  unsigned char last[block_size] = {0};
  memcpy(last, bytes + i, length - i);
  return is_plain_block(last, from_before) && from_before.owed == 0;
#else
  return is_plain_bytewise(bytes, length);
#endif
}

}  // namespace plain_bmp_utf8

#endif
