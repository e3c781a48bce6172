#ifndef VX_JAVA_UNICODE_COMPOSITION_H
#define VX_JAVA_UNICODE_COMPOSITION_H

// What the code page layer needs of Unicode's character data: canonical
// composition, and the best-fit base of a character a code page lacks; and
// the two rules every kind of code set applies with them.

#include "utf16_unit.h"

namespace code_page {

// Below this no unit composes with the character before it.
extern const unsigned composing_second_floor;

// Whether unit is the second of any canonical composition; a search of the
// whole table, for what is worked out once and kept.
bool composes_as_second(unsigned unit);

// The canonical composite of first followed by second, or 0.
unsigned compose(unsigned first, unsigned second);

// What stands in for character when a code page lacks it, or 0.
unsigned best_fit(unsigned character);

// The last stand-in for a character a code set lacks: in the code set's own
// byte for it, or as this byte where the code set has none.
constexpr unsigned char default_character = '?';

// The answers of a code set asked whether it holds a character.
enum class holding { held, lacked, unknown };

// Composes character with the marks that follow it from text[next] on, for
// as long as the code set holds each composite, and returns the index past
// the last mark taken; -1 when holds() answers unknown. compose_pair is
// compose(), or one that refuses sooner by what the caller already knows.
template <typename Holds, typename ComposePair>
int compose_while_held(unsigned& character, const utf16_unit* text, int next, int length,
                       Holds holds, ComposePair compose_pair) {
  while (next < length && text[next] >= composing_second_floor) {
    const unsigned composite = compose_pair(character, text[next]);
    if (composite == 0) break;
    const holding answer = holds(composite);
    if (answer == holding::unknown) return -1;
    if (answer == holding::lacked) break;
    character = composite;
    ++next;
  }
  return next;
}

template <typename Holds>
int compose_while_held(unsigned& character, const utf16_unit* text, int next, int length,
                       Holds holds) {
  return compose_while_held(character, text, next, length, holds, compose);
}

// Offers what stands in for a character the code set lacks, in turn: its
// best fit, that one's best fit and so on, then '?', until take() accepts
// one. False when none was accepted: the code set lacks '?' too, and the
// caller writes the byte '?' as it is.
template <typename Take>
bool offer_substitutes(unsigned character, Take take) {
  for (unsigned base = best_fit(character); base != 0; base = best_fit(base)) {
    if (take(base)) return true;
  }
  return take(default_character);
}

}  // namespace code_page

#endif
