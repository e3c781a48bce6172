// Single-byte code sets: tabulated once through iconv, then converted by
// table lookup.

#include <string.h>

#include "local_code_page_posix.h"
#include "single_byte_utf8.h"
#include "unicode_composition.h"

namespace code_page {

// Tabulates a code set that turns out to be single-byte: false when some byte
// starts a longer sequence or does not give exactly one unit.
bool tabulate_single_byte(iconv_t to_utf16, single_byte_table& table) {
  memset(table.exact, 0, sizeof table.exact);
  for (unsigned byte = 0; byte < byte_values; ++byte) {
    const unsigned char input = static_cast<unsigned char>(byte);
    unsigned char output[iconv_probe_bytes];
    const size_t produced = convert_once(to_utf16, &input, 1, output, sizeof output);
    if (produced == no_conversion && errno == EILSEQ) {
      table.to_utf16[byte] = replacement_character;
      continue;
    }
    if (produced != sizeof(utf16_unit)) return false;
    table.to_utf16[byte] = static_cast<utf16_unit>(read_unit(output));
  }
  for (unsigned byte = 0; byte < byte_values; ++byte) {
    table.to_modified_utf8[byte] = single_byte_utf8::encoded_unit(table.to_utf16[byte]);
  }
  for (unsigned byte = 0; byte < byte_values; ++byte) {
    const unsigned unit = table.to_utf16[byte];
    if (unit == replacement_character || has_exactly(table, unit)) continue;
    table.from_utf16[unit] = static_cast<unsigned char>(byte);
    table.exact[unit / bits_per_byte] |= static_cast<unsigned char>(1u << (unit % bits_per_byte));
  }
  // A unit the code set lacks takes the byte of its first stand-in the code
  // set holds, or the byte '?' when it holds none.
  for (unsigned unit = 0; unit < bmp_size; ++unit) {
    if (has_exactly(table, unit)) continue;
    table.from_utf16[unit] = default_character;
    offer_substitutes(unit, [&table, unit](unsigned stand_in) {
      if (!has_exactly(table, stand_in)) return false;
      table.from_utf16[unit] = table.from_utf16[stand_in];
      return true;
    });
  }
  return true;
}

bool single_byte_ascii_compatible(const single_byte_table& table) {
  for (unsigned byte = 0; byte < ascii_limit; ++byte) {
    if (table.to_utf16[byte] != byte || table.from_utf16[byte] != byte) return false;
  }
  return true;
}

namespace {

// Puts all but the last value of the run of whole words of ASCII from
// text[i] on, which the caller puts itself: a mark may follow it. How many
// values were put, or -1 when the buffer is full.
template <typename Sink>
int put_ascii_but_last(ascii_scan::runs<utf16_unit>& runs, const utf16_unit* text, int i,
                       int length, Sink& sink) {
  if constexpr (Sink::counts_only) {
    const int step = ascii_step(runs, text, i, length) - 1;
    return sink.put_run(text + i, step) ? step : -1;
  } else {
    const int run = sink.copy_run(runs, text, i, length);
    if (run == 0) return 0;
    sink.unput();
    return run - 1;
  }
}

}  // namespace

template <typename Sink>
int decode_single_byte(const code_set& entry, const unsigned char* text, int length, Sink& sink) {
  if constexpr (Sink::counts_only) {  // one unit for every byte
    return sink.put_run(text, length) ? sink.count() : fail(error_insufficient_buffer);
  } else {
    // Where the table maps ASCII to itself, a run of it is copied. The text
    // goes a block at a time, so that text mixing the two takes the same
    // branch block after block, and looks each byte up only in a block that
    // is not all ASCII.
    constexpr size_t block_size = ascii_scan::per_block<unsigned char>;
    constexpr int block = static_cast<int>(block_size);
    const single_byte_table& table = *entry.table;
    ascii_scan::runs<unsigned char> ascii;
    for (int i = 0; i < length;) {
      if (entry.ascii_compatible && length - i >= block &&
          ascii_scan::words_are_ascii<unsigned char, block_size>(text + i)) {
        const int run = sink.copy_run(ascii, text, i, length);
        if (run > 0) {
          i += run;
          continue;
        }
      }
      for (const int end = length - i > block ? i + block : length; i < end; ++i) {
        if (!sink.put(table.to_utf16[text[i]])) return fail(error_insufficient_buffer);
      }
    }
    return sink.count();
  }
}

template <typename Sink>
int encode_single_byte(const code_set& entry, const utf16_unit* text, int length, Sink& sink) {
  const single_byte_table& table = *entry.table;
  ascii_scan::runs<utf16_unit> ascii;
  for (int i = 0; i < length; ++i) {
    if (entry.ascii_compatible && text[i] < ascii_limit) {
      const int step = put_ascii_but_last(ascii, text, i, length, sink);
      if (step < 0) return fail(error_insufficient_buffer);
      i += step;
    }
    unsigned character = text[i];
    if (starts_pair(text, i, length)) {
      ++i;
      character = table.from_utf16[default_character];  // no code page of ours holds one
    } else {
      i = compose_while_held(character, text, i + 1, length, [&table](unsigned composite) {
            return has_exactly(table, composite) ? holding::held : holding::lacked;
          }) - 1;
      character = table.from_utf16[character];
    }
    if (!sink.put(character)) return fail(error_insufficient_buffer);
  }
  return sink.count();
}

template int decode_single_byte(const code_set&, const unsigned char*, int, counting_units&);
template int decode_single_byte(const code_set&, const unsigned char*, int, writing_units&);
template int encode_single_byte(const code_set&, const utf16_unit*, int, counting_bytes&);
template int encode_single_byte(const code_set&, const utf16_unit*, int, writing_bytes&);

}  // namespace code_page
