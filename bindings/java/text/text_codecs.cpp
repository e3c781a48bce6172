#include "text_codecs.h"

#include <stdio.h>
#include <stdlib.h>

#include "converter_shortcuts.h"
#include "local_code_page.h"
#include "modified_utf8.h"
#include "utf16_unit.h"

int local_to_utf8(const char* text, char** out) {
  return local_to_utf8(local_code_page_shortcuts_now(), text, out);
}

int local_to_utf8(const local_code_page_shortcuts& page, const char* text, char** out) {
  return local_to_utf8(page, text, measure_bytes(text), out);
}

int local_to_utf8(const local_code_page_shortcuts& page, const char* text,
                  const measured_bytes& measured, char** out) {
  const int direct = local_to_utf8_directly(page, measured, out);
  return direct != shortcut_not_taken ? direct : local_to_utf8_through_utf16(page, text, out);
}

int local_to_utf8_through_utf16(const local_code_page_shortcuts& page, const char* text,
                                char** out) {
  const int length = local_text_length(text);
  const int count = local_code_page_to_utf16(page, text, length, nullptr, 0);
  if (count == 0) return -1;
  // The conversion fills all but the terminator.
  utf16_unit* const units =
      static_cast<utf16_unit*>(malloc((static_cast<size_t>(count) + 1) * sizeof(utf16_unit)));
  if (units == nullptr) return -1;
  if (local_code_page_to_utf16(page, text, length, units, count) != count) {
    free(units);
    return -1;
  }
  units[count] = 0;
  *out = utf16_to_utf8(units);
  free(units);
  return 0;
}

int utf8_to_local(const char* text, char** out) {
  return utf8_to_local(local_code_page_shortcuts_now(), text, out);
}

int utf8_to_local(const local_code_page_shortcuts& page, const char* text, char** out) {
  return utf8_to_local(page, measure_bytes(text), out);
}

int utf8_to_local(const local_code_page_shortcuts& page, const measured_bytes& text, char** out) {
  const int direct = utf8_to_local_directly(page, text, out);
  if (direct != shortcut_not_taken) return direct;
  return utf8_to_local_through_utf16(page, reinterpret_cast<const char*>(text.bytes), out);
}

int utf8_to_local_through_utf16(const local_code_page_shortcuts& page, const char* text,
                                char** out) {
  utf16_unit* const units = utf8_to_utf16(text);
  if (units == nullptr) {
    fprintf(stderr, "Out of memory processing string from UTF8 to UNICODE16\n");
    return -1;
  }
  const int count = utf16_to_local_code_page(page, units, -1, nullptr, 0);
  if (count == 0) {
    fprintf(stderr, "Unicode translation error %ld\n", local_code_page_last_error());
    free(units);
    return -1;
  }
  // The count includes the terminator, which the conversion writes.
  if (local_buffer(static_cast<size_t>(count), out) == nullptr) {
    free(units);
    return -1;
  }
  if (utf16_to_local_code_page(page, units, -1, *out, count) != count) {
    fprintf(stderr, "Unicode translation error %ld\n", local_code_page_last_error());
    free(units);
    free(*out);
    *out = nullptr;
    return -1;
  }
  free(units);
  return 0;
}
