#ifndef VX_JAVA_UNICODE_COMPOSITION_H
#define VX_JAVA_UNICODE_COMPOSITION_H

// What the code page layer needs of Unicode's character data: canonical
// composition, and the best-fit base of a character a code page lacks.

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

}  // namespace code_page

#endif
