// A change of LC_CTYPE while a conversion runs: the conversion keeps to the
// code set it started in, so its result is that code set's whole conversion,
// never a count from one code set and text from another.

#include <gtest/gtest.h>
#include <locale.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "allocation_control.h"
#include "test_support.h"
#include "text_codecs.h"

namespace {

const char utf8_locale[] = "C.UTF-8";
const char latin1_locale[] = "en_US.ISO-8859-1";
const char euc_jp_locale[] = "ja_JP.EUC-JP";
const char big5_hkscs_locale[] = "zh_HK.BIG5-HKSCS";

// A converter's whole outcome: its result and, when it succeeded, its text.
struct outcome {
  int result;
  std::string text;
};

bool operator==(const outcome& a, const outcome& b) {
  return a.result == b.result && a.text == b.text;
}
bool operator<(const outcome& a, const outcome& b) {
  return a.result != b.result ? a.result < b.result : a.text < b.text;
}

std::string describe(const outcome& o) {
  return o.result == 0 ? hex_bytes(o.text) : "failed (" + std::to_string(o.result) + ")";
}

outcome convert(bool to_local, const std::string& input) {
  const exact_text text(input);
  char* out = nullptr;
  outcome o;
  o.result = to_local ? utf8_to_local(text.get(), &out) : local_to_utf8(text.get(), &out);
  if (o.result == 0 && out != nullptr) o.text = out;
  free(out);
  return o;
}

struct switch_case {
  const char* name;
  bool to_local;  // utf8_to_local, else local_to_utf8
  const char* started_in;
  const char* switched_to;
  std::string input;
};

void PrintTo(const switch_case& c, std::ostream* os) { *os << c.name; }

// Each input takes the path through UTF-16 in the locale it starts in, and
// converts differently, in count or in text, in the one switched to.
const switch_case switch_cases[] = {
    {"to_local_euc_jp_to_latin1", true, euc_jp_locale, latin1_locale, "\xE3\x81\x82"},
    {"to_local_latin1_to_euc_jp", true, latin1_locale, euc_jp_locale, "e\xCC\x81"},
    {"to_local_utf8_to_euc_jp", true, utf8_locale, euc_jp_locale, "\xED\xA0\xBD\xED\xB8\x80"},
    {"to_local_big5_hkscs_to_utf8", true, big5_hkscs_locale, utf8_locale, "\xE4\xB8\xAD"},
    {"from_local_euc_jp_to_latin1", false, euc_jp_locale, latin1_locale, "\xA4\xA2"},
    {"from_local_utf8_to_latin1", false, utf8_locale, latin1_locale, "\xF0\x9F\x98\x80"},
    {"from_local_big5_hkscs_to_euc_jp", false, big5_hkscs_locale, euc_jp_locale, "\xA4\xA4"},
};

class switch_during_conversion : public testing::TestWithParam<switch_case> {};

void switch_at_chosen_allocation(int call, void* context) {
  const std::pair<int, const char*>& chosen = *static_cast<std::pair<int, const char*>*>(context);
  if (call == chosen.first) setlocale(LC_CTYPE, chosen.second);
}

// For each allocation the conversion makes, a run that switches the
// locale just before it: every run gives what the starting locale gives.
TEST_P(switch_during_conversion, gives_the_conversion_of_the_locale_it_started_in) {
  const switch_case& c = GetParam();
  for (const char* locale : {c.started_in, c.switched_to}) {
    scoped_ctype_locale probe(locale);
    ASSERT_TRUE(probe.active()) << missing_locale_message(locale);
    convert(c.to_local, c.input);  // registers the code set first
  }
  outcome alone;
  outcome switched;
  {
    scoped_ctype_locale in_locale(c.started_in);
    alone = convert(c.to_local, c.input);
  }
  {
    scoped_ctype_locale in_locale(c.switched_to);
    switched = convert(c.to_local, c.input);
  }
  ASSERT_EQ(alone.result, 0);
  ASSERT_FALSE(alone == switched) << "the case shows nothing: both locales give " << describe(alone);

  int allocations = 0;
  for (int chosen = 1; chosen == 1 || chosen <= allocations; ++chosen) {
    SCOPED_TRACE("switch before allocation " + std::to_string(chosen));
    scoped_ctype_locale in_locale(c.started_in);
    std::pair<int, const char*> context(chosen, c.switched_to);
    outcome got;
    stderr_capture capture;
    {
      allocation_watch watch(0);
      watch.on_each_allocation(switch_at_chosen_allocation, &context);
      got = convert(c.to_local, c.input);
      allocations = watch.allocations();
    }
    EXPECT_EQ(capture.finish(), "");
    EXPECT_EQ(describe(got), describe(alone));
  }
  EXPECT_GT(allocations, 0) << "no allocation to switch at";
}

INSTANTIATE_TEST_SUITE_P(converters, switch_during_conversion, testing::ValuesIn(switch_cases),
                         [](const testing::TestParamInfo<switch_case>& info) {
                           return std::string(info.param.name);
                         });

// Threads converting while another switches the locale as fast as it can:
// every result is some one locale's whole conversion, and none fails.
TEST(switch_while_converting, every_result_is_one_locales_whole_conversion) {
  const char* const locales[] = {utf8_locale, latin1_locale, euc_jp_locale, big5_hkscs_locale};
  struct stressed_text {
    bool to_local;
    std::string input;
    std::set<outcome> accepted;
  };
  std::vector<stressed_text> texts = {
      {true, "\xE3\x81\x82 caf\xC3\xA9", {}},
      {true, "e\xCC\x81\xED\xA0\xBD\xED\xB8\x80", {}},
      {true, "\xE4\xB8\xAD\xE6\x96\x87", {}},
      {false, "\xA4\xA2\xA4\xA4", {}},
      {false, "\xF0\x9F\x98\x80 \xC3\xA9", {}},
  };
  for (const char* locale : locales) {
    scoped_ctype_locale in_locale(locale);
    ASSERT_TRUE(in_locale.active()) << missing_locale_message(locale);
    for (stressed_text& t : texts) t.accepted.insert(convert(t.to_local, t.input));
  }

  constexpr int converting_threads = 4;
  constexpr int rounds_per_thread = 400;
  constexpr int switches_at_most = 200000;
  std::atomic<int> finished{0};
  std::atomic<int> wrong{0};
  std::mutex first_mutex;
  std::string first;
  {
    scoped_ctype_locale start(utf8_locale);
    std::thread switcher([&] {
      for (int i = 0; finished.load() < converting_threads && i < switches_at_most; ++i) {
        setlocale(LC_CTYPE, locales[i % (sizeof locales / sizeof locales[0])]);
      }
    });
    std::vector<std::thread> threads;
    for (int n = 0; n < converting_threads; ++n) {
      threads.emplace_back([&] {
        for (int round = 0; round < rounds_per_thread; ++round) {
          for (const stressed_text& t : texts) {
            const outcome got = convert(t.to_local, t.input);
            if (t.accepted.count(got) == 0 && wrong.fetch_add(1) == 0) {
              std::lock_guard<std::mutex> lock(first_mutex);
              first = hex_bytes(t.input) + " gave " + describe(got);
            }
          }
        }
        finished.fetch_add(1);
      });
    }
    for (std::thread& thread : threads) thread.join();
    switcher.join();
  }
  EXPECT_EQ(wrong.load(), 0) << "first: " << first;
}

}  // namespace
