#ifndef VX_JAVA_UTF16_UNIT_H
#define VX_JAVA_UTF16_UNIT_H

// One UTF-16 code unit in the platform's wide-character type, so that the
// Win32 calls take our buffers as they are, and the facts of UTF-16 that
// the codecs share.
#ifdef _WIN32
typedef wchar_t utf16_unit;
#else
typedef char16_t utf16_unit;  // wchar_t is 32-bit here
#endif

static_assert(sizeof(utf16_unit) == 2, "UTF-16 units are 16 bits on every platform");

namespace utf16 {

constexpr unsigned bmp_size = 0x10000;
constexpr unsigned first_supplementary = bmp_size;
constexpr utf16_unit replacement_character = 0xFFFD;
// A pair carries ten bits in each half: 1024 high surrogates from D800,
// then 1024 low ones.
constexpr unsigned surrogate_payload_bits = 10;
constexpr unsigned surrogate_payload_mask = (1u << surrogate_payload_bits) - 1;
constexpr unsigned high_surrogate_first = 0xD800;
constexpr unsigned low_surrogate_first = high_surrogate_first + (1u << surrogate_payload_bits);
constexpr unsigned surrogate_end = low_surrogate_first + (1u << surrogate_payload_bits);

inline bool is_high_surrogate(unsigned unit) {
  return unit >= high_surrogate_first && unit < low_surrogate_first;
}

inline bool is_low_surrogate(unsigned unit) {
  return unit >= low_surrogate_first && unit < surrogate_end;
}

inline bool is_surrogate(unsigned unit) {
  return unit >= high_surrogate_first && unit < surrogate_end;
}

}  // namespace utf16

#endif
