#include "local_code_page.h"

#include <langinfo.h>
#include <string.h>

namespace {

constexpr unsigned ascii_limit = 0x80;
constexpr utf16_unit replacement_character = 0xFFFD;
constexpr char default_character = '?';
constexpr unsigned high_surrogate_first = 0xD800;
constexpr unsigned low_surrogate_first = 0xDC00;
constexpr unsigned surrogate_end = 0xE000;
constexpr unsigned surrogate_payload_bits = 10;
constexpr unsigned surrogate_payload_mask = 0x3FF;
constexpr unsigned first_supplementary = 0x10000;
constexpr unsigned continuation_bits = 0x80;
constexpr unsigned continuation_mask = 0xC0;
constexpr unsigned continuation_payload = 0x3F;
constexpr unsigned continuation_shift = 6;
constexpr unsigned two_byte_limit = 0x800;
constexpr unsigned two_byte_lead_bits = 0xC0;
constexpr unsigned three_byte_lead_bits = 0xE0;
constexpr unsigned four_byte_lead_bits = 0xF0;

thread_local long last_error = 0;

int fail(long error) {
  last_error = error;
  return 0;
}

bool is_high_surrogate(unsigned unit) {
  return unit >= high_surrogate_first && unit < low_surrogate_first;
}

bool is_low_surrogate(unsigned unit) { return unit >= low_surrogate_first && unit < surrogate_end; }

// Collects output the way the Win32 calls do: with no buffer it only counts,
// with one it refuses to run past its end.
template <typename Unit>
class output_sink {
 public:
  output_sink(Unit* buffer, int capacity)
      : next_(capacity == 0 ? nullptr : buffer),
        end_(capacity == 0 ? nullptr : buffer + capacity) {}

  // False when the buffer is full.
  bool put(unsigned value) {
    if (next_ == nullptr) {
      ++counted_;
      return true;
    }
    if (next_ == end_) return false;
    *next_++ = static_cast<Unit>(value);
    return true;
  }

  int count(const Unit* buffer) const {
    return next_ == nullptr ? counted_ : static_cast<int>(next_ - buffer);
  }

 private:
  Unit* next_;
  Unit* end_;
  int counted_ = 0;
};

enum class code_set_kind { utf8, other };

// Code set names compared without case or punctuation: "UTF-8" and "utf8".
bool same_code_set_name(const char* name, const char* expected) {
  for (;; ++name) {
    unsigned char c = static_cast<unsigned char>(*name);
    if (c == '-' || c == '_' || c == '.') continue;
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (c != static_cast<unsigned char>(*expected)) return false;
    if (c == 0) return true;
    ++expected;
  }
}

code_set_kind current_code_set_kind() {
  return same_code_set_name(nl_langinfo(CODESET), "utf8") ? code_set_kind::utf8
                                                          : code_set_kind::other;
}

// Well-formed UTF-8 to UTF-16; each maximal invalid subsequence becomes one
// U+FFFD, as the Windows decoder does.
int decode_utf8(const unsigned char* text, int length, utf16_unit* out, int capacity) {
  output_sink<utf16_unit> sink(out, capacity);
  int i = 0;
  while (i < length) {
    const unsigned lead = text[i];
    if (lead < ascii_limit) {
      if (!sink.put(lead)) return fail(error_insufficient_buffer);
      ++i;
      continue;
    }
    int trailing;
    unsigned second_low = continuation_bits;
    unsigned second_high = 0xBF;
    unsigned code_point;
    if (lead >= 0xC2 && lead <= 0xDF) {
      trailing = 1;
      code_point = lead & 0x1F;
    } else if (lead >= three_byte_lead_bits && lead < four_byte_lead_bits) {
      trailing = 2;
      code_point = lead & 0x0F;
      if (lead == 0xE0) second_low = 0xA0;  // overlong below
      if (lead == 0xED) second_high = 0x9F;  // surrogates above
    } else if (lead >= four_byte_lead_bits && lead <= 0xF4) {
      trailing = 3;
      code_point = lead & 0x07;
      if (lead == 0xF0) second_low = 0x90;   // overlong below
      if (lead == 0xF4) second_high = 0x8F;  // past U+10FFFF above
    } else {
      if (!sink.put(replacement_character)) return fail(error_insufficient_buffer);
      ++i;
      continue;
    }
    int next = i + 1;
    bool complete = next < length && text[next] >= second_low && text[next] <= second_high;
    for (int k = 0; complete && k < trailing; ++k, ++next) {
      if (k > 0 && (next >= length || (text[next] & continuation_mask) != continuation_bits)) {
        complete = false;
        break;
      }
      code_point = (code_point << continuation_shift) | (text[next] & continuation_payload);
    }
    if (!complete) {
      if (!sink.put(replacement_character)) return fail(error_insufficient_buffer);
      i = next;
      continue;
    }
    if (code_point >= first_supplementary) {
      const unsigned offset = code_point - first_supplementary;
      if (!sink.put(high_surrogate_first | (offset >> surrogate_payload_bits)) ||
          !sink.put(low_surrogate_first | (offset & surrogate_payload_mask))) {
        return fail(error_insufficient_buffer);
      }
    } else if (!sink.put(code_point)) {
      return fail(error_insufficient_buffer);
    }
    i = next;
  }
  return sink.count(out);
}

// UTF-16 to well-formed UTF-8: a surrogate pair becomes one four-byte
// sequence, a lone surrogate U+FFFD. No composition, as on Windows.
int encode_utf8(const utf16_unit* text, int length, char* out, int capacity) {
  output_sink<char> sink(out, capacity);
  for (int i = 0; i < length; ++i) {
    unsigned unit = text[i];
    bool room;
    if (unit < ascii_limit) {
      room = sink.put(unit);
    } else if (unit < two_byte_limit) {
      room = sink.put(two_byte_lead_bits | (unit >> continuation_shift)) &&
             sink.put(continuation_bits | (unit & continuation_payload));
    } else if (is_high_surrogate(unit) && i + 1 < length && is_low_surrogate(text[i + 1])) {
      const unsigned code_point = first_supplementary +
                                  ((unit - high_surrogate_first) << surrogate_payload_bits) +
                                  (text[i + 1] - low_surrogate_first);
      ++i;
      room = sink.put(four_byte_lead_bits | (code_point >> (3 * continuation_shift))) &&
             sink.put(continuation_bits |
                      ((code_point >> (2 * continuation_shift)) & continuation_payload)) &&
             sink.put(continuation_bits | ((code_point >> continuation_shift) & continuation_payload)) &&
             sink.put(continuation_bits | (code_point & continuation_payload));
    } else {
      if (unit >= high_surrogate_first && unit < surrogate_end) unit = replacement_character;
      room = sink.put(three_byte_lead_bits | (unit >> (2 * continuation_shift))) &&
             sink.put(continuation_bits | ((unit >> continuation_shift) & continuation_payload)) &&
             sink.put(continuation_bits | (unit & continuation_payload));
    }
    if (!room) return fail(error_insufficient_buffer);
  }
  return sink.count(out);
}

// Any other code set, interim: ASCII passes, everything else is substituted.
int decode_ascii(const unsigned char* text, int length, utf16_unit* out, int capacity) {
  output_sink<utf16_unit> sink(out, capacity);
  for (int i = 0; i < length; ++i) {
    const unsigned byte = text[i];
    if (!sink.put(byte < ascii_limit ? byte : replacement_character)) {
      return fail(error_insufficient_buffer);
    }
  }
  return sink.count(out);
}

int encode_ascii(const utf16_unit* text, int length, char* out, int capacity) {
  output_sink<char> sink(out, capacity);
  for (int i = 0; i < length; ++i) {
    const unsigned unit = text[i];
    if (is_high_surrogate(unit) && i + 1 < length && is_low_surrogate(text[i + 1])) ++i;
    if (!sink.put(unit < ascii_limit ? unit : static_cast<unsigned>(default_character))) {
      return fail(error_insufficient_buffer);
    }
  }
  return sink.count(out);
}

int utf16_length(const utf16_unit* text) {
  int length = 0;
  while (text[length] != 0) ++length;
  return length;
}

}  // namespace

int local_code_page_to_utf16(const char* text, int length, utf16_unit* out, int capacity) {
  if (text == nullptr || length == 0 || length < -1 || capacity < 0 ||
      (capacity > 0 && out == nullptr)) {
    return fail(error_invalid_parameter);
  }
  if (length == -1) length = static_cast<int>(strlen(text)) + 1;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  if (current_code_set_kind() == code_set_kind::utf8) {
    return decode_utf8(bytes, length, out, capacity);
  }
  return decode_ascii(bytes, length, out, capacity);
}

int utf16_to_local_code_page(const utf16_unit* text, int length, char* out, int capacity) {
  if (text == nullptr || length == 0 || length < -1 || capacity < 0 ||
      (capacity > 0 && out == nullptr)) {
    return fail(error_invalid_parameter);
  }
  if (length == -1) length = utf16_length(text) + 1;
  if (current_code_set_kind() == code_set_kind::utf8) return encode_utf8(text, length, out, capacity);
  return encode_ascii(text, length, out, capacity);
}

int local_text_length(const char* text) {
  return text == nullptr ? 0 : static_cast<int>(strlen(text));
}

long local_code_page_last_error() { return last_error; }
