#ifndef VX_JAVA_CONVERTER_SHORTCUTS_H
#define VX_JAVA_CONVERTER_SHORTCUTS_H

// The converters' ways past UTF-16 and the layer's calls. Each is taken only
// where the code page's shortcuts promise exactly what the path through
// UTF-16 gives, byte for byte; the fuzz target holds them to it.

#include <stddef.h>

#include "local_code_page.h"

// What a shortcut returns when it leaves the text to the path through
// UTF-16; otherwise it returns what its converter returns.
constexpr int shortcut_not_taken = 1;

// utf8_to_local's: text copied as it is, when it reads the same in the local
// code page, or converted by a single-byte table a unit at a time.
int utf8_to_local_directly(const local_code_page_shortcuts& page, const char* text, char** out);

// local_to_utf8's: text copied as it is, or decoded by a single-byte table
// without the layer's calls.
int local_to_utf8_directly(const local_code_page_shortcuts& page, const char* text, char** out);

// Allocates the buffer utf8_to_local hands out for count bytes of local text
// with their terminator, plus one zero byte; the text fills the rest. The
// buffer is stored in *out; null after the message when out of memory.
char* local_buffer(size_t count, char** out);

#endif
