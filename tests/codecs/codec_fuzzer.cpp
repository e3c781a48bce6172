// libFuzzer target: the decoder never reads past the terminator (the input
// sits in a heap block of exactly its size), text round-trips through both
// codecs, and the local code page layer keeps to its contracts.

#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "text_codecs.h"

namespace {

constexpr unsigned ascii_limit = 0x80;
constexpr unsigned continuation_mask = 0xC0;
constexpr unsigned continuation_bits = 0x80;

struct fuzzed_locale {
  const char* name;
  bool local_text_round_trips;  // every byte string without zero comes back
  bool utf8;
  locale_t handle;
};

fuzzed_locale fuzzed_locales[] = {
    {"C.UTF-8", false, true, nullptr},
    {"en_US.ISO-8859-1", true, false, nullptr},
    {"ja_JP.EUC-JP", false, false, nullptr},
};

[[noreturn]] void violated(const char* what) {
  fprintf(stderr, "codec property violated: %s\n", what);
  __builtin_trap();
}

bool is_continuation(unsigned char byte) { return (byte & continuation_mask) == continuation_bits; }

// Modified UTF-8 as the VM writes it, less the encoded zero (C0 80), which
// ends the text for every later step and so cannot come back.
bool is_modified_utf8(const unsigned char* text) {
  for (size_t i = 0; text[i] != 0;) {
    const unsigned lead = text[i];
    if (lead < ascii_limit) {
      i += 1;
    } else if (lead >= 0xC2 && lead <= 0xDF && is_continuation(text[i + 1])) {
      i += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF && is_continuation(text[i + 1]) &&
               is_continuation(text[i + 2]) && (lead != 0xE0 || text[i + 1] >= 0xA0)) {
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// Well-formed UTF-8 (no surrogates, no overlong forms, at most U+10FFFF).
bool is_utf8(const unsigned char* text) {
  for (size_t i = 0; text[i] != 0;) {
    const unsigned lead = text[i];
    unsigned low = 0x80;
    unsigned high = 0xBF;
    size_t trailing;
    if (lead < ascii_limit) {
      trailing = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      trailing = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trailing = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trailing = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (trailing > 0 && (text[i + 1] < low || text[i + 1] > high)) return false;
    for (size_t k = 2; k <= trailing; ++k) {
      if (!is_continuation(text[i + k])) return false;
    }
    i += trailing + 1;
  }
  return true;
}

size_t unit_length(const utf16_unit* units) {
  size_t length = 0;
  while (units[length] != 0) ++length;
  return length;
}

void check_codecs(const char* text) {
  utf16_unit* units = utf8_to_utf16(text);
  if (units == nullptr) return;
  char* back = utf16_to_utf8(units);
  if (back != nullptr) {
    if (is_modified_utf8(reinterpret_cast<const unsigned char*>(text)) && strcmp(back, text) != 0) {
      violated("utf16_to_utf8(utf8_to_utf16(x)) != x for valid modified UTF-8");
    }
    if (!is_modified_utf8(reinterpret_cast<const unsigned char*>(back))) {
      violated("the encoder wrote something other than modified UTF-8");
    }
    utf16_unit* again = utf8_to_utf16(back);
    if (again != nullptr) {
      const size_t length = unit_length(units);
      if (unit_length(again) != length || memcmp(again, units, length * sizeof(utf16_unit)) != 0) {
        violated("utf8_to_utf16(utf16_to_utf8(u)) != u");
      }
      free(again);
    }
    free(back);
  }
  free(units);
}

void check_local_code_page(const fuzzed_locale& locale, const char* text) {
  const locale_t previous = uselocale(locale.handle);

  char* local = nullptr;
  if (utf8_to_local(text, &local) == 0 && local != nullptr) {
    char* java = nullptr;
    if (local[0] != 0 && local_to_utf8(local, &java) == 0 && java != nullptr) free(java);
    free(local);
  }

  // The same bytes as client text coming back.
  char* java = nullptr;
  if (text[0] != 0 && local_to_utf8(text, &java) == 0 && java != nullptr) {
    if (!is_modified_utf8(reinterpret_cast<const unsigned char*>(java))) {
      violated("local_to_utf8 wrote something other than modified UTF-8");
    }
    const bool should_come_back =
        locale.local_text_round_trips ||
        (locale.utf8 && is_utf8(reinterpret_cast<const unsigned char*>(text)));
    char* again = nullptr;
    if (should_come_back && utf8_to_local(java, &again) == 0 && again != nullptr) {
      if (strcmp(again, text) != 0) violated("client text did not come back unchanged");
      free(again);
    }
    free(java);
  }

  uselocale(previous);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (fuzzed_locale& locale : fuzzed_locales) {
    locale.handle = newlocale(LC_CTYPE_MASK, locale.name, nullptr);
    if (locale.handle == nullptr) {
      fprintf(stderr, "locale %s is missing; create it with localedef before fuzzing\n",
              locale.name);
      exit(1);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* zero = static_cast<const uint8_t*>(memchr(data, 0, size));
  const size_t length = zero != nullptr ? static_cast<size_t>(zero - data) : size;
  char* text = static_cast<char*>(malloc(length + 1));
  if (text == nullptr) return 0;
  memcpy(text, data, length);
  text[length] = 0;

  check_codecs(text);
  for (const fuzzed_locale& locale : fuzzed_locales) check_local_code_page(locale, text);

  free(text);
  return 0;
}
