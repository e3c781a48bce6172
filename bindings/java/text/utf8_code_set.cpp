// UTF-8 code sets, converted without iconv.

#include "local_code_page_posix.h"
#include "utf8_bytes.h"

namespace code_page {

using namespace utf8;

namespace {

// After F0 a second byte below 90 is overlong; after F4 one from 90 up is
// past U+10FFFF.
constexpr unsigned four_byte_overlong_lead = 0xF0;
constexpr unsigned four_byte_overlong_limit = 0x90;
constexpr unsigned largest_second_after_f4 = 0x8F;

}  // namespace

// Well-formed UTF-8 to UTF-16; each maximal invalid subsequence (a lead byte
// and the continuations that fit it so far, or a stray byte) becomes one
// U+FFFD, as Unicode recommends.
template <typename Sink>
int decode_utf8(const unsigned char* text, int length, Sink& sink) {
  ascii_scan::runs<unsigned char> ascii;
  int i = 0;
  while (i < length) {
    const unsigned lead = text[i];
    if (lead < ascii_limit) {
      const int step = put_ascii(ascii, text, i, length, sink);
      if (step == 0) return fail(error_insufficient_buffer);
      i += step;
      continue;
    }
    int trailing;
    unsigned second_low = continuation_bits;
    unsigned second_high = largest_continuation;
    unsigned code_point;
    if (lead >= smallest_two_byte_lead && lead <= largest_two_byte_lead) {
      trailing = 1;
      code_point = lead & two_byte_lead_payload;
    } else if (lead >= three_byte_lead_bits && lead < four_byte_lead_bits) {
      trailing = 2;
      code_point = lead & three_byte_lead_payload;
      if (lead == three_byte_overlong_lead) second_low = second_after_e0_floor;
      if (lead == surrogate_lead) second_high = second_after_ed_limit - 1;
    } else if (lead >= four_byte_lead_bits && lead <= largest_four_byte_lead) {
      trailing = 3;
      code_point = lead & four_byte_lead_payload;
      if (lead == four_byte_overlong_lead) second_low = four_byte_overlong_limit;
      if (lead == largest_four_byte_lead) second_high = largest_second_after_f4;
    } else {
      if (!sink.put(replacement_character)) return fail(error_insufficient_buffer);
      ++i;
      continue;
    }
    // The second byte has a range of its own; the rest are continuations.
    int next = i + 1;
    int missing = trailing;
    if (next < length && text[next] >= second_low && text[next] <= second_high) {
      do {
        code_point = (code_point << continuation_shift) | (text[next++] & continuation_payload);
      } while (--missing > 0 && next < length &&
               (text[next] & continuation_mask) == continuation_bits);
    }
    if (missing > 0) {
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
  return sink.count();
}

// UTF-16 to well-formed UTF-8: a surrogate pair becomes one four-byte
// sequence, a lone surrogate U+FFFD. Nothing is composed, as on Windows.
template <typename Sink>
int encode_utf8(const utf16_unit* text, int length, Sink& sink) {
  ascii_scan::runs<utf16_unit> ascii;
  for (int i = 0; i < length; ++i) {
    unsigned unit = text[i];
    bool room;
    if (unit < ascii_limit) {
      const int step = put_ascii(ascii, text, i, length, sink);
      room = step > 0;
      i += step - 1;
    } else if (unit < two_byte_limit) {
      room = sink.put(two_byte_lead_bits | (unit >> continuation_shift)) &&
             sink.put(continuation_bits | (unit & continuation_payload));
    } else if (starts_pair(text, i, length)) {
      const unsigned code_point = first_supplementary +
                                  ((unit - high_surrogate_first) << surrogate_payload_bits) +
                                  (text[i + 1] - low_surrogate_first);
      ++i;
      room = sink.put(four_byte_lead_bits | (code_point >> (3 * continuation_shift))) &&
             sink.put(continuation_bits |
                      ((code_point >> (2 * continuation_shift)) & continuation_payload)) &&
             sink.put(continuation_bits |
                      ((code_point >> continuation_shift) & continuation_payload)) &&
             sink.put(continuation_bits | (code_point & continuation_payload));
    } else {
      if (is_surrogate(unit)) unit = replacement_character;
      room = sink.put(three_byte_lead_bits | (unit >> (2 * continuation_shift))) &&
             sink.put(continuation_bits | ((unit >> continuation_shift) & continuation_payload)) &&
             sink.put(continuation_bits | (unit & continuation_payload));
    }
    if (!room) return fail(error_insufficient_buffer);
  }
  return sink.count();
}

template int decode_utf8(const unsigned char*, int, counting_units&);
template int decode_utf8(const unsigned char*, int, writing_units&);
template int encode_utf8(const utf16_unit*, int, counting_bytes&);
template int encode_utf8(const utf16_unit*, int, writing_bytes&);

}  // namespace code_page
