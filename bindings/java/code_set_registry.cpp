// The code sets the process has met, each described once: its kind, whether
// it keeps ASCII, and for a single-byte one its tables. Published lock-free
// and never freed, so readers on any thread need no lock.

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <type_traits>

#include "local_code_page_posix.h"

namespace code_page {

namespace {

static_assert(std::is_trivially_destructible<std::atomic<const code_set*>>::value,
              "the registry must need no destructor at exit");
std::atomic<const code_set*> known_code_sets{nullptr};

const code_set* find_code_set(const code_set* first, const char* name) {
  for (const code_set* entry = first; entry != nullptr; entry = entry->next) {
    if (strcmp(entry->name, name) == 0) return entry;
  }
  return nullptr;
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

}  // namespace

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

}  // namespace code_page
