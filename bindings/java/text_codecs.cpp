#include "text_codecs.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ascii_scan.h"
#include "local_code_page.h"
#include "plain_bmp_utf8.h"
#include "utf16_unit.h"
#include "utf8_bytes.h"

namespace {

using namespace utf8;
using ascii_scan::ascii_limit;
// What a lead byte whose sequence the terminator cuts short decodes to.
using utf16::replacement_character;
// By the decoder's stepping rule every byte from 80 up that is no
// three-byte lead takes two bytes, and all six of its low bits count.
constexpr unsigned stepped_two_byte_payload = 0x3F;

// The bytes a lead byte claims, by the decoder's stepping rule.
inline size_t sequence_length(unsigned lead) {
  if (lead < ascii_limit) return 1;
  return (lead & three_byte_lead_bits) == three_byte_lead_bits ? 3 : 2;
}

// The length of a terminated text and whether it is all ASCII. With SSE2
// one pass of blocks finds both; elsewhere the C library's strlen, tuned for
// the CPU, beats 64-bit words on a 32-bit target, and the ASCII test stops
// at the first other byte.
ascii_scan::measured_text measure_text(const unsigned char* bytes) {
#if defined(__SSE2__)
  return ascii_scan::measure(bytes);
#else
  const size_t length = strlen(reinterpret_cast<const char*>(bytes));
  return {length, ascii_scan::is_ascii(bytes, length)};
#endif
}

// Whether text, measured in the same pass that found its length, reads the
// same in modified UTF-8 and in the local code page.
bool copies_as_it_is(const local_code_page_shortcuts& page, const unsigned char* bytes,
                     const ascii_scan::measured_text& text) {
  if (text.ascii) return page.is_utf8 || page.keeps_ascii;
  return page.is_utf8 && plain_bmp_utf8::is_plain(bytes, text.length);
}

// The buffer utf8_to_local allocates for count bytes of local text, its
// terminator included: calloc(count + 1, 1), of which only the last two
// bytes need clearing, the text filling the rest. Stored in *out; null
// after the message when out of memory.
char* local_buffer(size_t count, char** out) {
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

// What the path through UTF-16 reports for a result longer than the layer's
// counts hold, for the paths that do not reach the layer: -1, *out untouched.
int refuse_as_too_long() {
  fprintf(stderr, "Unicode translation error %ld\n", static_cast<long>(error_arithmetic_overflow));
  return -1;
}

// utf8_to_local without UTF-16 where the shortcuts allow: 1 with *out set,
// -1 after the message, 0 to take the path through UTF-16.
int utf8_to_local_directly(const local_code_page_shortcuts& page, const unsigned char* bytes,
                           const ascii_scan::measured_text& text, char** out) {
  const size_t length = text.length;
  if (copies_as_it_is(page, bytes, text)) {
    if (!local_code_page_holds(length)) return refuse_as_too_long();
    char* const local = local_buffer(length + 1, out);
    if (local == nullptr) return -1;
    memcpy(local, bytes, length);
    return 1;
  }
  if (page.single_byte_from_utf16 == nullptr) return 0;
  // Leads whose every unit lies below the limit; the first lead that could
  // reach it is left to the path through UTF-16.
  const unsigned limit = page.single_byte_direct_limit;
  const unsigned lead_end =
      limit >= two_byte_limit ? three_byte_lead_bits
                              : two_byte_lead_bits + (limit >> continuation_shift);
  const long units = plain_bmp_utf8::count_two_byte_units(bytes, length, lead_end);
  if (units < 0) return 0;
  if (!local_code_page_holds(static_cast<size_t>(units))) return refuse_as_too_long();
  char* const local = local_buffer(static_cast<size_t>(units) + 1, out);
  if (local == nullptr) return -1;
  unsigned char* next = reinterpret_cast<unsigned char*>(local);
  for (size_t i = 0; i < length;) {
    unsigned unit = bytes[i++];
    if (unit >= ascii_limit) {
      unit = ((unit & two_byte_lead_payload) << continuation_shift) |
             (bytes[i++] & continuation_payload);
    }
    *next++ = page.single_byte_from_utf16[unit];
  }
  *next = 0;
  return 1;
}

// local_to_utf8 without the layer's calls where the shortcuts allow: true
// with *out set (null when out of memory, as the encoder's output would be),
// false to take the path through UTF-16.
bool local_to_utf8_directly(const local_code_page_shortcuts& page, const unsigned char* bytes,
                            const ascii_scan::measured_text& text, char** out) {
  if (copies_as_it_is(page, bytes, text)) {
    *out = static_cast<char*>(malloc(text.length + 1));
    if (*out != nullptr) memcpy(*out, bytes, text.length + 1);
    return true;
  }
  return false;
}

// A single-byte code page's text in UTF-16, by its table: one unit a byte,
// as the layer converts it; null when out of memory.
utf16_unit* single_byte_to_utf16(const utf16_unit* table, const unsigned char* bytes,
                                 size_t length) {
  utf16_unit* const units = static_cast<utf16_unit*>(malloc((length + 1) * sizeof(utf16_unit)));
  if (units == nullptr) return nullptr;
  for (size_t i = 0; i < length; ++i) units[i] = table[bytes[i]];
  units[length] = 0;
  return units;
}

}  // namespace

// The length is found first so that neither pass looks past the terminator;
// a lead byte that the terminator cuts short becomes one U+FFFD.
utf16_unit* utf8_to_utf16(const char* text) {
  static const char empty_text[] = "";
  const unsigned char* const bytes =
      reinterpret_cast<const unsigned char*>(text != nullptr ? text : empty_text);
  const ascii_scan::measured_text measured = ascii_scan::measure(bytes);
  const size_t length = measured.length;

  size_t count = length;  // one unit a byte, when all is ASCII
  if (!measured.ascii) {
    count = 0;
    ascii_scan::runs<unsigned char> counting_words;
    for (size_t i = 0; i < length;) {
      const unsigned lead = bytes[i];
      if (lead < ascii_limit) {
        const size_t run = counting_words.at(bytes, i, length);
        const size_t step = run > 0 ? run : 1;
        count += step;
        i += step;
        continue;
      }
      ++count;
      i += sequence_length(lead);
    }
  }

  // A buffer size that would wrap around could not be allocated anyway.
  if (count >= SIZE_MAX / sizeof(utf16_unit)) return nullptr;
  utf16_unit* const units = static_cast<utf16_unit*>(malloc((count + 1) * sizeof(utf16_unit)));
  if (units == nullptr) return nullptr;

  utf16_unit* out = units;
  ascii_scan::runs<unsigned char> decoding_words;
  for (size_t i = 0; i < length;) {
    const unsigned lead = bytes[i];
    if (lead < ascii_limit) {
      const size_t run = decoding_words.copy_at(bytes, i, length, out);
      if (run == 0) {
        *out++ = static_cast<utf16_unit>(lead);
        ++i;
        continue;
      }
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
      *out++ = static_cast<utf16_unit>(((lead & stepped_two_byte_payload) << continuation_shift) |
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

  // Length and ASCII test in one pass; the count needs a second only for
  // other text, in a loop without an exit, which the compiler vectorises.
  const ascii_scan::measured_text measured = ascii_scan::measure(units);
  const size_t length = measured.length;
  // Up to three bytes a unit would not fit size_t: such a text and its
  // output could not both be in memory, so allocation is what fails.
  if (length > (SIZE_MAX - 1) / 3) return nullptr;
  size_t count = length;
  if (!measured.ascii) {
    for (size_t i = 0; i < length; ++i) {
      const unsigned unit = units[i];
      count += (unit >= ascii_limit) + (unit >= two_byte_limit);
    }
  }

  unsigned char* const bytes = static_cast<unsigned char*>(malloc(count + 1));
  if (bytes == nullptr) return nullptr;

  unsigned char* out = bytes;
  if (measured.ascii) {
    // A plain narrowing loop the compiler vectorises.
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(units[i]);
    out += length;
  } else {
    for (size_t i = 0; i < length; ++i) {
      const unsigned unit = units[i];
      if (unit < ascii_limit) {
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
  return local_to_utf8(local_code_page_shortcuts_now(), text, out);
}

int local_to_utf8(const local_code_page_shortcuts& page, const char* text, char** out) {
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text);
  // The length local_text_length gives, from the pass that also tests for
  // ASCII; past an int's range the layer's own count decides.
  int length = 0;
  if (bytes != nullptr) {
    const ascii_scan::measured_text measured = measure_text(bytes);
    if (measured.length > static_cast<size_t>(INT_MAX)) {
      length = local_text_length(text);
    } else {
      length = static_cast<int>(measured.length);
      if (length > 0 && local_to_utf8_directly(page, bytes, measured, out)) return 0;
    }
  }
  utf16_unit* units = nullptr;
  if (length > 0) {
    // The same buffer as below, where the count is one unit a byte.
    if (page.single_byte_to_utf16 != nullptr) {
      units = single_byte_to_utf16(page.single_byte_to_utf16, bytes, static_cast<size_t>(length));
      if (units == nullptr) return -1;
    }
  }
  if (units == nullptr) {
    const int count = local_code_page_to_utf16(page, text, length, nullptr, 0);
    if (count == 0) return -1;
    // calloc's zeroed buffer, of which the conversion fills all but the terminator.
    units = static_cast<utf16_unit*>(malloc((static_cast<size_t>(count) + 1) * sizeof(utf16_unit)));
    if (units == nullptr) return -1;
    if (local_code_page_to_utf16(page, text, length, units, count) != count) {
      free(units);
      return -1;
    }
    units[count] = 0;
  }
  *out = utf16_to_utf8(units);
  free(units);
  return 0;
}

int utf8_to_local(const char* text, char** out) {
  return utf8_to_local(local_code_page_shortcuts_now(), text, out);
}

int utf8_to_local(const local_code_page_shortcuts& page, const char* text, char** out) {
  const unsigned char* const java_text =
      reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
  const int direct = utf8_to_local_directly(page, java_text, measure_text(java_text), out);
  if (direct != 0) return direct > 0 ? 0 : -1;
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

  // calloc(count + 1, 1): the conversion fills all but the last byte.
  *out = static_cast<char*>(malloc(static_cast<size_t>(count) + 1));
  if (*out == nullptr) {
    fprintf(stderr, "Out of memory processing string to local charset\n");
    free(units);
    return -1;
  }
  (*out)[count] = 0;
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
