#include "unicode_composition.h"

#include <stdint.h>

#include <algorithm>
#include <iterator>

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

constexpr unsigned bmp_size = 0x10000;

constexpr unsigned smallest_composing_second() {
  unsigned smallest = bmp_size;
  for (const canonical_composition& entry : canonical_compositions) {
    if (entry.second < smallest) smallest = entry.second;
  }
  return smallest;
}

}  // namespace

extern const unsigned composing_second_floor = smallest_composing_second();

unsigned compose(unsigned first, unsigned second) {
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
