#ifndef VX_JAVA_CONVERTER_SHORTCUTS_H
#define VX_JAVA_CONVERTER_SHORTCUTS_H

// The converters' ways past UTF-16 and the layer's calls. Each is taken only
// where the code page's shortcuts promise exactly what the path through
// UTF-16 gives, byte for byte; the fuzz target holds them to it.

#include <stddef.h>

#include "ascii_scan.h"
#include "local_code_page.h"

// What a shortcut returns when it leaves the text to the path through
// UTF-16; otherwise it returns what its converter returns.
constexpr int shortcut_not_taken = 1;

// A zero-terminated text's bytes, its length and whether all of it is ASCII,
// found in one walk that every later step shares.
struct measured_bytes {
  const unsigned char* bytes;
  size_t length;
  bool ascii;
};

// Null reads as empty. Inline, as the natives measure every text.
inline measured_bytes measure_bytes(const char* text) {
  const unsigned char* const bytes =
      reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
  const ascii_scan::measured_text measured = ascii_scan::measure(bytes);
  return {bytes, measured.length, measured.ascii};
}

// Whether the text reads the same in modified UTF-8 and in the local code
// page, so that either converter would only copy it: ASCII in a code page
// that keeps it, or under UTF-8 text with no C0 80, no surrogate and nothing
// a decoder would replace.
// Inline, as the natives ask it of every text.
bool is_plain_utf8(const measured_bytes& text);
inline bool reads_the_same(const local_code_page_shortcuts& page, const measured_bytes& text) {
  if (text.ascii) return page.is_utf8 || page.keeps_ascii;
  return page.is_utf8 && is_plain_utf8(text);
}

// utf8_to_local's: text copied as it is, when it reads the same in the local
// code page, or converted by a single-byte table a unit at a time.
int utf8_to_local_directly(const local_code_page_shortcuts& page, const measured_bytes& text,
                           char** out);

// local_to_utf8's: text copied as it is, or decoded by a single-byte table
// without the layer's calls.
int local_to_utf8_directly(const local_code_page_shortcuts& page, const measured_bytes& text,
                           char** out);

#endif
