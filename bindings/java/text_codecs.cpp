#include "text_codecs.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ascii_scan.h"
#include "local_code_page.h"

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
inline size_t sequence_length(unsigned lead) {
  if (lead < one_byte_limit) return 1;
  return (lead & three_byte_lead_bits) == three_byte_lead_bits ? 3 : 2;
}

// True when the path through UTF-16 would give a copy of the text, which
// can then be made directly.
bool is_kept_ascii(const char* text, size_t length) {
  return ascii_scan::is_ascii(reinterpret_cast<const unsigned char*>(text), length) &&
         local_code_page_keeps_ascii();
}

}  // namespace

// The length is found first so that neither pass looks past the terminator;
// a lead byte that the terminator cuts short becomes one U+FFFD.
utf16_unit* utf8_to_utf16(const char* text) {
  static const char empty_text[] = "";
  const unsigned char* const bytes =
      reinterpret_cast<const unsigned char*>(text != nullptr ? text : empty_text);
  const size_t length = strlen(reinterpret_cast<const char*>(bytes));

  size_t count = 0;
  ascii_scan::runs<unsigned char> counting_words;
  for (size_t i = 0; i < length;) {
    const unsigned lead = bytes[i];
    if (lead < one_byte_limit) {
      const size_t run = counting_words.at(bytes, i, length);
      const size_t step = run > 0 ? run : 1;
      count += step;
      i += step;
      continue;
    }
    ++count;
    i += sequence_length(lead);
  }

  // A buffer size that would wrap around could not be allocated anyway.
  if (count >= SIZE_MAX / sizeof(utf16_unit)) return nullptr;
  utf16_unit* const units = static_cast<utf16_unit*>(malloc((count + 1) * sizeof(utf16_unit)));
  if (units == nullptr) return nullptr;

  utf16_unit* out = units;
  ascii_scan::runs<unsigned char> decoding_words;
  for (size_t i = 0; i < length;) {
    const unsigned lead = bytes[i];
    if (lead < one_byte_limit) {
      const size_t run = decoding_words.at(bytes, i, length);
      if (run == 0) {
        *out++ = static_cast<utf16_unit>(lead);
        ++i;
        continue;
      }
      for (size_t k = 0; k < run; ++k) out[k] = bytes[i + k];
      out += run;
      i += run;
      continue;
    }
    const size_t step = sequence_length(lead);
    if (step > length - i) {
      *out++ = replacement_character;
      break;
    }
    if (step == 3) {
      *out++ =
          static_cast<utf16_unit>(((lead & three_byte_lead_payload) << three_byte_lead_shift) |
                                  ((bytes[i + 1] & continuation_payload) << continuation_shift) |
                                  (bytes[i + 2] & continuation_payload));
    } else {
      *out++ = static_cast<utf16_unit>(((lead & two_byte_lead_payload) << continuation_shift) |
                                       (bytes[i + 1] & continuation_payload));
    }
    i += step;
  }
  *out = 0;
  return units;
}

char* utf16_to_utf8(const utf16_unit* text) {
  static const utf16_unit empty_text[] = {0};
  const utf16_unit* const units = text != nullptr ? text : empty_text;

  // The length first, four units a step without reading past the
  // terminator; then loops without an exit, which the compiler vectorises.
  size_t length = 0;
  while (units[length] != 0 && units[length + 1] != 0 && units[length + 2] != 0 &&
         units[length + 3] != 0) {
    length += 4;
  }
  while (units[length] != 0) ++length;
  // Up to three bytes a unit would not fit size_t: such a text and its
  // output could not both be in memory, so allocation is what fails.
  if (length > (SIZE_MAX - 1) / 3) return nullptr;
  unsigned all_bits = 0;
  for (size_t i = 0; i < length; ++i) all_bits |= units[i];
  size_t count = length;
  if (all_bits >= one_byte_limit) {
    for (size_t i = 0; i < length; ++i) {
      const unsigned unit = units[i];
      count += (unit >= one_byte_limit) + (unit >= two_byte_limit);
    }
  }

  unsigned char* const bytes = static_cast<unsigned char*>(malloc(count + 1));
  if (bytes == nullptr) return nullptr;

  unsigned char* out = bytes;
  if (count == length) {
    // All ASCII: a plain narrowing loop the compiler vectorises.
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(units[i]);
    out += length;
  } else {
    for (size_t i = 0; i < length; ++i) {
      const unsigned unit = units[i];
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
  }
  *out = 0;
  return reinterpret_cast<char*>(bytes);
}

int local_to_utf8(const char* text, char** out) {
  const int length = local_text_length(text);
  if (length > 0 && is_kept_ascii(text, static_cast<size_t>(length))) {
    // As utf16_to_utf8 would: a null output if this allocation fails.
    *out = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
    if (*out != nullptr) memcpy(*out, text, static_cast<size_t>(length) + 1);
    return 0;
  }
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
  const char* const java_text = text != nullptr ? text : "";
  const size_t length = strlen(java_text);
  if (is_kept_ascii(java_text, length)) {
    // Allocated as below, where the count includes the terminator.
    const size_t count = length + 1;
    *out = static_cast<char*>(calloc(count + 1, 1));
    if (*out == nullptr) {
      fprintf(stderr, "Out of memory processing string to local charset\n");
      return -1;
    }
    memcpy(*out, java_text, length);
    return 0;
  }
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
