#ifndef VX_JAVA_ASCII_SCAN_H
#define VX_JAVA_ASCII_SCAN_H

// Finds runs of ASCII a 64-bit word at a time, in bytes or UTF-16 units, and
// the terminator of a string a block at a time.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// For the few loops that read whole aligned blocks, which may extend past a
// terminator inside the same block but never onto another page: the address
// and thread sanitizers would see the bytes past the end of the heap block,
// which the loops never use, as a read out of bounds, of freed memory or
// racing with whoever owns them.
#if defined(__GNUC__)
#define VX_READS_ALIGNED_BLOCKS __attribute__((no_sanitize_address, no_sanitize_thread))
#else
#define VX_READS_ALIGNED_BLOCKS
#endif

namespace ascii_scan {

constexpr uint64_t non_ascii_bits_of_each_byte = 0x8080808080808080u;
constexpr uint64_t non_ascii_bits_of_each_unit = 0xFF80FF80FF80FF80u;
constexpr unsigned ascii_limit = 0x80;
constexpr size_t words_per_block = 4;

template <typename Unit>
constexpr size_t per_word = sizeof(uint64_t) / sizeof(Unit);

template <typename Unit>
constexpr size_t per_block = words_per_block * per_word<Unit>;

template <typename Unit>
constexpr uint64_t non_ascii_bits =
    sizeof(Unit) == 1 ? non_ascii_bits_of_each_byte : non_ascii_bits_of_each_unit;

// True when the count values at text, a whole number of words, are ASCII.
template <typename Unit, size_t count>
inline bool words_are_ascii(const Unit* text) {
  static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2, "bytes or UTF-16 units");
  uint64_t any = 0;
  // No exit inside, so that the compiler tests the words together.
  for (size_t k = 0; k < count; k += per_word<Unit>) {
    uint64_t word;
    memcpy(&word, text + k, sizeof word);
    any |= word;
  }
  return (any & non_ascii_bits<Unit>) == 0;
}

// Stores count ASCII values, each in the output's unit type. Through a local
// copy, so that the compiler need not fear that out overlaps text.
template <typename From, typename To, size_t count>
inline void store_ascii(const From* text, To* out) {
  From values[count];
  memcpy(values, text, sizeof values);
  To converted[count];
  for (size_t k = 0; k < count; ++k) converted[k] = static_cast<To>(values[k]);
  memcpy(out, converted, sizeof converted);
}

// How many of the first length values lie in leading blocks of ASCII, a
// block being a few words; with copy, they are also stored to out, each block
// only once it has passed the test. Portable: four 64-bit words a block.
template <typename From, typename To, bool copy>
size_t word_blocks(const From* text, size_t length, To* out) {
  size_t i = 0;
  for (; i + per_block<From> <= length; i += per_block<From>) {
    if (!words_are_ascii<From, per_block<From>>(text + i)) break;
    if constexpr (copy) store_ascii<From, To, per_block<From>>(text + i, out + i);
  }
  return i;
}

#if defined(__SSE2__)
// SSE2, the baseline of x86-64: four vectors a block.
constexpr size_t vectors_per_block = 4;

template <typename From, typename To, bool copy>
size_t vector_blocks(const From* text, size_t length, To* out) {
  constexpr size_t per_vector = sizeof(__m128i) / sizeof(From);
  constexpr size_t per_vector_block = vectors_per_block * per_vector;
  const __m128i zero = _mm_setzero_si128();
  const __m128i non_ascii = sizeof(From) == 1 ? _mm_set1_epi8(static_cast<char>(0x80))
                                              : _mm_set1_epi16(static_cast<short>(0xFF80));
  constexpr int all_lanes = 0xFFFF;
  size_t i = 0;
  for (; i + per_vector_block <= length; i += per_vector_block) {
    __m128i v[vectors_per_block];
    for (size_t k = 0; k < vectors_per_block; ++k) {
      v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + k * per_vector));
    }
    const __m128i any = _mm_or_si128(_mm_or_si128(v[0], v[1]), _mm_or_si128(v[2], v[3]));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(any, non_ascii), zero)) != all_lanes) break;
    if constexpr (!copy) {
      continue;
    } else if constexpr (sizeof(From) == sizeof(To)) {
      for (size_t k = 0; k < vectors_per_block; ++k) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + k * per_vector), v[k]);
      }
    } else if constexpr (sizeof(From) > sizeof(To)) {
      // Units below 0x80 pack into bytes unchanged.
      for (size_t k = 0; k < vectors_per_block; k += 2) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + k * per_vector),
                         _mm_packus_epi16(v[k], v[k + 1]));
      }
    } else {
      constexpr size_t per_half = per_vector / 2;
      for (size_t k = 0; k < vectors_per_block; ++k) {
        To* const at = out + i + k * per_vector;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_unpacklo_epi8(v[k], zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + per_half), _mm_unpackhi_epi8(v[k], zero));
      }
    }
  }
  return i;
}
#endif

template <typename From, typename To, bool copy>
size_t ascii_blocks(const From* text, size_t length, To* out) {
#if defined(__SSE2__)
  return vector_blocks<From, To, copy>(text, length, out);
#else
  return word_blocks<From, To, copy>(text, length, out);
#endif
}

// The leading blocks, then single words; with copy, stored to out as above.
template <typename From, typename To, bool copy,
          size_t (*blocks)(const From*, size_t, To*) = ascii_blocks<From, To, copy>>
size_t ascii_words(const From* text, size_t length, To* out) {
  size_t i = blocks(text, length, out);
  for (; i + per_word<From> <= length; i += per_word<From>) {
    if (!words_are_ascii<From, per_word<From>>(text + i)) break;
    if constexpr (copy) store_ascii<From, To, per_word<From>>(text + i, out + i);
  }
  return i;
}

// How many of the first length values lie in leading whole words of ASCII;
// the few values after the last whole word are the caller's.
template <typename Unit>
size_t whole_words(const Unit* text, size_t length) {
  return ascii_words<Unit, Unit, false>(text, length, nullptr);
}

// whole_words(text, length) values, also copied to out, in the same pass:
// nothing is stored that has not passed the test.
template <typename From, typename To>
size_t copy_whole_words(const From* text, size_t length, To* out) {
  return ascii_words<From, To, true>(text, length, out);
}

// True when all of the first length values are ASCII.
template <typename Unit>
bool is_ascii(const Unit* text, size_t length) {
  for (size_t i = whole_words(text, length); i < length; ++i) {
    if (text[i] >= ascii_limit) return false;
  }
  return true;
}

// Runs of ASCII inside mixed text. After a word that is not all ASCII, no
// word is tried until the loop has passed it, so mixed text costs one test
// per word, and text without ASCII none.
template <typename Unit>
class runs {
 public:
  // How many values from text[i] on lie in whole words of ASCII; 0 when not
  // worth trying.
  size_t at(const Unit* text, size_t i, size_t length) {
    if (i < next_try_) return 0;
    return passed(i, whole_words(text + i, length - i));
  }

  // The same run, also copied to out.
  template <typename To>
  size_t copy_at(const Unit* text, size_t i, size_t length, To* out) {
    if (i < next_try_) return 0;
    return passed(i, copy_whole_words(text + i, length - i, out));
  }

 private:
  size_t passed(size_t i, size_t run) {
    next_try_ = i + run + per_word<Unit>;
    return run;
  }

  size_t next_try_ = 0;
};

// The length of a string up to its zero terminator, and whether all of it is
// ASCII, in one pass.
struct measured_text {
  size_t length;
  bool ascii;
};

// Portable: aligned 64-bit words, each tested for a zero value before it is
// taken in, so a word is only read once the words before it were taken.
template <typename Unit>
VX_READS_ALIGNED_BLOCKS measured_text measure_by_words(const Unit* text) {
  constexpr uint64_t low_bits = sizeof(Unit) == 1 ? 0x0101010101010101u : 0x0001000100010001u;
  constexpr uint64_t high_bits = sizeof(Unit) == 1 ? 0x8080808080808080u : 0x8000800080008000u;
  unsigned any = 0;
  size_t i = 0;
  for (; reinterpret_cast<uintptr_t>(text + i) % sizeof(uint64_t) != 0; ++i) {
    if (text[i] == 0) return {i, any < ascii_limit};
    any |= text[i];
  }
  uint64_t any_word = 0;
  for (;; i += per_word<Unit>) {
    uint64_t word;
    memcpy(&word, text + i, sizeof word);
    // Nonzero exactly when some value of the word is zero.
    if (((word - low_bits) & ~word & high_bits) != 0) break;
    any_word |= word;
  }
  for (; text[i] != 0; ++i) any |= text[i];
  return {i, any < ascii_limit && (any_word & non_ascii_bits<Unit>) == 0};
}

#if defined(__SSE2__)
// A function of its own, as the sanitizer's exemption would not reach into a
// lambda.
VX_READS_ALIGNED_BLOCKS inline __m128i load_aligned(const void* at) {
  return _mm_load_si128(static_cast<const __m128i*>(at));
}

// SSE2: vectors read at their alignment, four at a time once a block of four
// is aligned, so a block read past the terminator stays within 64 bytes.
template <typename Unit>
VX_READS_ALIGNED_BLOCKS measured_text measure_by_vectors(const Unit* text) {
  constexpr size_t vector_bytes = sizeof(__m128i);
  constexpr size_t block_bytes = vectors_per_block * vector_bytes;
  constexpr size_t per_vector = vector_bytes / sizeof(Unit);
  const __m128i zero = _mm_setzero_si128();
  const auto at = [text](size_t i) { return load_aligned(text + i); };
  const auto zeros_in = [zero](__m128i vector) {
    return sizeof(Unit) == 1 ? _mm_cmpeq_epi8(vector, zero) : _mm_cmpeq_epi16(vector, zero);
  };
  const auto aligned_to = [text](size_t i, size_t bytes) {
    return reinterpret_cast<uintptr_t>(text + i) % bytes == 0;
  };
  unsigned any = 0;
  size_t i = 0;
  for (; !aligned_to(i, vector_bytes); ++i) {
    if (text[i] == 0) return {i, any < ascii_limit};
    any |= text[i];
  }
  __m128i any_vector = zero;
  for (; !aligned_to(i, block_bytes) && _mm_movemask_epi8(zeros_in(at(i))) == 0; i += per_vector) {
    any_vector = _mm_or_si128(any_vector, at(i));
  }
  if (aligned_to(i, block_bytes)) {
    for (;; i += vectors_per_block * per_vector) {
      const __m128i v0 = at(i);
      const __m128i v1 = at(i + per_vector);
      const __m128i v2 = at(i + 2 * per_vector);
      const __m128i v3 = at(i + 3 * per_vector);
      const __m128i zeros = _mm_or_si128(_mm_or_si128(zeros_in(v0), zeros_in(v1)),
                                         _mm_or_si128(zeros_in(v2), zeros_in(v3)));
      if (_mm_movemask_epi8(zeros) != 0) break;
      any_vector = _mm_or_si128(any_vector, _mm_or_si128(_mm_or_si128(v0, v1), _mm_or_si128(v2, v3)));
    }
    for (; _mm_movemask_epi8(zeros_in(at(i))) == 0; i += per_vector) {
      any_vector = _mm_or_si128(any_vector, at(i));
    }
  }
  for (; text[i] != 0; ++i) any |= text[i];
  uint64_t halves[2];
  memcpy(halves, &any_vector, sizeof halves);
  return {i, any < ascii_limit && ((halves[0] | halves[1]) & non_ascii_bits<Unit>) == 0};
}
#endif

template <typename Unit>
measured_text measure(const Unit* text) {
  static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2, "bytes or UTF-16 units");
#if defined(__SSE2__)
  return measure_by_vectors(text);
#else
  return measure_by_words(text);
#endif
}

}  // namespace ascii_scan

#endif
