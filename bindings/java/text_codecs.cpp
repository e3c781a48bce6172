#include "text_codecs.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ascii_scan.h"
#include "local_code_page.h"
#include "plain_bmp_utf8.h"

namespace {

constexpr unsigned one_byte_limit = 0x80;
constexpr unsigned two_byte_limit = 0x800;
constexpr unsigned three_byte_lead_bits = 0xE0;
constexpr unsigned two_byte_lead_bits = 0xC0;
constexpr unsigned three_byte_lead_payload = 0x0F;
constexpr unsigned two_byte_lead_payload = 0x3F;
constexpr unsigned continuation_bits = 0x80;
constexpr unsigned continuation_mask = 0xC0;
constexpr unsigned smallest_two_byte_lead = 0xC2;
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

inline bool is_continuation(unsigned byte) {
  return (byte & continuation_mask) == continuation_bits;
}

// Whether byte leads a sequence (C0 up), whatever its length.
inline bool is_lead(unsigned byte) { return (byte & continuation_mask) == continuation_mask; }

// Modified UTF-8 of units below limit only, each a byte below 0x80 or a
// well-formed two-byte sequence; the number of units, or -1 for other text.
// Every byte is judged on its own and its neighbours, without a branch that
// depends on the text, so that mixed text costs no mispredictions and the
// compiler can vectorise: a continuation exactly where a lead precedes it,
// and each lead a two-byte one of a unit below limit.
long count_two_byte_units_below(const unsigned char* bytes, size_t length, unsigned limit) {
  if (length == 0) return 0;
  const auto bad_lead = [bytes, limit](size_t i) {
    const unsigned lead = bytes[i];
    const unsigned unit = ((lead & two_byte_lead_payload) << continuation_shift) |
                          (bytes[i + 1] & continuation_payload);
    return is_lead(lead) &&
           (lead < smallest_two_byte_lead || lead >= three_byte_lead_bits || unit >= limit);
  };
  bool bad = is_continuation(bytes[0]) || bad_lead(0);
  size_t continuations = 0;
  for (size_t i = 1; i < length; ++i) {
    const bool continuation = is_continuation(bytes[i]);
    bad |= continuation != is_lead(bytes[i - 1]);
    bad |= bad_lead(i);
    continuations += continuation;
  }
  // The terminator is no continuation.
  bad |= is_lead(bytes[length - 1]);
  return bad ? -1 : static_cast<long>(length - continuations);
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

// utf8_to_local without UTF-16 where the shortcuts allow: 1 with *out set,
// -1 after the message, 0 to take the path through UTF-16.
int utf8_to_local_directly(const local_code_page_shortcuts& page, const unsigned char* bytes,
                           size_t length, char** out) {
  if ((page.is_utf8 && plain_bmp_utf8::is_plain(bytes, length)) ||
      (page.keeps_ascii && ascii_scan::is_ascii(bytes, length))) {
    char* const local = local_buffer(length + 1, out);
    if (local == nullptr) return -1;
    memcpy(local, bytes, length);
    return 1;
  }
  if (page.single_byte_from_utf16 == nullptr) return 0;
  const long units = count_two_byte_units_below(bytes, length, page.single_byte_direct_limit);
  if (units < 0) return 0;
  char* const local = local_buffer(static_cast<size_t>(units) + 1, out);
  if (local == nullptr) return -1;
  // A byte for every byte of the text, each written over by the next unless
  // it starts a unit: no branch on the text, as above. The last may land on
  // the terminator, which is written again after.
  unsigned char* const next = reinterpret_cast<unsigned char*>(local);
  size_t written = 0;
  for (size_t i = 0; i < length; ++i) {
    const unsigned byte = bytes[i];
    const unsigned unit = byte < one_byte_limit
                              ? byte
                              : ((byte & two_byte_lead_payload) << continuation_shift) |
                                    (bytes[i + 1] & continuation_payload);
    next[written] = page.single_byte_from_utf16[unit];
    written += !is_continuation(byte);
  }
  next[written] = 0;
  return 1;
}

// local_to_utf8 without the layer's calls where the shortcuts allow: true
// with *out set (null when out of memory, as the encoder's output would be),
// false to take the path through UTF-16.
bool local_to_utf8_directly(const local_code_page_shortcuts& page, const unsigned char* bytes,
                            size_t length, char** out) {
  if ((page.is_utf8 && plain_bmp_utf8::is_plain(bytes, length)) ||
      (page.keeps_ascii && ascii_scan::is_ascii(bytes, length))) {
    *out = static_cast<char*>(malloc(length + 1));
    if (*out != nullptr) memcpy(*out, bytes, length + 1);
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
      count += (unit >= one_byte_limit) + (unit >= two_byte_limit);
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
  return local_to_utf8(local_code_page_shortcuts_now(), text, out);
}

int local_to_utf8(const local_code_page_shortcuts& page, const char* text, char** out) {
  const int length = local_text_length(text);
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text);
  utf16_unit* units = nullptr;
  if (length > 0) {
    if (local_to_utf8_directly(page, bytes, static_cast<size_t>(length), out)) return 0;
    // The same buffer as below, where the count is one unit a byte.
    if (page.single_byte_to_utf16 != nullptr) {
      units = single_byte_to_utf16(page.single_byte_to_utf16, bytes, static_cast<size_t>(length));
      if (units == nullptr) return -1;
    }
  }
  if (units == nullptr) {
    const int count = local_code_page_to_utf16(text, length, nullptr, 0);
    if (count == 0) return -1;
    // calloc's zeroed buffer, of which the conversion fills all but the terminator.
    units = static_cast<utf16_unit*>(malloc((static_cast<size_t>(count) + 1) * sizeof(utf16_unit)));
    if (units == nullptr) return -1;
    if (local_code_page_to_utf16(text, length, units, count) != count) {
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
  const char* const java_text = text != nullptr ? text : "";
  const int direct = utf8_to_local_directly(page, reinterpret_cast<const unsigned char*>(java_text),
                                            strlen(java_text), out);
  if (direct != 0) return direct > 0 ? 0 : -1;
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

  // calloc(count + 1, 1): the conversion fills all but the last byte.
  *out = static_cast<char*>(malloc(static_cast<size_t>(count) + 1));
  if (*out == nullptr) {
    fprintf(stderr, "Out of memory processing string to local charset\n");
    free(units);
    return -1;
  }
  (*out)[count] = 0;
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
