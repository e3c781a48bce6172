#ifndef VX_JAVA_TEXT_CODECS_H
#define VX_JAVA_TEXT_CODECS_H

// Text between JNI's modified UTF-8, UTF-16 and the process's local code
// page. Nothing here knows JNI. Every buffer handed out comes from malloc and
// is the caller's to free.

#include "local_code_page.h"
#include "utf16_unit.h"

// Returns a new zero-terminated buffer, or null when out of memory. Null
// text reads as empty. The decoder stops at the terminator: a lead byte whose
// sequence it cuts short gives U+FFFD, and C0 80 gives a zero unit.
utf16_unit* utf8_to_utf16(const char* text);
// Each unit on its own, so surrogates stay two three-byte sequences.
char* utf16_to_utf8(const utf16_unit* text);

// 0 with *out set (null only when the encoder ran out of memory), or -1 with
// *out untouched. Empty or null text fails.
int local_to_utf8(const char* text, char** out);

// 0 with *out set, or -1 after writing one message to stderr (*out is then
// untouched, or null when the failure came after its allocation).
int utf8_to_local(const char* text, char** out);

// The same two under shortcuts the caller looked up, so that a call that
// converts both ways looks the code page up once.
int local_to_utf8(const local_code_page_shortcuts& page, const char* text, char** out);
int utf8_to_local(const local_code_page_shortcuts& page, const char* text, char** out);

// The same two by way of UTF-16 and the layer's calls alone, which is what
// they are defined as: their shortcuts (converter_shortcuts.h) must give
// exactly this.
int local_to_utf8_through_utf16(const local_code_page_shortcuts& page, const char* text,
                                char** out);
int utf8_to_local_through_utf16(const local_code_page_shortcuts& page, const char* text,
                                char** out);

#endif
