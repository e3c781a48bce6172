// The Win32 code page calls for POSIX systems: the code set of the locale's
// LC_CTYPE stands for the ANSI code page, and each call is routed to the
// conversions for that kind of code set.

#include <langinfo.h>
#include <limits.h>
#include <string.h>

#include "local_code_page_posix.h"

namespace code_page {

namespace {

thread_local long last_error = 0;

template <typename Sink>
int decode(const unsigned char* text, int length, Sink& sink) {
  const char* name = nl_langinfo(CODESET);
  if (is_utf8_name(name)) return decode_utf8(text, length, sink);
  const code_set* entry = lookup_code_set(name);
  if (entry == nullptr) return decode_with_iconv(name, text, length, sink);
  switch (entry->kind) {
    case code_set_kind::single_byte:
      return decode_single_byte(*entry, text, length, sink);
    case code_set_kind::multi_byte:
      if (entry->ascii_compatible && ascii_scan::is_ascii(text, static_cast<size_t>(length))) return copy_ascii(text, length, sink);
      return decode_with_iconv(name, text, length, sink);
    case code_set_kind::unconvertible:
      break;
  }
  return fail(error_no_unicode_translation);
}

template <typename Sink>
int encode(const utf16_unit* text, int length, Sink& sink) {
  const char* name = nl_langinfo(CODESET);
  if (is_utf8_name(name)) return encode_utf8(text, length, sink);
  const code_set* entry = lookup_code_set(name);
  if (entry == nullptr) return encode_with_iconv(name, text, length, sink);
  switch (entry->kind) {
    case code_set_kind::single_byte:
      return encode_single_byte(*entry, text, length, sink);
    case code_set_kind::multi_byte:
      if (entry->ascii_compatible && ascii_scan::is_ascii(text, static_cast<size_t>(length))) return copy_ascii(text, length, sink);
      return encode_with_iconv(name, text, length, sink);
    case code_set_kind::unconvertible:
      break;
  }
  return fail(error_no_unicode_translation);
}

// Four units a step, each read only once the one before it was not the
// terminator, so nothing past it is touched.
size_t utf16_length(const utf16_unit* text) {
  size_t length = 0;
  while (text[length] != 0 && text[length + 1] != 0 && text[length + 2] != 0 &&
         text[length + 3] != 0) {
    length += 4;
  }
  while (text[length] != 0) ++length;
  return length;
}

// Whether a length counted up to the terminator, which length -1 then
// includes, fits the calls' int lengths.
bool fits_with_terminator(size_t length) { return length < static_cast<size_t>(INT_MAX); }

template <typename Unit>
bool valid_arguments(const void* text, int length, Unit* out, int capacity) {
  return text != nullptr && length != 0 && length >= -1 && capacity >= 0 &&
         (capacity == 0 || out != nullptr);
}

}  // namespace

int fail(long error) {
  last_error = error;
  return 0;
}

}  // namespace code_page

using namespace code_page;

int local_code_page_to_utf16(const char* text, int length, utf16_unit* out, int capacity) {
  if (!valid_arguments(text, length, out, capacity)) return fail(error_invalid_parameter);
  if (length == -1) {
    const size_t counted_length = strlen(text);
    if (!fits_with_terminator(counted_length)) return fail(error_arithmetic_overflow);
    length = static_cast<int>(counted_length) + 1;
  }
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  if (capacity == 0) {
    counting_sink<utf16_unit> sink;
    return counted(decode(bytes, length, sink), sink);
  }
  writing_sink<utf16_unit> sink(out, capacity);
  return decode(bytes, length, sink);
}

int utf16_to_local_code_page(const utf16_unit* text, int length, char* out, int capacity) {
  if (!valid_arguments(text, length, out, capacity)) return fail(error_invalid_parameter);
  if (length == -1) {
    const size_t counted_length = utf16_length(text);
    if (!fits_with_terminator(counted_length)) return fail(error_arithmetic_overflow);
    length = static_cast<int>(counted_length) + 1;
  }
  if (capacity == 0) {
    counting_sink<char> sink;
    return counted(encode(text, length, sink), sink);
  }
  writing_sink<char> sink(out, capacity);
  return encode(text, length, sink);
}

bool local_code_page_keeps_ascii() {
  const char* name = nl_langinfo(CODESET);
  if (is_utf8_name(name)) return true;
  const code_set* entry = lookup_code_set(name);
  return entry != nullptr && entry->ascii_compatible;
}

int local_text_length(const char* text) {
  if (text == nullptr) return 0;
  const size_t length = strlen(text);
  return length <= static_cast<size_t>(INT_MAX) ? static_cast<int>(length) : -1;
}

long local_code_page_last_error() { return last_error; }
