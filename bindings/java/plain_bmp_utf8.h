#ifndef VX_JAVA_PLAIN_BMP_UTF8_H
#define VX_JAVA_PLAIN_BMP_UTF8_H

// Finds UTF-8 that needs no conversion: well-formed text of the Basic
// Multilingual Plane without surrogates, that is no C0 80, no four-byte or
// surrogate sequence, nothing overlong or cut short. Modified and standard
// UTF-8 agree on such text, and each way through UTF-16 gives it back
// unchanged, so the converters copy it instead.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plain_bmp_utf8 {

constexpr unsigned ascii_limit = 0x80;
constexpr unsigned continuation_mask = 0xC0;
constexpr unsigned continuation_bits = 0x80;
constexpr unsigned smallest_two_byte_lead = 0xC2;
constexpr unsigned first_three_byte_lead = 0xE0;
constexpr unsigned first_four_byte_lead = 0xF0;
constexpr unsigned two_byte_lead_count = first_three_byte_lead - smallest_two_byte_lead;
constexpr unsigned three_byte_lead_count = first_four_byte_lead - first_three_byte_lead;
constexpr unsigned three_byte_lead_payload = 0x0F;
constexpr unsigned continuation_payload = 0x3F;
constexpr unsigned continuation_shift = 6;
constexpr unsigned three_byte_lead_shift = 12;
constexpr unsigned first_three_byte_unit = 0x800;
constexpr unsigned first_surrogate = 0xD800;
constexpr unsigned surrogate_count = 0x800;

// One byte at a time, each run of non-ASCII checked without leaving it; the
// way for targets without SSE2, and the reference the fuzz target holds the
// block test to.
inline bool is_plain_bytewise(const unsigned char* bytes, size_t length) {
  size_t i = 0;
  while (i < length) {
    if (bytes[i] < ascii_limit) {
      ++i;
      continue;
    }
    // The terminator is ASCII and no continuation, so no read in here goes
    // past it.
    for (unsigned lead = bytes[i]; lead >= ascii_limit; lead = bytes[i]) {
      const unsigned second = bytes[i + 1];
      if ((second & continuation_mask) != continuation_bits) return false;
      if (lead - smallest_two_byte_lead < two_byte_lead_count) {
        i += 2;
        continue;
      }
      const unsigned third = bytes[i + 2];
      const unsigned unit = ((lead & three_byte_lead_payload) << three_byte_lead_shift) |
                            ((second & continuation_payload) << continuation_shift);
      // The lead test also refuses C0, C1 and F0 up; below 0x800 is overlong.
      if (lead - first_three_byte_lead >= three_byte_lead_count ||
          (third & continuation_mask) != continuation_bits || unit < first_three_byte_unit ||
          unit - first_surrogate < surrogate_count) {
        return false;
      }
      i += 3;
    }
  }
  return true;
}

#if defined(__SSE2__)
constexpr size_t block_size = sizeof(__m128i);
constexpr unsigned block_bits = (1u << block_size) - 1;
// Continuations end at C0; those after E0 start at A0, those after ED end there.
constexpr unsigned continuation_end = 0xC0;
constexpr unsigned low_continuation_end = 0xA0;
constexpr unsigned surrogate_lead = 0xED;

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
  const unsigned below_three_byte_leads = non_ascii_below(first_three_byte_lead);
  const unsigned two_byte_lead = below_three_byte_leads & ~below_two_byte_leads;
  const unsigned three_byte_lead = non_ascii_below(first_four_byte_lead) & ~below_three_byte_leads;
  const unsigned lead = two_byte_lead | three_byte_lead;
  const unsigned owed = (lead << 1) | (three_byte_lead << 2) | from_before.owed;
  const unsigned after_e0 = (equal(first_three_byte_lead) << 1) | from_before.after_e0;
  const unsigned after_ed = (equal(surrogate_lead) << 1) | from_before.after_ed;
  const bool plain =
      (owed & block_bits) == continuation && (non_ascii & ~(continuation | lead)) == 0 &&
      (after_e0 & low_continuation) == 0 && (after_ed & continuation & ~low_continuation) == 0;
  from_before.owed = owed >> block_size;
  from_before.after_e0 = after_e0 >> block_size;
  from_before.after_ed = after_ed >> block_size;
  return plain;
}
#endif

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
