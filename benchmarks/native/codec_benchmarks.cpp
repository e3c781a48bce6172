// The four converters and the local code page layer next to memcpy and to
// glibc's iconv doing the same conversion, on ASCII, Latin-1 and CJK text.
// A case's input bytes are the length of its text in UTF-8.

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "local_code_page.h"
#include "raw_records.h"
#include "text_codecs.h"

namespace {

constexpr size_t text_sizes[] = {64, 2048, 1 << 20};
// Enough output room for any conversion here: four bytes per input byte.
constexpr size_t output_room_per_byte = 4;
constexpr size_t output_room_slack = 16;
const iconv_t no_iconv = reinterpret_cast<iconv_t>(-1);
constexpr char utf16_name[] = "UTF-16LE";
constexpr char utf8_name[] = "UTF-8";

struct text_kind {
  const char* name;
  const char16_t* pattern;
};

const text_kind ascii_text = {"ASCII", u"The quick brown fox jumps over the lazy dog, 0123456789. "};
const text_kind latin1_text = {"Latin-1", u"Gr\u00fc\u00dfe aus K\u00f6ln: caf\u00e9 cr\u00e8me, na\u00efve fa\u00e7ade. "};
const text_kind cjk_text = {
    "CJK", u"\u65e5\u672c\u8a9e\u306e\u6587\u7ae0\u3092\u5909\u63db\u3057\u307e\u3059\u3002"
           u"\u6f22\u5b57\u3001\u3072\u3089\u304c\u306a\u3001\u30ab\u30bf\u30ab\u30ca\u3002"};

// A locale and the code set iconv knows its local code page by.
struct local_setting {
  const char* locale;
  const char* code_set;
};

const local_setting utf8_locale = {"C.UTF-8", "UTF-8"};
const local_setting latin1_locale = {"en_US.ISO-8859-1", "ISO-8859-1"};
const local_setting eucjp_locale = {"ja_JP.EUC-JP", "EUC-JP"};

// Converts a whole text with iconv; false when iconv cannot.
bool iconv_whole(iconv_t cd, const void* input, size_t input_bytes, std::string* output) {
  output->assign(input_bytes * output_room_per_byte + output_room_slack, '\0');
  char* in = const_cast<char*>(static_cast<const char*>(input));
  char* out = &(*output)[0];
  size_t in_left = input_bytes;
  size_t out_left = output->size();
  bool done = iconv(cd, &in, &in_left, &out, &out_left) != static_cast<size_t>(-1) &&
              iconv(cd, nullptr, nullptr, &out, &out_left) != static_cast<size_t>(-1);
  output->resize(output->size() - out_left);
  return done;
}

bool convert_text(const char* to, const char* from, const void* input, size_t input_bytes,
                  std::string* output) {
  iconv_t cd = iconv_open(to, from);
  if (cd == no_iconv) {
    return false;
  }
  bool done = iconv_whole(cd, input, input_bytes, output);
  iconv_close(cd);
  return done;
}

// The same characters in each form, their UTF-8 at most size bytes long.
struct sample_text {
  std::u16string utf16;
  std::string utf8;
  std::string local;  // empty when the code set cannot hold the text
};

sample_text make_text(const text_kind& kind, size_t size, const char* code_set) {
  sample_text text;
  std::u16string pattern(kind.pattern);
  size_t utf8_bytes = 0;
  for (size_t i = 0;; ++i) {
    char16_t unit = pattern[i % pattern.size()];
    size_t unit_bytes = unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    if (utf8_bytes + unit_bytes > size) {
      break;
    }
    text.utf16 += unit;
    utf8_bytes += unit_bytes;
  }
  const size_t utf16_bytes = text.utf16.size() * sizeof(char16_t);
  convert_text(utf8_name, utf16_name, text.utf16.data(), utf16_bytes, &text.utf8);
  if (code_set != nullptr && !convert_text(code_set, utf16_name, text.utf16.data(), utf16_bytes, &text.local)) {
    text.local.clear();
  }
  return text;
}

bool enter_locale(benchmark::State& state, const local_setting& setting) {
  if (std::setlocale(LC_CTYPE, setting.locale) == nullptr) {
    state.SkipWithError((std::string("no locale ") + setting.locale + ": run scripts/setup.sh").c_str());
    return false;
  }
  return true;
}

enum class converter {
  utf8_to_utf16,
  utf16_to_utf8,
  utf8_to_local,
  local_to_utf8,
  local_to_utf16,
  utf16_to_local,
};

// A converter, what it is given and what iconv must produce from it.
struct conversion {
  converter id;
  const char* name;
  const char* from;  // iconv's name of the input's form; null for the local code set
  const char* to;
  bool local;        // runs in the setting's locale
};

const conversion conversions[] = {
    {converter::utf8_to_utf16, "utf8_to_utf16", utf8_name, utf16_name, false},
    {converter::utf16_to_utf8, "utf16_to_utf8", utf16_name, utf8_name, false},
    {converter::utf8_to_local, "utf8_to_local", utf8_name, nullptr, true},
    {converter::local_to_utf8, "local_to_utf8", nullptr, utf8_name, true},
    {converter::local_to_utf16, "local_code_page_to_utf16", nullptr, utf16_name, true},
    {converter::utf16_to_local, "utf16_to_local_code_page", utf16_name, nullptr, true},
};

std::string input_of(const conversion& c, const sample_text& text) {
  if (c.from == nullptr) {
    return text.local;
  }
  if (std::strcmp(c.from, utf16_name) == 0) {
    return std::string(reinterpret_cast<const char*>(text.utf16.data()), text.utf16.size() * sizeof(char16_t));
  }
  return text.utf8;
}

// Where the local code page layer writes: sized once, reused by every call.
struct layer_output {
  std::vector<utf16_unit> units;
  std::string bytes;
  int count = 0;
};

// One call of our converter the way the bridge makes it: the four converters
// return a fresh buffer for the caller to free; the layer counts, then
// converts. Null when the converter failed.
const void* call_ours(converter id, const sample_text& text, layer_output* layer, void** owned) {
  *owned = nullptr;
  char* bytes = nullptr;
  switch (id) {
    case converter::utf8_to_utf16:
      return *owned = utf8_to_utf16(text.utf8.c_str());
    case converter::utf16_to_utf8:
      return *owned = utf16_to_utf8(text.utf16.c_str());
    case converter::utf8_to_local:
      return utf8_to_local(text.utf8.c_str(), &bytes) == 0 ? (*owned = bytes) : nullptr;
    case converter::local_to_utf8:
      return local_to_utf8(text.local.c_str(), &bytes) == 0 ? (*owned = bytes) : nullptr;
    case converter::local_to_utf16: {
      const int length = static_cast<int>(text.local.size());
      layer->count = local_code_page_to_utf16(text.local.c_str(), length, nullptr, 0);
      const bool done = layer->count > 0 &&
          local_code_page_to_utf16(text.local.c_str(), length, layer->units.data(), layer->count) == layer->count;
      return done ? layer->units.data() : nullptr;
    }
    case converter::utf16_to_local: {
      const int length = static_cast<int>(text.utf16.size());
      layer->count = utf16_to_local_code_page(text.utf16.c_str(), length, nullptr, 0);
      const bool done = layer->count > 0 &&
          utf16_to_local_code_page(text.utf16.c_str(), length, &layer->bytes[0], layer->count) == layer->count;
      return done ? layer->bytes.data() : nullptr;
    }
  }
  return nullptr;
}

// The bytes a call_ours output holds, to compare with iconv's.
std::string output_bytes(converter id, const void* output, const layer_output& layer) {
  switch (id) {
    case converter::utf8_to_utf16: {
      const utf16_unit* units = static_cast<const utf16_unit*>(output);
      size_t count = 0;
      while (units[count] != 0) ++count;
      return std::string(static_cast<const char*>(output), count * sizeof(utf16_unit));
    }
    case converter::local_to_utf16:
      return std::string(static_cast<const char*>(output), static_cast<size_t>(layer.count) * sizeof(utf16_unit));
    case converter::utf16_to_local:
      return std::string(static_cast<const char*>(output), static_cast<size_t>(layer.count));
    default:
      return std::string(static_cast<const char*>(output));
  }
}

void measure_ours(benchmark::State& state, const conversion& c, const local_setting& setting,
                  const sample_text& text) {
  if (c.local && !enter_locale(state, setting)) return;
  layer_output layer;
  layer.units.resize(text.local.size() + 1);
  layer.bytes.resize(text.utf16.size() * output_room_per_byte + output_room_slack);
  void* owned = nullptr;
  const void* output = call_ours(c.id, text, &layer, &owned);
  if (output == nullptr) {
    state.SkipWithError("the converter failed");
    return;
  }
  const std::string ours = output_bytes(c.id, output, layer);
  std::free(owned);
  const std::string input = input_of(c, text);
  std::string expected;
  if (!convert_text(c.to != nullptr ? c.to : setting.code_set, c.from != nullptr ? c.from : setting.code_set,
                    input.data(), input.size(), &expected) || expected != ours) {
    state.SetLabel("output differs from iconv");
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(call_ours(c.id, text, &layer, &owned));
    benchmark::ClobberMemory();
    std::free(owned);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.utf8.size()));
}

// glibc's iconv doing the same conversion into a buffer made beforehand.
void measure_iconv(benchmark::State& state, const conversion& c, const local_setting& setting,
                   const sample_text& text) {
  const char* to = c.to != nullptr ? c.to : setting.code_set;
  const char* from = c.from != nullptr ? c.from : setting.code_set;
  iconv_t cd = iconv_open(to, from);
  if (cd == no_iconv) {
    state.SkipWithError("iconv cannot make this conversion");
    return;
  }
  const std::string input = input_of(c, text);
  std::string output(input.size() * output_room_per_byte + output_room_slack, '\0');
  for (auto _ : state) {
    char* in = const_cast<char*>(input.data());
    char* out = &output[0];
    size_t in_left = input.size();
    size_t out_left = output.size();
    benchmark::DoNotOptimize(iconv(cd, &in, &in_left, &out, &out_left));
    iconv(cd, nullptr, nullptr, &out, &out_left);
    benchmark::ClobberMemory();
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.utf8.size()));
}

void measure_memcpy(benchmark::State& state, const sample_text& text) {
  std::string copy(text.utf8.size(), '\0');
  for (auto _ : state) {
    std::memcpy(&copy[0], text.utf8.data(), text.utf8.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.utf8.size()));
}

// Texts live as long as the process: the benchmarks hold references to them.
std::vector<sample_text*> texts;

const sample_text& keep(sample_text text) {
  texts.push_back(new sample_text(std::move(text)));
  return *texts.back();
}

void register_conversion(const conversion& c, const text_kind& kind, const local_setting& setting) {
  for (size_t size : text_sizes) {
    const sample_text& text = keep(make_text(kind, size, setting.code_set));
    if (c.local && text.local.empty()) {
      continue;
    }
    native_case fields;
    fields.group = "codecs";
    fields.operation = c.name;
    fields.text = kind.name;
    if (c.local) {
      fields.code_set = setting.code_set;
    }
    fields.input_bytes = static_cast<long long>(size);
    fields.subject = "ours";
    register_case(fields, [&c, &setting, &text](benchmark::State& state) { measure_ours(state, c, setting, text); });
    fields.subject = "iconv";
    register_case(fields, [&c, &setting, &text](benchmark::State& state) { measure_iconv(state, c, setting, text); });
  }
}

}  // namespace

void register_codec_benchmarks() {
  for (size_t size : text_sizes) {
    const sample_text& text = keep(make_text(ascii_text, size, nullptr));
    native_case fields;
    fields.group = "codecs";
    fields.operation = "memcpy";
    fields.text = ascii_text.name;
    fields.input_bytes = static_cast<long long>(size);
    fields.subject = "memcpy";
    register_case(fields, [&text](benchmark::State& state) { measure_memcpy(state, text); });
  }
  for (const conversion& c : conversions) {
    if (c.local) continue;
    for (const text_kind* kind : {&ascii_text, &latin1_text, &cjk_text}) {
      register_conversion(c, *kind, utf8_locale);
    }
  }
  const struct {
    const text_kind* kind;
    const local_setting* setting;
  } local_cases[] = {
      {&ascii_text, &utf8_locale},
      {&ascii_text, &latin1_locale},
      {&latin1_text, &latin1_locale},
      {&cjk_text, &eucjp_locale},
  };
  for (const conversion& c : conversions) {
    if (!c.local) continue;
    for (const auto& local_case : local_cases) {
      register_conversion(c, *local_case.kind, *local_case.setting);
    }
  }
}
