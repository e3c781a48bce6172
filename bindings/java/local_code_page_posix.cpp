#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <type_traits>

#include "local_code_page.h"

namespace {

struct canonical_composition {
  uint16_t first;
  uint16_t second;
  uint16_t composite;
};

struct best_fit_base {
  uint16_t character;
  uint16_t base;
};

#include "canonical_compositions.inc"

constexpr unsigned ascii_limit = 0x80;
constexpr unsigned byte_values = 0x100;
constexpr unsigned bmp_size = 0x10000;
constexpr unsigned bits_per_byte = 8;
constexpr utf16_unit replacement_character = 0xFFFD;
constexpr unsigned char default_character = '?';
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
constexpr unsigned smallest_two_byte_lead = 0xC2;
constexpr unsigned largest_two_byte_lead = 0xDF;
constexpr unsigned largest_four_byte_lead = 0xF4;
constexpr unsigned two_byte_lead_payload = 0x1F;
constexpr unsigned three_byte_lead_payload = 0x0F;
constexpr unsigned four_byte_lead_payload = 0x07;
constexpr unsigned largest_continuation = 0xBF;
constexpr unsigned three_byte_overlong_lead = 0xE0;
constexpr unsigned three_byte_overlong_limit = 0xA0;
constexpr unsigned surrogate_lead = 0xED;
constexpr unsigned surrogate_second_limit = 0x9F;
constexpr unsigned four_byte_overlong_lead = 0xF0;
constexpr unsigned four_byte_overlong_limit = 0x90;
constexpr unsigned largest_second_after_f4 = 0x8F;

// iconv's name for the units we exchange; little-endian bytes are assembled
// by hand, so the host's byte order does not matter.
constexpr const char* iconv_utf16_name = "UTF-16LE";
constexpr size_t iconv_chunk_bytes = 512;
// When the output fills in the middle of a long input, glibc converts part of
// it again; with 512 bytes EUC-JP decoding cost grew faster than the length,
// with this much it no longer did. Encoding converts one staged batch at a
// time, which seldom fills even the smaller chunk.
constexpr size_t iconv_decoding_chunk_bytes = 16384;
constexpr size_t iconv_staging_units = 128;
constexpr size_t iconv_probe_bytes = 16;
constexpr size_t longest_cached_code_set_name = 63;
constexpr size_t no_conversion = static_cast<size_t>(-1);

thread_local long last_error = 0;

int fail(long error) {
  last_error = error;
  return 0;
}

bool is_high_surrogate(unsigned unit) {
  return unit >= high_surrogate_first && unit < low_surrogate_first;
}

bool is_low_surrogate(unsigned unit) { return unit >= low_surrogate_first && unit < surrogate_end; }

bool is_surrogate(unsigned unit) { return unit >= high_surrogate_first && unit < surrogate_end; }

// True when text[index] starts a surrogate pair that lies within length.
bool starts_pair(const utf16_unit* text, int index, int length) {
  return is_high_surrogate(text[index]) && index + 1 < length && is_low_surrogate(text[index + 1]);
}

constexpr unsigned smallest_composing_second() {
  unsigned smallest = bmp_size;
  for (const canonical_composition& entry : canonical_compositions) {
    if (entry.second < smallest) smallest = entry.second;
  }
  return smallest;
}

// Below this no unit composes with the character before it.
constexpr unsigned composing_second_floor = smallest_composing_second();

// The canonical composite of first followed by second, or 0.
unsigned compose(unsigned first, unsigned second) {
  const canonical_composition* const end = std::end(canonical_compositions);
  const canonical_composition* const found =
      std::lower_bound(std::begin(canonical_compositions), end,
                       canonical_composition{uint16_t(first), uint16_t(second), 0},
                       [](const canonical_composition& a, const canonical_composition& b) {
                         return a.first < b.first || (a.first == b.first && a.second < b.second);
                       });
  return found != end && found->first == first && found->second == second ? found->composite : 0;
}

// What stands in for character when a code page lacks it, or 0.
unsigned best_fit(unsigned character) {
  const best_fit_base* const end = std::end(best_fit_bases);
  const best_fit_base* const found = std::lower_bound(
      std::begin(best_fit_bases), end, character,
      [](const best_fit_base& entry, unsigned key) { return entry.character < key; });
  return found != end && found->character == character ? found->base : 0;
}

// Output of the Win32 calls when asked only for the count.
template <typename Unit>
class counting_sink {
 public:
  static constexpr bool counts_only = true;
  bool put(unsigned) {
    ++count_;
    return true;
  }
  template <typename Source>
  bool put_run(const Source*, int length) {
    count_ += length;
    return true;
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

// Output into the caller's buffer; put is false once the buffer is full.
template <typename Unit>
class writing_sink {
 public:
  static constexpr bool counts_only = false;
  writing_sink(Unit* buffer, int capacity)
      : buffer_(buffer), next_(buffer), end_(buffer + capacity) {}
  bool put(unsigned value) {
    if (next_ == end_) return false;
    *next_++ = static_cast<Unit>(value);
    return true;
  }
  // Copies ASCII values, which every unit type holds unchanged.
  template <typename Source>
  bool put_run(const Source* values, int length) {
    if (length > end_ - next_) return false;
    // A local pointer: through next_ itself, every store of a char could
    // change next_, which would keep the loop from being vectorised.
    Unit* const out = next_;
    for (int i = 0; i < length; ++i) out[i] = static_cast<Unit>(values[i]);
    next_ = out + length;
    return true;
  }
  int count() const { return static_cast<int>(next_ - buffer_); }

 private:
  Unit* buffer_;
  Unit* next_;
  Unit* end_;
};

constexpr uint64_t high_bit_of_each_byte = 0x8080808080808080u;
constexpr uint64_t non_ascii_bits_of_each_unit = 0xFF80FF80FF80FF80u;
constexpr int words_per_block = 4;

// How many of the first length values lie in leading whole words of ASCII;
// short runs are left to the per-character loops.
template <typename Unit>
int ascii_words(const Unit* text, int length) {
  static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2, "bytes or UTF-16 units");
  constexpr uint64_t non_ascii =
      sizeof(Unit) == 1 ? high_bit_of_each_byte : non_ascii_bits_of_each_unit;
  constexpr int per_word = static_cast<int>(sizeof(uint64_t) / sizeof(Unit));
  constexpr int per_block = words_per_block * per_word;
  int i = 0;
  // A block of words is tested at once, with no exit inside it.
  for (; i + per_block <= length; i += per_block) {
    uint64_t any = 0;
    for (int k = 0; k < per_block; k += per_word) {
      uint64_t word;
      memcpy(&word, text + i + k, sizeof word);
      any |= word;
    }
    if ((any & non_ascii) != 0) break;
  }
  for (uint64_t word; i + per_word <= length; i += per_word) {
    memcpy(&word, text + i, sizeof word);
    if ((word & non_ascii) != 0) break;
  }
  return i;
}

// Takes ASCII a word at a time. After a word that is not all ASCII, no word
// is tried until the loop has passed it, so mixed text costs one test per
// word, and text without ASCII none.
template <typename Unit>
class ascii_skipper {
 public:
  // How many values to take at once from the ASCII value text[i]: a run of
  // whole words, or just that one.
  int run_at(const Unit* text, int i, int length) {
    if (i < next_try_) return 1;
    const int words = ascii_words(text + i, length - i);
    next_try_ = i + words + per_word;
    return words > 0 ? words : 1;
  }

 private:
  static constexpr int per_word = static_cast<int>(sizeof(uint64_t) / sizeof(Unit));
  int next_try_ = 0;
};

// True when all of the first length values are ASCII.
template <typename Unit>
bool is_ascii(const Unit* text, int length) {
  for (int i = ascii_words(text, length); i < length; ++i) {
    if (text[i] >= ascii_limit) return false;
  }
  return true;
}

template <typename Sink, typename Unit>
int copy_ascii(const Unit* text, int length, Sink& sink) {
  if (!sink.put_run(text, length)) return fail(error_insufficient_buffer);
  return sink.count();
}

// Well-formed UTF-8 to UTF-16; each maximal invalid subsequence (a lead byte
// and the continuations that fit it so far, or a stray byte) becomes one
// U+FFFD, as Unicode recommends.
template <typename Sink>
int decode_utf8(const unsigned char* text, int length, Sink& sink) {
  ascii_skipper<unsigned char> ascii;
  int i = 0;
  while (i < length) {
    const unsigned lead = text[i];
    if (lead < ascii_limit) {
      const int step = ascii.run_at(text, i, length);
      if (!(step == 1 ? sink.put(lead) : sink.put_run(text + i, step))) {
        return fail(error_insufficient_buffer);
      }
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
      if (lead == three_byte_overlong_lead) second_low = three_byte_overlong_limit;
      if (lead == surrogate_lead) second_high = surrogate_second_limit;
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
  ascii_skipper<utf16_unit> ascii;
  for (int i = 0; i < length; ++i) {
    unsigned unit = text[i];
    bool room;
    if (unit < ascii_limit) {
      const int step = ascii.run_at(text, i, length);
      room = step == 1 ? sink.put(unit) : sink.put_run(text + i, step);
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

// A single-byte code set, tabulated once with iconv and then only read.
struct single_byte_table {
  utf16_unit to_utf16[byte_values];
  unsigned char from_utf16[bmp_size];             // exact, best fit or '?'
  unsigned char exact[bmp_size / bits_per_byte];  // set where from_utf16 is the character itself
};

bool has_exactly(const single_byte_table& table, unsigned unit) {
  return (table.exact[unit / bits_per_byte] >> (unit % bits_per_byte)) & 1u;
}

enum class code_set_kind { single_byte, multi_byte, unconvertible };

// One code set the process has met; published once, never changed or freed.
struct code_set {
  const code_set* next;
  char name[longest_cached_code_set_name + 1];
  code_set_kind kind;
  bool ascii_compatible;           // whole-ASCII text converts byte for unit both ways
  const single_byte_table* table;  // for single_byte only
};

static_assert(std::is_trivially_destructible<std::atomic<const code_set*>>::value,
              "the registry must need no destructor at exit");
std::atomic<const code_set*> known_code_sets{nullptr};

const code_set* find_code_set(const code_set* first, const char* name) {
  for (const code_set* entry = first; entry != nullptr; entry = entry->next) {
    if (strcmp(entry->name, name) == 0) return entry;
  }
  return nullptr;
}

// Reads a little-endian UTF-16 unit from iconv's output.
unsigned read_unit(const unsigned char* bytes) {
  return bytes[0] | static_cast<unsigned>(bytes[1]) << bits_per_byte;
}

void write_unit(unsigned char* bytes, unsigned unit) {
  bytes[0] = static_cast<unsigned char>(unit);
  bytes[1] = static_cast<unsigned char>(unit >> bits_per_byte);
}

// An iconv conversion descriptor that closes itself.
class iconv_session {
 public:
  iconv_session(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~iconv_session() {
    if (is_open()) iconv_close(cd_);
  }
  iconv_session(const iconv_session&) = delete;
  iconv_session& operator=(const iconv_session&) = delete;
  bool is_open() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts one whole input with iconv; the number of output bytes, or
// no_conversion with errno set. Leaves cd in its initial state.
size_t convert_once(iconv_t cd, const void* input, size_t input_bytes, unsigned char* output,
                    size_t output_bytes) {
  char* in = static_cast<char*>(const_cast<void*>(input));
  char* out = reinterpret_cast<char*>(output);
  size_t in_left = input_bytes;
  size_t out_left = output_bytes;
  size_t result = iconv(cd, &in, &in_left, &out, &out_left);
  if (result != no_conversion) result = iconv(cd, nullptr, nullptr, &out, &out_left);
  const int saved = errno;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  errno = saved;
  if (result == no_conversion) return no_conversion;
  return output_bytes - out_left;
}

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
    const unsigned unit = table.to_utf16[byte];
    if (unit == replacement_character || has_exactly(table, unit)) continue;
    table.from_utf16[unit] = static_cast<unsigned char>(byte);
    table.exact[unit / bits_per_byte] |= static_cast<unsigned char>(1u << (unit % bits_per_byte));
  }
  for (unsigned unit = 0; unit < bmp_size; ++unit) {
    if (has_exactly(table, unit)) continue;
    table.from_utf16[unit] = default_character;
    for (unsigned base = best_fit(unit); base != 0; base = best_fit(base)) {
      if (has_exactly(table, base)) {
        table.from_utf16[unit] = table.from_utf16[base];
        break;
      }
    }
  }
  return true;
}

bool single_byte_ascii_compatible(const single_byte_table& table) {
  for (unsigned byte = 0; byte < ascii_limit; ++byte) {
    if (table.to_utf16[byte] != byte || table.from_utf16[byte] != byte) return false;
  }
  return true;
}

bool multi_byte_ascii_compatible(iconv_t to_utf16, iconv_t from_utf16) {
  unsigned char ascii[ascii_limit];
  unsigned char units[ascii_limit * sizeof(utf16_unit)];
  unsigned char round_trip[ascii_limit];
  for (unsigned byte = 0; byte < ascii_limit; ++byte)
    ascii[byte] = static_cast<unsigned char>(byte);
  if (convert_once(to_utf16, ascii, sizeof ascii, units, sizeof units) != sizeof units)
    return false;
  for (unsigned byte = 0; byte < ascii_limit; ++byte) {
    if (read_unit(units + byte * sizeof(utf16_unit)) != byte) return false;
  }
  return convert_once(from_utf16, units, sizeof units, round_trip, sizeof round_trip) ==
             sizeof round_trip &&
         memcmp(round_trip, ascii, sizeof ascii) == 0;
}

// Fills in what a code set is; false when out of memory.
bool describe_code_set(code_set& entry) {
  entry.kind = code_set_kind::unconvertible;
  entry.ascii_compatible = false;
  entry.table = nullptr;
  const iconv_session to_utf16(iconv_utf16_name, entry.name);
  const iconv_session from_utf16(entry.name, iconv_utf16_name);
  if (!to_utf16.is_open() || !from_utf16.is_open()) return true;

  single_byte_table* table = static_cast<single_byte_table*>(malloc(sizeof(single_byte_table)));
  if (table == nullptr) return false;
  if (tabulate_single_byte(to_utf16.get(), *table)) {
    entry.kind = code_set_kind::single_byte;
    entry.ascii_compatible = single_byte_ascii_compatible(*table);
    entry.table = table;
  } else {
    free(table);
    entry.kind = code_set_kind::multi_byte;
    entry.ascii_compatible = multi_byte_ascii_compatible(to_utf16.get(), from_utf16.get());
  }
  return true;
}

// The registered description of a code set, registering it on first use;
// null when it cannot be registered (out of memory, or a name too long).
const code_set* lookup_code_set(const char* name) {
  const code_set* first = known_code_sets.load(std::memory_order_acquire);
  const code_set* found = find_code_set(first, name);
  if (found != nullptr) return found;
  if (strlen(name) > longest_cached_code_set_name) return nullptr;

  code_set* entry = static_cast<code_set*>(malloc(sizeof(code_set)));
  if (entry == nullptr) return nullptr;
  strcpy(entry->name, name);
  if (!describe_code_set(*entry)) {
    free(entry);
    return nullptr;
  }
  for (;;) {
    entry->next = first;
    if (known_code_sets.compare_exchange_weak(first, entry, std::memory_order_release,
                                              std::memory_order_acquire)) {
      return entry;
    }
    // Another thread registered first: use its entry if it is this code set.
    found = find_code_set(first, name);
    if (found != nullptr) {
      free(const_cast<single_byte_table*>(entry->table));
      free(entry);
      return found;
    }
  }
}

template <typename Sink>
int decode_single_byte(const code_set& entry, const unsigned char* text, int length, Sink& sink) {
  if constexpr (Sink::counts_only) return length;  // one unit for every byte
  const single_byte_table& table = *entry.table;
  for (int i = 0; i < length; ++i) {
    if (!sink.put(table.to_utf16[text[i]])) return fail(error_insufficient_buffer);
  }
  return sink.count();
}

template <typename Sink>
int encode_single_byte(const code_set& entry, const utf16_unit* text, int length, Sink& sink) {
  const single_byte_table& table = *entry.table;
  ascii_skipper<utf16_unit> ascii;
  for (int i = 0; i < length; ++i) {
    if (entry.ascii_compatible && text[i] < ascii_limit) {
      // The run's last character stays behind: a mark may follow it.
      const int step = ascii.run_at(text, i, length) - 1;
      if (step > 0) {
        if (!sink.put_run(text + i, step)) return fail(error_insufficient_buffer);
        i += step;
      }
    }
    unsigned character = text[i];
    if (starts_pair(text, i, length)) {
      ++i;
      character = default_character;  // no code page of ours holds one
    } else {
      while (i + 1 < length && text[i + 1] >= composing_second_floor) {
        const unsigned composite = compose(character, text[i + 1]);
        if (composite == 0 || !has_exactly(table, composite)) break;
        character = composite;
        ++i;
      }
      character = table.from_utf16[character];
    }
    if (!sink.put(character)) return fail(error_insufficient_buffer);
  }
  return sink.count();
}

template <typename Sink>
bool put_units(const unsigned char* bytes, size_t byte_count, Sink& sink) {
  for (size_t i = 0; i + 1 < byte_count; i += sizeof(utf16_unit)) {
    if (!sink.put(read_unit(bytes + i))) return false;
  }
  return true;
}

template <typename Sink>
bool put_bytes(const unsigned char* bytes, size_t byte_count, Sink& sink) {
  for (size_t i = 0; i < byte_count; ++i) {
    if (!sink.put(bytes[i])) return false;
  }
  return true;
}

// Any code set, through iconv: an invalid byte becomes U+FFFD and decoding
// resumes at the next byte; an incomplete sequence at the end becomes one.
template <typename Sink>
int decode_with_iconv(const char* code_set_name, const unsigned char* text, int length,
                      Sink& sink) {
  iconv_session session(iconv_utf16_name, code_set_name);
  if (!session.is_open()) return fail(error_no_unicode_translation);
  char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(text));
  size_t in_left = static_cast<size_t>(length);
  unsigned char chunk[iconv_decoding_chunk_bytes];
  while (in_left > 0) {
    char* out = reinterpret_cast<char*>(chunk);
    size_t out_left = sizeof chunk;
    const size_t result = iconv(session.get(), &in, &in_left, &out, &out_left);
    const int error = result == no_conversion ? errno : 0;
    if (!put_units(chunk, sizeof chunk - out_left, sink)) return fail(error_insufficient_buffer);
    if (error == 0 || error == E2BIG) continue;
    if (error != EILSEQ && error != EINVAL) return fail(error_no_unicode_translation);
    if (!sink.put(replacement_character)) return fail(error_insufficient_buffer);
    if (error == EILSEQ) {
      ++in;
      --in_left;
    } else {
      in_left = 0;
    }
  }
  char* out = reinterpret_cast<char*>(chunk);
  size_t out_left = sizeof chunk;
  if (iconv(session.get(), nullptr, nullptr, &out, &out_left) == no_conversion) {
    return fail(error_no_unicode_translation);
  }
  if (!put_units(chunk, sizeof chunk - out_left, sink)) return fail(error_insufficient_buffer);
  return sink.count();
}

// Encodes UTF-16 through iconv in batches; a character the code set lacks
// becomes its best fit or '?'. Composition needs to ask the code set, so
// candidates are tried one at a time.
template <typename Sink>
class iconv_encoder {
 public:
  iconv_encoder(iconv_t cd, Sink& sink) : cd_(cd), sink_(sink) {}

  // False on failure, with the reason in error().
  bool add(const utf16_unit* units, int count) {
    if (staged_ + static_cast<size_t>(count) > iconv_staging_units && !flush()) return false;
    for (int i = 0; i < count; ++i)
      write_unit(staging_ + (staged_++) * sizeof(utf16_unit), units[i]);
    return true;
  }

  // Whether the code set holds the character; call with nothing staged.
  bool holds(unsigned character) {
    unsigned char unit[sizeof(utf16_unit)];
    unsigned char probe[iconv_probe_bytes];
    write_unit(unit, character);
    return convert_once(cd_, unit, sizeof unit, probe, sizeof probe) != no_conversion;
  }

  // Converts what is staged; false on failure, with the reason in error().
  bool flush() {
    char* in = reinterpret_cast<char*>(staging_);
    size_t in_left = staged_ * sizeof(utf16_unit);
    staged_ = 0;
    while (in_left > 0) {
      unsigned char chunk[iconv_chunk_bytes];
      char* out = reinterpret_cast<char*>(chunk);
      size_t out_left = sizeof chunk;
      const size_t result = iconv(cd_, &in, &in_left, &out, &out_left);
      const int error = result == no_conversion ? errno : 0;
      if (!put_bytes(chunk, sizeof chunk - out_left, sink_)) return full();
      if (error == E2BIG || error == 0) continue;
      // A lone high surrogate at the end reads as incomplete: pairs are
      // never split between batches.
      if (error != EILSEQ && error != EINVAL) return failed(error_no_unicode_translation);
      const unsigned char* bad = reinterpret_cast<const unsigned char*>(in);
      const size_t bad_units = in_left >= 2 * sizeof(utf16_unit) &&
                                       is_high_surrogate(read_unit(bad)) &&
                                       is_low_surrogate(read_unit(bad + sizeof(utf16_unit)))
                                   ? 2
                                   : 1;
      if (!substitute(bad_units == 1 ? read_unit(bad) : 0)) return false;
      in += bad_units * sizeof(utf16_unit);
      in_left -= bad_units * sizeof(utf16_unit);
    }
    unsigned char tail[iconv_probe_bytes];
    char* out = reinterpret_cast<char*>(tail);
    size_t out_left = sizeof tail;
    if (iconv(cd_, nullptr, nullptr, &out, &out_left) == no_conversion) {
      return failed(error_no_unicode_translation);
    }
    return put_bytes(tail, sizeof tail - out_left, sink_) || full();
  }

  long error() const { return error_; }

 private:
  // Writes the best fit for character (0 for one outside the BMP), or '?'.
  bool substitute(unsigned character) {
    for (unsigned base = character == 0 ? 0 : best_fit(character); base != 0;
         base = best_fit(base)) {
      unsigned char unit[sizeof(utf16_unit)];
      unsigned char bytes[iconv_probe_bytes];
      write_unit(unit, base);
      const size_t produced = convert_once(cd_, unit, sizeof unit, bytes, sizeof bytes);
      if (produced != no_conversion) return put_bytes(bytes, produced, sink_) || full();
    }
    return sink_.put(default_character) || full();
  }

  bool full() { return failed(error_insufficient_buffer); }
  bool failed(long error) {
    error_ = error;
    return false;
  }

  iconv_t cd_;
  Sink& sink_;
  unsigned char staging_[iconv_staging_units * sizeof(utf16_unit)];
  size_t staged_ = 0;
  long error_ = error_insufficient_buffer;
};

template <typename Sink>
int encode_with_iconv(const char* code_set_name, const utf16_unit* text, int length, Sink& sink) {
  iconv_session session(code_set_name, iconv_utf16_name);
  if (!session.is_open()) return fail(error_no_unicode_translation);
  iconv_encoder<Sink> encoder(session.get(), sink);
  for (int i = 0; i < length; ++i) {
    if (starts_pair(text, i, length)) {
      if (!encoder.add(text + i, 2)) return fail(encoder.error());
      ++i;
      continue;
    }
    utf16_unit character = text[i];
    while (i + 1 < length && text[i + 1] >= composing_second_floor) {
      const unsigned composite = compose(character, text[i + 1]);
      if (composite == 0) break;
      if (!encoder.flush()) return fail(encoder.error());
      if (!encoder.holds(composite)) break;
      character = static_cast<utf16_unit>(composite);
      ++i;
    }
    if (!encoder.add(&character, 1)) return fail(encoder.error());
  }
  if (!encoder.flush()) return fail(encoder.error());
  return sink.count();
}

// UTF-8 under any of its spellings ("UTF-8", "utf8"), which needs no iconv.
bool is_utf8_name(const char* name) {
  static const char utf8[] = "utf8";
  const char* expected = utf8;
  for (;; ++name) {
    unsigned char c = static_cast<unsigned char>(*name);
    if (c == '-' || c == '_') continue;
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (c != static_cast<unsigned char>(*expected)) return false;
    if (c == 0) return true;
    ++expected;
  }
}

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
      if (entry->ascii_compatible && is_ascii(text, length)) return copy_ascii(text, length, sink);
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
      if (entry->ascii_compatible && is_ascii(text, length)) return copy_ascii(text, length, sink);
      return encode_with_iconv(name, text, length, sink);
    case code_set_kind::unconvertible:
      break;
  }
  return fail(error_no_unicode_translation);
}

// Four units a step, each read only once the one before it was not the
// terminator, so nothing past it is touched.
int utf16_length(const utf16_unit* text) {
  int length = 0;
  while (text[length] != 0 && text[length + 1] != 0 && text[length + 2] != 0 &&
         text[length + 3] != 0) {
    length += 4;
  }
  while (text[length] != 0) ++length;
  return length;
}

template <typename Unit>
bool valid_arguments(const void* text, int length, Unit* out, int capacity) {
  return text != nullptr && length != 0 && length >= -1 && capacity >= 0 &&
         (capacity == 0 || out != nullptr);
}

}  // namespace

int local_code_page_to_utf16(const char* text, int length, utf16_unit* out, int capacity) {
  if (!valid_arguments(text, length, out, capacity)) return fail(error_invalid_parameter);
  if (length == -1) length = static_cast<int>(strlen(text)) + 1;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  if (capacity == 0) {
    counting_sink<utf16_unit> sink;
    return decode(bytes, length, sink);
  }
  writing_sink<utf16_unit> sink(out, capacity);
  return decode(bytes, length, sink);
}

int utf16_to_local_code_page(const utf16_unit* text, int length, char* out, int capacity) {
  if (!valid_arguments(text, length, out, capacity)) return fail(error_invalid_parameter);
  if (length == -1) length = utf16_length(text) + 1;
  if (capacity == 0) {
    counting_sink<char> sink;
    return encode(text, length, sink);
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
  return text == nullptr ? 0 : static_cast<int>(strlen(text));
}

long local_code_page_last_error() { return last_error; }
