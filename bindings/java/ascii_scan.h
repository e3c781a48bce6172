#ifndef VX_JAVA_ASCII_SCAN_H
#define VX_JAVA_ASCII_SCAN_H

// Finds runs of ASCII a 64-bit word at a time, in bytes or UTF-16 units.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace ascii_scan {

constexpr uint64_t non_ascii_bits_of_each_byte = 0x8080808080808080u;
constexpr uint64_t non_ascii_bits_of_each_unit = 0xFF80FF80FF80FF80u;
constexpr unsigned ascii_limit = 0x80;
constexpr size_t words_per_block = 4;

template <typename Unit>
constexpr size_t per_word = sizeof(uint64_t) / sizeof(Unit);

// How many of the first length values lie in leading whole words of ASCII;
// the few values after the last whole word are the caller's.
template <typename Unit>
size_t whole_words(const Unit* text, size_t length) {
  static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2, "bytes or UTF-16 units");
  constexpr uint64_t non_ascii =
      sizeof(Unit) == 1 ? non_ascii_bits_of_each_byte : non_ascii_bits_of_each_unit;
  constexpr size_t per_block = words_per_block * per_word<Unit>;
  size_t i = 0;
  // A block of words is tested at once, with no exit inside it.
  for (; i + per_block <= length; i += per_block) {
    uint64_t any = 0;
    for (size_t k = 0; k < per_block; k += per_word<Unit>) {
      uint64_t word;
      memcpy(&word, text + i + k, sizeof word);
      any |= word;
    }
    if ((any & non_ascii) != 0) break;
  }
  for (uint64_t word; i + per_word<Unit> <= length; i += per_word<Unit>) {
    memcpy(&word, text + i, sizeof word);
    if ((word & non_ascii) != 0) break;
  }
  return i;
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
    const size_t run = whole_words(text + i, length - i);
    next_try_ = i + run + per_word<Unit>;
    return run;
  }

 private:
  size_t next_try_ = 0;
};

}  // namespace ascii_scan

#endif
