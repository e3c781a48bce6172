#include "converter_shortcuts.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ascii_scan.h"
#include "modified_utf8.h"
#include "plain_bmp_utf8.h"
#include "single_byte_utf8.h"
#include "utf16_unit.h"
#include "utf8_bytes.h"

namespace {

using namespace utf8;
using ascii_scan::ascii_limit;

// What the path through UTF-16 reports for a result longer than the layer's
// counts hold, for the paths that do not reach the layer: -1, *out untouched.
int refuse_as_too_long() {
  fprintf(stderr, "Unicode translation error %ld\n", static_cast<long>(error_arithmetic_overflow));
  return -1;
}

// Java text of ASCII and two-byte sequences whose units a single-byte table
// converts alone, through that table; shortcut_not_taken for any other text.
int utf8_by_single_byte_table(const local_code_page_shortcuts& page, const unsigned char* bytes,
                              size_t length, char** out) {
  // Leads whose every unit lies below the limit; the first lead that could
  // reach it is left to the path through UTF-16.
  const unsigned limit = page.single_byte_direct_limit;
  const unsigned lead_end =
      limit >= two_byte_limit ? three_byte_lead_bits
                              : two_byte_lead_bits + (limit >> continuation_shift);
  const long units = plain_bmp_utf8::count_two_byte_units(bytes, length, lead_end);
  if (units < 0) return shortcut_not_taken;
  if (!local_code_page_holds(static_cast<size_t>(units))) return refuse_as_too_long();
  char* const local = local_buffer(static_cast<size_t>(units) + 1, out);
  if (local == nullptr) return -1;
  unsigned char* next = reinterpret_cast<unsigned char*>(local);
  // Held here: read through page, it would be read again after every store.
  const unsigned char* const table = page.single_byte_from_utf16;
  for (size_t i = 0; i < length;) {
    unsigned unit = bytes[i++];
    if (unit >= ascii_limit) {
      unit = ((unit & two_byte_lead_payload) << continuation_shift) |
             (bytes[i++] & continuation_payload);
    }
    *next++ = table[unit];
  }
  *next = 0;
  return 0;
}

// A single-byte code page's text straight into modified UTF-8, each byte
// as the layer converts it, to one unit by the table.
int local_by_single_byte_table(const local_code_page_shortcuts& page, const unsigned char* bytes,
                               size_t length, char** out) {
  const size_t count = single_byte_utf8::encoded_length(
      page.single_byte_to_utf16, page.single_byte_to_modified_utf8, bytes, length);
  unsigned char* const utf8 = static_cast<unsigned char*>(malloc(count + 1));
  // Null when out of memory, as the encoder's output would be.
  *out = reinterpret_cast<char*>(utf8);
  if (utf8 == nullptr) return 0;
  single_byte_utf8::encode(page.single_byte_to_utf16, page.single_byte_to_modified_utf8, bytes,
                           length, utf8);
  utf8[count] = 0;
  return 0;
}

}  // namespace

bool is_plain_utf8(const measured_bytes& text) {
  return plain_bmp_utf8::is_plain(text.bytes, text.length);
}

int utf8_to_local_directly(const local_code_page_shortcuts& page, const measured_bytes& text,
                           char** out) {
  if (reads_the_same(page, text)) {
    if (!local_code_page_holds(text.length)) return refuse_as_too_long();
    char* const local = local_buffer(text.length + 1, out);
    if (local == nullptr) return -1;
    memcpy(local, text.bytes, text.length);
    return 0;
  }
  if (page.single_byte_from_utf16 == nullptr) return shortcut_not_taken;
  return utf8_by_single_byte_table(page, text.bytes, text.length, out);
}

// Empty text, and text past an int's range, are left to the layer, which
// refuses both.
int local_to_utf8_directly(const local_code_page_shortcuts& page, const measured_bytes& text,
                           char** out) {
  if (text.length == 0 || text.length > static_cast<size_t>(INT_MAX)) return shortcut_not_taken;
  if (reads_the_same(page, text)) {
    // Null when out of memory, as the encoder's output would be.
    *out = static_cast<char*>(malloc(text.length + 1));
    if (*out != nullptr) memcpy(*out, text.bytes, text.length + 1);
    return 0;
  }
  if (page.single_byte_to_utf16 == nullptr) return shortcut_not_taken;
  return local_by_single_byte_table(page, text.bytes, text.length, out);
}
