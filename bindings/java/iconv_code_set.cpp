// Any other code set, through iconv, with composition and best fit decided
// here since iconv does neither the way the Win32 calls do. What iconv does
// with each character or byte sequence alone is probed once and kept, and
// text made only of ones that convert the same wherever they fall is
// converted from what was kept.

#include <string.h>

#include "local_code_page_posix.h"
#include "unicode_composition.h"

namespace code_page {

namespace {

constexpr size_t iconv_chunk_bytes = 512;
// When the output fills in the middle of a long input, glibc converts part of
// it again; with 512 bytes EUC-JP decoding cost grew faster than the length,
// with this much it no longer did. Encoding converts one staged batch at a
// time, which seldom fills even the smaller chunk.
constexpr size_t iconv_decoding_chunk_bytes = 16384;
constexpr size_t iconv_staging_units = 128;

// The spare a code set keeps in which, or null: only a code set that keeps
// ASCII keeps spares, as glibc's reset leaves a module that writes or reads
// a byte order mark past its first call.
spare_descriptor* spare_of(const code_set* entry, spare_descriptor code_set::*which) {
  // The spares are mutable members, which a pointer to member cannot say.
  return entry != nullptr && entry->ascii_compatible
             ? const_cast<spare_descriptor*>(&(entry->*which))
             : nullptr;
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

// Encodes UTF-16 through iconv in batches; a character the code set lacks
// becomes its best fit or '?'. One descriptor carries the whole text, reset
// only at its end: the code set may hold a character back to see what
// follows it, or be in a shift state, across a batch boundary. Composition
// needs to ask the code set, which a second descriptor answers.
template <typename Sink>
class iconv_encoder {
 public:
  iconv_encoder(iconv_t cd, const code_set* entry, const char* code_set_name, Sink& sink)
      : cd_(cd),
        spare_probe_(spare_of(entry, &code_set::spare_probe)),
        code_set_name_(code_set_name),
        sink_(sink) {}
  ~iconv_encoder() {
    if (probe_ != closed_descriptor) give_back_descriptor(spare_probe_, probe_);
  }
  iconv_encoder(const iconv_encoder&) = delete;
  iconv_encoder& operator=(const iconv_encoder&) = delete;

  // False on failure, with the reason in error().
  bool add(const utf16_unit* units, int count) {
    if (staged_ + static_cast<size_t>(count) > iconv_staging_units && !convert_staged())
      return false;
    for (int i = 0; i < count; ++i)
      write_unit(staging_ + (staged_++) * sizeof(utf16_unit), units[i]);
    return true;
  }

  // Sets held to whether the code set holds the character; false on
  // failure, with the reason in error().
  bool holds(unsigned character, bool& held) {
    if (probe_ == closed_descriptor) {
      probe_ = take_descriptor(spare_probe_, code_set_name_, iconv_utf16_name);
      if (probe_ == closed_descriptor) return failed(error_no_unicode_translation);
    }
    unsigned char unit[sizeof(utf16_unit)];
    unsigned char bytes[iconv_probe_bytes];
    write_unit(unit, character);
    held = convert_once(probe_, unit, sizeof unit, bytes, sizeof bytes) != no_conversion;
    return true;
  }

  // Converts what is staged and returns the code set to its initial state;
  // false on failure, with the reason in error().
  bool finish() {
    if (!convert_staged()) return false;
    const int error = run(nullptr, nullptr);
    if (error == sink_full) return full();
    return error == 0 || failed(error_no_unicode_translation);
  }

  long error() const { return error_; }

 private:
  static constexpr int sink_full = -1;

  // Converts what is staged, leaving the state for what follows.
  bool convert_staged() {
    char* in = reinterpret_cast<char*>(staging_);
    size_t in_left = staged_ * sizeof(utf16_unit);
    staged_ = 0;
    while (in_left > 0) {
      const int error = run(&in, &in_left);
      if (error == 0) break;
      if (error == sink_full) return full();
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
    return true;
  }

  // Runs iconv on cd_ (null input: the reset to the initial state) and
  // passes on what it writes: 0 once the input is used up, iconv's errno
  // with in at the unit it stopped at, or sink_full.
  int run(char** in, size_t* in_left) {
    for (;;) {
      unsigned char chunk[iconv_chunk_bytes];
      char* out = reinterpret_cast<char*>(chunk);
      size_t out_left = sizeof chunk;
      const size_t result = iconv(cd_, in, in_left, &out, &out_left);
      const int error = result == no_conversion ? errno : 0;
      if (!put_bytes(chunk, sizeof chunk - out_left, sink_)) return sink_full;
      if (error != E2BIG) return error;
    }
  }

  // Writes the best fit for character (0 for one outside the BMP), or '?',
  // in the state the text has reached.
  bool substitute(unsigned character) {
    for (unsigned base = character == 0 ? 0 : best_fit(character); base != 0;
         base = best_fit(base)) {
      const int error = put_character(base);
      if (error != EILSEQ) return put_succeeded(error);
    }
    const int error = put_character(default_character);
    if (error == EILSEQ) return sink_.put(default_character) || full();
    return put_succeeded(error);
  }

  int put_character(unsigned character) {
    unsigned char unit[sizeof(utf16_unit)];
    write_unit(unit, character);
    char* in = reinterpret_cast<char*>(unit);
    size_t in_left = sizeof unit;
    return run(&in, &in_left);
  }

  bool put_succeeded(int error) {
    if (error == sink_full) return full();
    return error == 0 || failed(error_no_unicode_translation);
  }

  bool full() { return failed(error_insufficient_buffer); }
  bool failed(long error) {
    error_ = error;
    return false;
  }

  iconv_t cd_;
  spare_descriptor* spare_probe_;
  const char* code_set_name_;
  iconv_t probe_ = closed_descriptor;
  Sink& sink_;
  unsigned char staging_[iconv_staging_units * sizeof(utf16_unit)];
  size_t staged_ = 0;
  long error_ = error_insufficient_buffer;
};

// A descriptor taken from a code set's spare on first use and given back at
// the end; closed_descriptor when it cannot be opened.
class lazy_descriptor {
 public:
  lazy_descriptor(spare_descriptor* spare, const char* to, const char* from)
      : spare_(spare), to_(to), from_(from) {}
  ~lazy_descriptor() {
    if (cd_ != closed_descriptor && cd_ != nullptr) give_back_descriptor(spare_, cd_);
  }
  lazy_descriptor(const lazy_descriptor&) = delete;
  lazy_descriptor& operator=(const lazy_descriptor&) = delete;
  iconv_t get() {
    if (cd_ == nullptr) cd_ = take_descriptor(spare_, to_, from_);
    return cd_;
  }

 private:
  spare_descriptor* spare_;
  const char* to_;
  const char* from_;
  iconv_t cd_ = nullptr;
};

constexpr int reset_failed = -1;

// Converts input, then flushes with the reset: 0, or the errno of the
// conversion, or reset_failed, with errno that of the call that failed;
// at_once is what the conversion wrote, with_reset that and what the reset
// added. Leaves cd in its initial state.
int probe_once(iconv_t cd, const void* input, size_t input_bytes, unsigned char* output,
               size_t output_bytes, size_t& at_once, size_t& with_reset) {
  char* in = static_cast<char*>(const_cast<void*>(input));
  char* out = reinterpret_cast<char*>(output);
  size_t in_left = input_bytes;
  size_t out_left = output_bytes;
  int outcome = 0;
  if (iconv(cd, &in, &in_left, &out, &out_left) == no_conversion) outcome = errno;
  at_once = output_bytes - out_left;
  if (outcome == 0 && iconv(cd, nullptr, nullptr, &out, &out_left) == no_conversion) {
    outcome = reset_failed;
  }
  with_reset = output_bytes - out_left;
  const int saved = errno;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  errno = saved;
  return outcome;
}

// An encoded entry: whether the code set holds the unit (as the encoder's
// holds() answers), and whether the unit stands alone: held, alone and twice
// in a row it converts at once to the bytes kept here, leaving nothing for
// the reset; not held, iconv refuses it as invalid, so best fit takes over.
// Text with a unit that does not stand alone goes through iconv. Apart,
// whether the unit composes with one before it.
constexpr uint32_t entry_probed = 1;
constexpr uint32_t entry_held = 2;
constexpr uint32_t entry_alone = 4;
constexpr unsigned entry_length_shift = 3;
constexpr uint32_t entry_length_mask = 3;
constexpr uint32_t entry_composes_second = 0x20;
constexpr unsigned entry_bytes_shift = 8;
constexpr size_t longest_kept_bytes = 3;
constexpr uint32_t entry_kept = entry_probed | entry_held | entry_alone;
constexpr uint32_t entry_lacked = entry_probed | entry_alone;
constexpr uint32_t entry_flag_mask = entry_kept;

inline bool is_kept(uint32_t entry) { return (entry & entry_flag_mask) == entry_kept; }
inline bool is_lacked(uint32_t entry) { return (entry & entry_flag_mask) == entry_lacked; }

// A decoded entry: a byte or pair that, alone and twice in a row, converts
// at once to one unit each time; a byte that starts a longer sequence; or
// anything else, for iconv.
constexpr uint32_t decoded_through_iconv = 1;
constexpr uint32_t decoded_lead = 2;
constexpr uint32_t decoded_unit = 3;
constexpr uint32_t decoded_kind_mask = 3;
constexpr unsigned decoded_unit_shift = 8;

uint32_t probe_encoding_alone(iconv_t cd, unsigned unit) {
  unsigned char units[2 * sizeof(utf16_unit)];
  write_unit(units, unit);
  write_unit(units + sizeof(utf16_unit), unit);
  unsigned char once[iconv_probe_bytes];
  size_t at_once = 0;
  size_t with_reset = 0;
  const int outcome = probe_once(cd, units, sizeof(utf16_unit), once, sizeof once, at_once, with_reset);
  if (outcome != 0) return outcome == EILSEQ ? entry_lacked : entry_probed;
  if (with_reset != at_once || at_once > longest_kept_bytes) return entry_probed | entry_held;
  // Twice in a row gives the same bytes twice only if nothing carried over.
  // Of glibc's code sets, none that keeps ASCII has a unit (nor, below, a
  // byte or pair) that passes the probe above and fails this one, every
  // unit, byte and pair probed: it stays for a module that keeps state past
  // a character without writing any at the reset, which the probe above
  // cannot see, and costs one call per unit, once.
  unsigned char twice[2 * iconv_probe_bytes];
  size_t twice_at_once = 0;
  size_t twice_with_reset = 0;
  if (probe_once(cd, units, sizeof units, twice, sizeof twice, twice_at_once, twice_with_reset) != 0 ||
      twice_with_reset != twice_at_once || twice_at_once != 2 * at_once ||
      memcmp(twice, once, at_once) != 0 || memcmp(twice + at_once, once, at_once) != 0) {
    return entry_probed | entry_held;
  }
  uint32_t entry = entry_kept | static_cast<uint32_t>(at_once) << entry_length_shift;
  for (size_t i = 0; i < at_once; ++i) {
    entry |= static_cast<uint32_t>(once[i]) << (entry_bytes_shift + i * bits_per_byte);
  }
  return entry;
}

uint32_t probe_encoding(iconv_t cd, unsigned unit) {
  return probe_encoding_alone(cd, unit) | (composes_as_second(unit) ? entry_composes_second : 0);
}

uint32_t probe_decoding(iconv_t cd, const unsigned char* bytes, size_t length) {
  unsigned char twice_bytes[4];
  memcpy(twice_bytes, bytes, length);
  memcpy(twice_bytes + length, bytes, length);
  unsigned char once[iconv_probe_bytes];
  size_t at_once = 0;
  size_t with_reset = 0;
  const int outcome = probe_once(cd, bytes, length, once, sizeof once, at_once, with_reset);
  if (outcome != 0) return outcome == EINVAL && length == 1 ? decoded_lead : decoded_through_iconv;
  if (with_reset != sizeof(utf16_unit) || at_once != with_reset) return decoded_through_iconv;
  const unsigned unit = read_unit(once);
  if (is_surrogate(unit)) return decoded_through_iconv;
  unsigned char twice[2 * iconv_probe_bytes];
  size_t twice_at_once = 0;
  size_t twice_with_reset = 0;
  if (probe_once(cd, twice_bytes, 2 * length, twice, sizeof twice, twice_at_once,
                 twice_with_reset) != 0 ||
      twice_with_reset != 2 * sizeof(utf16_unit) || twice_at_once != twice_with_reset ||
      read_unit(twice) != unit || read_unit(twice + sizeof(utf16_unit)) != unit) {
    return decoded_through_iconv;
  }
  return decoded_unit | static_cast<uint32_t>(unit) << decoded_unit_shift;
}

// Probes what the cache lacks and keeps the entry; 0 when no probe can be
// made. Out of line, so the loops that read the cache stay small.
__attribute__((noinline)) uint32_t probe_encoded(probed_entry& slot, lazy_descriptor& probe,
                                                 unsigned unit) {
  const iconv_t cd = probe.get();
  if (cd == closed_descriptor) return 0;
  const uint32_t entry = probe_encoding(cd, unit);
  slot.store(entry, std::memory_order_relaxed);
  return entry;
}

__attribute__((noinline)) uint32_t probe_decoded(probed_entry& slot, lazy_descriptor& probe,
                                                 const unsigned char* bytes, size_t length) {
  const iconv_t cd = probe.get();
  if (cd == closed_descriptor) return 0;
  const uint32_t entry = probe_decoding(cd, bytes, length);
  slot.store(entry, std::memory_order_relaxed);
  return entry;
}

// The entry for unit, probed first if need be; 0 when no probe can be made.
inline uint32_t encoded_entry(iconv_cache& cache, lazy_descriptor& probe, unsigned unit) {
  const uint32_t entry = cache.encoded[unit].load(std::memory_order_relaxed);
  return entry != 0 ? entry : probe_encoded(cache.encoded[unit], probe, unit);
}

inline uint32_t decoded_entry(probed_entry& slot, lazy_descriptor& probe,
                              const unsigned char* bytes, size_t length) {
  const uint32_t entry = slot.load(std::memory_order_relaxed);
  return entry != 0 ? entry : probe_decoded(slot, probe, bytes, length);
}

template <typename Sink>
bool put_kept(uint32_t entry, Sink& sink) {
  const unsigned length = (entry >> entry_length_shift) & entry_length_mask;
  for (unsigned i = 0; i < length; ++i) {
    if (!sink.put((entry >> (entry_bytes_shift + i * bits_per_byte)) & 0xFFu)) return false;
  }
  return true;
}

// The entry of what the encoder writes for a character the code set lacks:
// its best fit's, '?''s, or for a '?' the code set lacks itself, '?' as it
// is; 0 when that is for iconv to write.
uint32_t substitute_entry(iconv_cache& cache, lazy_descriptor& probe, unsigned character) {
  for (unsigned base = best_fit(character); base != 0; base = best_fit(base)) {
    const uint32_t entry = encoded_entry(cache, probe, base);
    if (!is_lacked(entry)) return is_kept(entry) ? entry : 0;
  }
  const uint32_t entry = encoded_entry(cache, probe, default_character);
  if (!is_lacked(entry)) return is_kept(entry) ? entry : 0;
  return entry_kept | 1u << entry_length_shift | uint32_t{default_character} << entry_bytes_shift;
}

// Encodes text from its start by the cache as far as every character stands
// alone, just as the encoder would: how many units it took; -1 after fail()
// when the sink is full.
template <typename Sink>
int encode_by_cache(const code_set& entry, const char* code_set_name, const utf16_unit* text,
                    int length, Sink& sink) {
  iconv_cache& cache = *entry.cache;
  lazy_descriptor probe(spare_of(&entry, &code_set::spare_probe), code_set_name, iconv_utf16_name);
  int i = 0;
  while (i < length) {
    unsigned character = text[i];
    if (is_surrogate(character)) break;
    int next = i + 1;
    while (next < length && text[next] >= composing_second_floor) {
      // Most units compose with nothing before them, which their entry says.
      const uint32_t second = encoded_entry(cache, probe, text[next]);
      if (second == 0) return i;
      if ((second & entry_composes_second) == 0) break;
      const unsigned composite = compose(character, text[next]);
      if (composite == 0) break;
      const uint32_t held = encoded_entry(cache, probe, composite);
      if (held == 0) return i;
      if ((held & entry_held) == 0) break;
      character = composite;
      ++next;
    }
    uint32_t found = encoded_entry(cache, probe, character);
    if (is_lacked(found)) found = substitute_entry(cache, probe, character);
    if (!is_kept(found)) return i;
    if (!put_kept(found, sink)) {
      fail(error_insufficient_buffer);
      return -1;
    }
    i = next;
  }
  return i;
}

// Decodes text from its start by the cache as far as each byte or pair
// stands alone, just as iconv would: how many bytes it took; -1 after fail()
// when the sink is full.
template <typename Sink>
int decode_by_cache(iconv_cache& cache, lazy_descriptor& probe, const unsigned char* text,
                    int length, Sink& sink) {
  int i = 0;
  while (i < length) {
    uint32_t found = decoded_entry(cache.decoded_byte[text[i]], probe, text + i, 1);
    int step = 1;
    if ((found & decoded_kind_mask) == decoded_lead && i + 1 < length) {
      found = decoded_entry(cache.decoded_pair[text[i] * byte_values + text[i + 1]], probe,
                            text + i, 2);
      step = 2;
    }
    if ((found & decoded_kind_mask) != decoded_unit) break;
    if (!sink.put(found >> decoded_unit_shift)) {
      fail(error_insufficient_buffer);
      return -1;
    }
    i += step;
  }
  return i;
}

}  // namespace

// Converts one whole input with iconv; the number of output bytes, or
// no_conversion with errno set. Leaves cd in its initial state.
size_t convert_once(iconv_t cd, const void* input, size_t input_bytes, unsigned char* output,
                    size_t output_bytes) {
  size_t at_once = 0;
  size_t with_reset = 0;
  return probe_once(cd, input, input_bytes, output, output_bytes, at_once, with_reset) == 0
             ? with_reset
             : no_conversion;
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

// Whether the cache may serve: only for a code set that keeps ASCII, which
// leaves out those with shift states or a byte order mark.
inline bool has_cache(const code_set* entry) {
  return entry != nullptr && entry->cache != nullptr && entry->ascii_compatible;
}

// Any code set, through iconv: an invalid byte becomes U+FFFD and decoding
// resumes at the next byte; an incomplete sequence at the end becomes one.
// Text that the cache holds throughout is converted without iconv; any
// other text is converted wholly by iconv, as what follows a character may
// depend on state that no probe of it alone shows.
template <typename Sink>
int decode_with_iconv(const code_set* entry, const char* code_set_name, const unsigned char* text,
                      int length, Sink& sink) {
  lazy_descriptor cd(spare_of(entry, &code_set::spare_decoder), iconv_utf16_name,
                     code_set_name);
  if (has_cache(entry)) {
    const int start = sink.count();
    const int done = decode_by_cache(*entry->cache, cd, text, length, sink);
    if (done < 0) return 0;
    if (done == length) return sink.count();
    sink.rewind(start);
  }
  if (cd.get() == closed_descriptor) return fail(error_no_unicode_translation);
  char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(text));
  size_t in_left = static_cast<size_t>(length);
  unsigned char chunk[iconv_decoding_chunk_bytes];
  while (in_left > 0) {
    char* out = reinterpret_cast<char*>(chunk);
    size_t out_left = sizeof chunk;
    const size_t result = iconv(cd.get(), &in, &in_left, &out, &out_left);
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
  if (iconv(cd.get(), nullptr, nullptr, &out, &out_left) == no_conversion) {
    return fail(error_no_unicode_translation);
  }
  if (!put_units(chunk, sizeof chunk - out_left, sink)) return fail(error_insufficient_buffer);
  return sink.count();
}

template <typename Sink>
int encode_with_iconv(const code_set* entry, const char* code_set_name, const utf16_unit* text,
                      int length, Sink& sink) {
  if (has_cache(entry)) {
    const int start = sink.count();
    const int done = encode_by_cache(*entry, code_set_name, text, length, sink);
    if (done < 0) return 0;
    if (done == length) return sink.count();
    sink.rewind(start);
  }
  iconv_session session(code_set_name, iconv_utf16_name,
                        spare_of(entry, &code_set::spare_encoder));
  if (!session.is_open()) return fail(error_no_unicode_translation);
  iconv_encoder<Sink> encoder(session.get(), entry, code_set_name, sink);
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
      bool held = false;
      if (!encoder.holds(composite, held)) return fail(encoder.error());
      if (!held) break;
      character = static_cast<utf16_unit>(composite);
      ++i;
    }
    if (!encoder.add(&character, 1)) return fail(encoder.error());
  }
  if (!encoder.finish()) return fail(encoder.error());
  return sink.count();
}

template int decode_with_iconv(const code_set*, const char*, const unsigned char*, int,
                               counting_units&);
template int decode_with_iconv(const code_set*, const char*, const unsigned char*, int,
                               writing_units&);
template int encode_with_iconv(const code_set*, const char*, const utf16_unit*, int,
                               counting_bytes&);
template int encode_with_iconv(const code_set*, const char*, const utf16_unit*, int,
                               writing_bytes&);

}  // namespace code_page
