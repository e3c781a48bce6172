#ifndef VX_JAVA_UTF16_UNIT_H
#define VX_JAVA_UTF16_UNIT_H

// One UTF-16 code unit in the platform's wide-character type, so that the
// Win32 calls take our buffers as they are.
#ifdef _WIN32
typedef wchar_t utf16_unit;
#else
typedef char16_t utf16_unit;  // wchar_t is 32-bit here
#endif

static_assert(sizeof(utf16_unit) == 2, "UTF-16 units are 16 bits on every platform");

#endif
