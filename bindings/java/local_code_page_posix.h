#ifndef VX_JAVA_LOCAL_CODE_PAGE_POSIX_H
#define VX_JAVA_LOCAL_CODE_PAGE_POSIX_H

// Private to the POSIX code page layer: what its files share. Each kind of
// code set has a file of its own, and local_code_page_posix.cpp picks one
// for each call. A conversion writes into a sink that either counts or fills
// the caller's buffer, so one routine serves both modes of the Win32 calls.

#include <errno.h>
#include <iconv.h>
#include <limits.h>
#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <new>

#include "ascii_scan.h"
#include "local_code_page.h"
#include "utf16_unit.h"

namespace code_page {

using namespace utf16;

constexpr unsigned ascii_limit = ascii_scan::ascii_limit;
constexpr unsigned byte_values = 0x100;
constexpr unsigned bits_per_byte = 8;
constexpr unsigned char default_character = '?';

// Records error as this thread's last error and returns 0, the failure
// count of the Win32 calls.
int fail(long error);

// True when text[index] starts a surrogate pair that lies within length.
inline bool starts_pair(const utf16_unit* text, int index, int length) {
  return is_high_surrogate(text[index]) && index + 1 < length && is_low_surrogate(text[index + 1]);
}

// How many values to take at once from the ASCII value text[i]: a run of
// whole words, or just that one.
template <typename Unit>
int ascii_step(ascii_scan::runs<Unit>& runs, const Unit* text, int i, int length) {
  const size_t run = runs.at(text, static_cast<size_t>(i), static_cast<size_t>(length));
  return run > 0 ? static_cast<int>(run) : 1;
}

// Output of the Win32 calls when asked only for the count, which must fit
// their int result: past INT_MAX, put is false and overflowed() true.
template <typename Unit>
class counting_sink {
 public:
  static constexpr bool counts_only = true;
  // A count to start from, so tests reach the limit without gigabytes of text.
  explicit counting_sink(int start = 0) : count_(start) {}
  bool put(unsigned) {
    if (count_ == INT_MAX) return overflow();
    ++count_;
    return true;
  }
  template <typename Source>
  bool put_run(const Source*, int length) {
    if (length > INT_MAX - count_) return overflow();
    count_ += length;
    return true;
  }
  int count() const { return count_; }
  // Takes back what was put since the count was earlier.
  void rewind(int earlier) { count_ = earlier; }
  bool overflowed() const { return overflowed_; }

 private:
  bool overflow() {
    overflowed_ = true;
    return false;
  }
  int count_;
  bool overflowed_ = false;
};

// The result of a counting conversion: a count that an int cannot hold
// fails as an overflow, not as the full buffer the conversion reported.
template <typename Unit>
int counted(int result, const counting_sink<Unit>& sink) {
  return sink.overflowed() ? fail(error_arithmetic_overflow) : result;
}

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
  // Copies the run of whole words of ASCII from text[i] on, as far as the
  // buffer holds it, testing and copying in one pass; how many values, 0 when
  // not worth trying.
  template <typename Source>
  int copy_run(ascii_scan::runs<Source>& runs, const Source* text, int i, int length) {
    const int room = static_cast<int>(end_ - next_);
    const int end = length - i > room ? i + room : length;
    Unit* const out = next_;
    const size_t run = runs.copy_at(text, static_cast<size_t>(i), static_cast<size_t>(end), out);
    next_ = out + run;
    return static_cast<int>(run);
  }
  // Takes back the last value put, which stays in the buffer until the next
  // put overwrites it.
  void unput() { --next_; }
  int count() const { return static_cast<int>(next_ - buffer_); }
  // Takes back what was put since the count was earlier; it stays in the
  // buffer until overwritten.
  void rewind(int earlier) { next_ = buffer_ + earlier; }

 private:
  Unit* buffer_;
  Unit* next_;
  Unit* end_;
};

// The sinks every conversion is built for.
using counting_units = counting_sink<utf16_unit>;
using writing_units = writing_sink<utf16_unit>;
using counting_bytes = counting_sink<char>;
using writing_bytes = writing_sink<char>;

// Puts the ASCII value text[i] and the run of whole words of ASCII from it
// on, if any; how many values were put, 0 when the buffer is full.
template <typename Sink, typename Unit>
int put_ascii(ascii_scan::runs<Unit>& runs, const Unit* text, int i, int length, Sink& sink) {
  if constexpr (Sink::counts_only) {
    const int step = ascii_step(runs, text, i, length);
    return sink.put_run(text + i, step) ? step : 0;
  } else {
    const int run = sink.copy_run(runs, text, i, length);
    if (run > 0) return run;
    return sink.put(text[i]) ? 1 : 0;
  }
}

template <typename Sink, typename Unit>
int copy_ascii(const Unit* text, int length, Sink& sink) {
  if (!sink.put_run(text, length)) return fail(error_insufficient_buffer);
  return sink.count();
}

// A single-byte code set, tabulated once with iconv and then only read.
struct single_byte_table {
  utf16_unit to_utf16[byte_values];
  unsigned char from_utf16[bmp_size];             // exact, best fit or the code set's '?'
  unsigned char exact[bmp_size / bits_per_byte];  // set where from_utf16 is the character itself
};

inline bool has_exactly(const single_byte_table& table, unsigned unit) {
  return (table.exact[unit / bits_per_byte] >> (unit % bits_per_byte)) & 1u;
}

enum class code_set_kind { utf8, single_byte, multi_byte, unconvertible };

constexpr size_t longest_cached_code_set_name = 63;

// A conversion descriptor kept for the next conversion of a code set: null,
// or a descriptor in its initial state that whoever takes it owns.
using spare_descriptor = std::atomic<iconv_t>;

// What iconv does with each BMP unit, lone byte and pair of bytes of a
// multi-byte code set, found by probing each once, when a conversion first
// meets it (iconv_code_set.cpp has the format). Zero until probed; every
// thread probing the same value finds the same entry, so entries are stored
// and read without ordering or lock.
using probed_entry = std::atomic<uint32_t>;
struct iconv_cache {
  probed_entry encoded[bmp_size];
  probed_entry decoded_byte[byte_values];
  probed_entry decoded_pair[byte_values * byte_values];
};
static_assert(probed_entry::is_always_lock_free, "the cache is read on every thread without locks");

// The cache for a multi-byte code set, zero-filled (from calloc); never
// freed once published.
inline iconv_cache* start_iconv_cache(void* zeroed_memory) {
  return zeroed_memory != nullptr ? new (zeroed_memory) iconv_cache : nullptr;
}

// One code set the process has met; published once, never freed, and
// changed after only in what it keeps for speed.
struct code_set {
  const code_set* next;
  char name[longest_cached_code_set_name + 1];
  code_set_kind kind;
  bool ascii_compatible;           // whole-ASCII text converts byte for unit both ways
  const single_byte_table* table;  // for single_byte only
  iconv_cache* cache;              // for multi_byte, unless out of memory
  // Where nl_langinfo last gave this name: glibc never unloads the global
  // locale's data, so the same pointer is the same name.
  mutable std::atomic<const char*> seen_at;
  // For iconv: opening a descriptor costs more than converting a line.
  mutable spare_descriptor spare_decoder;
  mutable spare_descriptor spare_encoder;
  mutable spare_descriptor spare_probe;
};

// code_set_registry.cpp: the description of the code set of that name,
// made on first use; null when it cannot be kept (out of memory, or a name
// too long), and the code set is then converted through iconv by name.
const code_set* lookup_code_set(const char* name);

// iconv's name for the units we exchange; little-endian bytes are assembled
// by hand, so the host's byte order does not matter.
constexpr const char* iconv_utf16_name = "UTF-16LE";
constexpr size_t iconv_probe_bytes = 16;
constexpr size_t no_conversion = static_cast<size_t>(-1);

// Reads a little-endian UTF-16 unit from iconv's output.
inline unsigned read_unit(const unsigned char* bytes) {
  return bytes[0] | static_cast<unsigned>(bytes[1]) << bits_per_byte;
}

inline void write_unit(unsigned char* bytes, unsigned unit) {
  bytes[0] = static_cast<unsigned char>(unit);
  bytes[1] = static_cast<unsigned char>(unit >> bits_per_byte);
}

const iconv_t closed_descriptor = reinterpret_cast<iconv_t>(-1);

// The descriptor kept in spare (which may be null), or a new one; no lock: a
// thread that finds none opens its own. closed_descriptor when iconv_open fails.
inline iconv_t take_descriptor(spare_descriptor* spare, const char* to, const char* from) {
  const iconv_t kept =
      spare != nullptr ? spare->exchange(nullptr, std::memory_order_acquire) : nullptr;
  return kept != nullptr ? kept : iconv_open(to, from);
}

// Leaves cd in spare in its initial state, or closes it when there is no
// spare or another descriptor was left there meanwhile.
inline void give_back_descriptor(spare_descriptor* spare, iconv_t cd) {
  if (spare != nullptr) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv_t empty = nullptr;
    if (spare->compare_exchange_strong(empty, cd, std::memory_order_release,
                                       std::memory_order_relaxed)) {
      return;
    }
  }
  iconv_close(cd);
}

// An iconv conversion descriptor that closes itself, or with a spare, one
// taken from it and given back.
class iconv_session {
 public:
  iconv_session(const char* to, const char* from, spare_descriptor* spare = nullptr)
      : spare_(spare), cd_(take_descriptor(spare, to, from)) {}
  ~iconv_session() {
    if (is_open()) give_back_descriptor(spare_, cd_);
  }
  iconv_session(const iconv_session&) = delete;
  iconv_session& operator=(const iconv_session&) = delete;
  bool is_open() const { return cd_ != closed_descriptor; }
  iconv_t get() const { return cd_; }

 private:
  spare_descriptor* spare_;
  iconv_t cd_;
};

// iconv_code_set.cpp: converts one whole input; the number of output bytes,
// or no_conversion with errno set. Leaves cd in its initial state.
size_t convert_once(iconv_t cd, const void* input, size_t input_bytes, unsigned char* output,
                    size_t output_bytes);
bool multi_byte_ascii_compatible(iconv_t to_utf16, iconv_t from_utf16);

// single_byte_code_set.cpp: tabulates a code set that turns out to be
// single-byte; false when some byte starts a longer sequence or does not
// give exactly one unit.
bool tabulate_single_byte(iconv_t to_utf16, single_byte_table& table);
bool single_byte_ascii_compatible(const single_byte_table& table);

// The conversions, a pair for each kind of code set, built for the four
// sinks above. Each returns the sink's count, or 0 through fail().
template <typename Sink>
int decode_utf8(const unsigned char* text, int length, Sink& sink);
template <typename Sink>
int encode_utf8(const utf16_unit* text, int length, Sink& sink);
template <typename Sink>
int decode_single_byte(const code_set& entry, const unsigned char* text, int length, Sink& sink);
template <typename Sink>
int encode_single_byte(const code_set& entry, const utf16_unit* text, int length, Sink& sink);
// Through iconv, by name; entry, when there is one for the name, keeps the
// spare descriptors.
template <typename Sink>
int decode_with_iconv(const code_set* entry, const char* code_set_name, const unsigned char* text,
                      int length, Sink& sink);
template <typename Sink>
int encode_with_iconv(const code_set* entry, const char* code_set_name, const utf16_unit* text,
                      int length, Sink& sink);
template <typename Sink>
int decode_with_iconv(const char* code_set_name, const unsigned char* text, int length,
                      Sink& sink) {
  return decode_with_iconv(nullptr, code_set_name, text, length, sink);
}
template <typename Sink>
int encode_with_iconv(const char* code_set_name, const utf16_unit* text, int length, Sink& sink) {
  return encode_with_iconv(nullptr, code_set_name, text, length, sink);
}

}  // namespace code_page

#endif
