#include "text_codecs.h"

#include <stdio.h>
#include <stdlib.h>

#include "local_code_page.h"

static_assert(sizeof(utf16_unit) == 2, "UTF-16 units are 16 bits on every platform");

namespace {

constexpr unsigned one_byte_limit = 0x80;
constexpr unsigned two_byte_limit = 0x800;
constexpr unsigned three_byte_lead_bits = 0xE0;
constexpr unsigned two_byte_lead_bits = 0xC0;
constexpr unsigned three_byte_lead_payload = 0x0F;
constexpr unsigned two_byte_lead_payload = 0x3F;
constexpr unsigned continuation_bits = 0x80;
constexpr unsigned continuation_payload = 0x3F;
constexpr unsigned continuation_shift = 6;
constexpr unsigned three_byte_lead_shift = 12;
// What a lead byte whose sequence the terminator cuts short decodes to.
constexpr utf16_unit replacement_character = 0xFFFD;

// The bytes a lead byte claims, by the decoder's stepping rule.
inline unsigned sequence_length(unsigned lead) {
  if (lead < one_byte_limit) return 1;
  return (lead & three_byte_lead_bits) == three_byte_lead_bits ? 3 : 2;
}

// True when a zero byte ends the text inside the sequence starting at bytes.
inline bool cut_short(const unsigned char* bytes, unsigned length) {
  return bytes[1] == 0 || (length == 3 && bytes[2] == 0);
}

}  // namespace

utf16_unit* utf8_to_utf16(const char* text) {
  static const char empty_text[] = "";
  const unsigned char* const start =
      reinterpret_cast<const unsigned char*>(text != nullptr ? text : empty_text);

  size_t count = 0;
  for (const unsigned char* p = start; *p != 0; ++count) {
    const unsigned length = sequence_length(*p);
    if (length > 1 && cut_short(p, length)) {
      ++count;
      break;
    }
    p += length;
  }

  utf16_unit* const units = static_cast<utf16_unit*>(malloc((count + 1) * sizeof(utf16_unit)));
  if (units == nullptr) return nullptr;

  utf16_unit* out = units;
  for (const unsigned char* p = start; *p != 0;) {
    const unsigned lead = *p;
    if (lead < one_byte_limit) {
      *out++ = static_cast<utf16_unit>(lead);
      ++p;
      continue;
    }
    const unsigned length = sequence_length(lead);
    if (cut_short(p, length)) {
      *out++ = replacement_character;
      break;
    }
    if (length == 3) {
      *out++ = static_cast<utf16_unit>(((lead & three_byte_lead_payload) << three_byte_lead_shift) |
                                       ((p[1] & continuation_payload) << continuation_shift) |
                                       (p[2] & continuation_payload));
    } else {
      *out++ = static_cast<utf16_unit>(((lead & two_byte_lead_payload) << continuation_shift) |
                                       (p[1] & continuation_payload));
    }
    p += length;
  }
  *out = 0;
  return units;
}

char* utf16_to_utf8(const utf16_unit* text) {
  static const utf16_unit empty_text[] = {0};
  const utf16_unit* const start = text != nullptr ? text : empty_text;

  size_t count = 0;
  for (const utf16_unit* p = start; *p != 0; ++p) {
    const unsigned unit = *p;
    count += unit < one_byte_limit ? 1 : unit < two_byte_limit ? 2 : 3;
  }

  unsigned char* const bytes = static_cast<unsigned char*>(malloc(count + 1));
  if (bytes == nullptr) return nullptr;

  unsigned char* out = bytes;
  for (const utf16_unit* p = start; *p != 0; ++p) {
    const unsigned unit = *p;
    if (unit < one_byte_limit) {
      *out++ = static_cast<unsigned char>(unit);
    } else if (unit < two_byte_limit) {
      *out++ = static_cast<unsigned char>(two_byte_lead_bits | (unit >> continuation_shift));
      *out++ = static_cast<unsigned char>(continuation_bits | (unit & continuation_payload));
    } else {
      *out++ = static_cast<unsigned char>(three_byte_lead_bits | (unit >> three_byte_lead_shift));
      *out++ = static_cast<unsigned char>(continuation_bits |
                                          ((unit >> continuation_shift) & continuation_payload));
      *out++ = static_cast<unsigned char>(continuation_bits | (unit & continuation_payload));
    }
  }
  *out = 0;
  return reinterpret_cast<char*>(bytes);
}

int local_to_utf8(const char* text, char** out) {
  const int length = local_text_length(text);
  const int count = local_code_page_to_utf16(text, length, nullptr, 0);
  if (count == 0) return -1;

  utf16_unit* const units =
      static_cast<utf16_unit*>(calloc(static_cast<size_t>(count) + 1, sizeof(utf16_unit)));
  if (units == nullptr) return -1;
  if (local_code_page_to_utf16(text, length, units, count) != count) {
    free(units);
    return -1;
  }
  *out = utf16_to_utf8(units);
  free(units);
  return 0;
}

int utf8_to_local(const char* text, char** out) {
  utf16_unit* const units = utf8_to_utf16(text);
  if (units == nullptr) {
    fprintf(stderr, "Out of memory processing string from UTF8 to UNICODE16\n");
    return -1;
  }

  const int count = utf16_to_local_code_page(units, -1, nullptr, 0);
  if (count == 0) {
    fprintf(stderr, "Unicode translation error %ld\n", local_code_page_last_error());
    free(units);
    return -1;
  }

  *out = static_cast<char*>(calloc(static_cast<size_t>(count) + 1, 1));
  if (*out == nullptr) {
    fprintf(stderr, "Out of memory processing string to local charset\n");
    free(units);
    return -1;
  }
  if (utf16_to_local_code_page(units, -1, *out, count) != count) {
    fprintf(stderr, "Unicode translation error %ld\n", local_code_page_last_error());
    free(units);
    free(*out);
    *out = nullptr;
    return -1;
  }
  free(units);
  return 0;
}
