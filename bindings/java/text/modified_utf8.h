#ifndef VX_JAVA_MODIFIED_UTF8_H
#define VX_JAVA_MODIFIED_UTF8_H

// JNI's modified UTF-8 and UTF-16, each way, and the buffer a conversion
// hands its local text out in: what every converter above builds its output
// from. Every buffer handed out comes from malloc and is the caller's to free.

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

#include "utf16_unit.h"

// Returns a new zero-terminated buffer, or null when out of memory. Null
// text reads as empty. The decoder stops at the terminator: a lead byte whose
// sequence it cuts short gives U+FFFD, and C0 80 gives a zero unit.
utf16_unit* utf8_to_utf16(const char* text);
// Each unit on its own, so surrogates stay two three-byte sequences.
char* utf16_to_utf8(const utf16_unit* text);

// Allocates the buffer utf8_to_local hands out for count bytes of local text
// with their terminator, plus one zero byte; the text fills the rest. The
// buffer is stored in *out; null after the message when out of memory.
// Inline, as every converted command takes one.
inline char* local_buffer(size_t count, char** out) {
  char* const buffer = static_cast<char*>(malloc(count + 1));
  *out = buffer;
  if (buffer == nullptr) {
    fprintf(stderr, "Out of memory processing string to local charset\n");
    return nullptr;
  }
  buffer[count - 1] = 0;
  buffer[count] = 0;
  return buffer;
}

#endif
