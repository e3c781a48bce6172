#include "unicode_composition.h"

#include <stdint.h>

#include <algorithm>
#include <iterator>

#include "utf16_unit.h"

namespace code_page {

namespace {

struct canonical_composition {
  uint16_t first;
  uint16_t second;
  uint16_t composite;
};

struct best_fit_base {
  uint16_t character;
  uint16_t base;
};

#include "canonical_compositions.inc"

constexpr unsigned smallest_composing_second() {
  unsigned smallest = utf16::bmp_size;
  for (const canonical_composition& entry : canonical_compositions) {
    if (entry.second < smallest) smallest = entry.second;
  }
  return smallest;
}

// One bit for each value of a unit's low bits, set where some second of a
// composition has those bits: few are, so most units (kana, kanji) are
// refused without the search.
constexpr unsigned filter_bits = 12;
constexpr unsigned filter_size = 1u << filter_bits;
constexpr unsigned bits_per_filter_word = 32;

struct second_filter {
  uint32_t words[filter_size / bits_per_filter_word];
};

constexpr unsigned filter_index(unsigned unit) { return unit & (filter_size - 1); }

constexpr second_filter make_second_filter() {
  second_filter filter{};
  for (const canonical_composition& entry : canonical_compositions) {
    const unsigned index = filter_index(entry.second);
    filter.words[index / bits_per_filter_word] |= uint32_t{1} << (index % bits_per_filter_word);
  }
  return filter;
}

constexpr second_filter composing_seconds = make_second_filter();

bool may_compose_as_second(unsigned unit) {
  const unsigned index = filter_index(unit);
  return (composing_seconds.words[index / bits_per_filter_word] >> (index % bits_per_filter_word)) &
         1u;
}

}  // namespace

extern const unsigned composing_second_floor = smallest_composing_second();

bool composes_as_second(unsigned unit) {
  return std::any_of(std::begin(canonical_compositions), std::end(canonical_compositions),
                     [unit](const canonical_composition& entry) { return entry.second == unit; });
}

unsigned compose(unsigned first, unsigned second) {
  if (!may_compose_as_second(second)) return 0;
  const canonical_composition* const end = std::end(canonical_compositions);
  const canonical_composition* const found =
      std::lower_bound(std::begin(canonical_compositions), end,
                       canonical_composition{uint16_t(first), uint16_t(second), 0},
                       [](const canonical_composition& a, const canonical_composition& b) {
                         return a.first < b.first || (a.first == b.first && a.second < b.second);
                       });
  return found != end && found->first == first && found->second == second ? found->composite : 0;
}

unsigned best_fit(unsigned character) {
  const best_fit_base* const end = std::end(best_fit_bases);
  const best_fit_base* const found = std::lower_bound(
      std::begin(best_fit_bases), end, character,
      [](const best_fit_base& entry, unsigned key) { return entry.character < key; });
  return found != end && found->character == character ? found->base : 0;
}

}  // namespace code_page
