// Threads converting at once, as the client's threads and Java's do: the
// code set registry, the iconv cache and its spare descriptors are shared
// without locks, and every thread must still get what one thread alone gets.
// Short and bounded; under ThreadSanitizer they show the sharing race-free.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "text_codecs.h"

namespace {

const char* const stress_locales[] = {"C.UTF-8", "en_US.ISO-8859-1", "ja_JP.EUC-JP",
                                      "zh_HK.BIG5-HKSCS"};

// Modified UTF-8 from the VM: ASCII, Latin-1, kanji, a mark to compose, a
// kana with its voicing mark, a surrogate pair, and ASCII around kanji long
// enough for the block-wise scans.
const char* const stress_texts[] = {
    "plain ascii command 42",
    "caf\xC3\xA9 cr\xC3\xA8me",
    "\xE4\xB8\xAD\xE6\x96\x87\xE6\x97\xA5\xE6\x9C\xAC",
    "e\xCC\x81 and A\xCC\x8A",
    "\xE3\x81\x8B\xE3\x82\x99",
    "\xED\xA0\xBD\xED\xB8\x80",
    "status: ready \xE4\xB8\xAD and then some more ASCII after it, past a block",
};

constexpr int converting_threads = 6;
constexpr int rounds_per_thread = 150;

// One text's conversions under one locale: to the local code page, and those
// local bytes back.
struct conversion {
  bool to_local_ok;
  std::string local;
  bool back_ok;
  std::string back;
};

conversion convert_both_ways(const char* text) {
  conversion result = {false, "", false, ""};
  char* local = nullptr;
  result.to_local_ok = utf8_to_local(text, &local) == 0 && local != nullptr;
  if (result.to_local_ok) {
    result.local = local;
    char* back = nullptr;
    if (!result.local.empty()) {
      result.back_ok = local_to_utf8(local, &back) == 0 && back != nullptr;
      if (result.back_ok) result.back = back;
    }
    free(back);
  }
  free(local);
  return result;
}

bool operator==(const conversion& a, const conversion& b) {
  return a.to_local_ok == b.to_local_ok && a.local == b.local && a.back_ok == b.back_ok &&
         a.back == b.back;
}

std::string describe(const conversion& c) {
  return (c.to_local_ok ? hex_bytes(c.local) : std::string("failed")) + " / " +
         (c.back_ok ? hex_bytes(c.back) : std::string("no way back"));
}

// The first mismatch any thread saw, and how many there were.
class mismatches {
 public:
  void note(const std::string& what) {
    if (count_.fetch_add(1) == 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      first_ = what;
    }
  }
  int count() const { return count_.load(); }
  std::string first() {
    std::lock_guard<std::mutex> lock(mutex_);
    return first_;
  }

 private:
  std::atomic<int> count_{0};
  std::mutex mutex_;
  std::string first_;
};

TEST(concurrent_conversion, every_thread_gets_what_one_thread_alone_gets) {
  for (const char* locale : stress_locales) {
    SCOPED_TRACE(locale);
    scoped_ctype_locale in_locale(locale);
    ASSERT_TRUE(in_locale.active()) << missing_locale_message(locale);
    std::vector<conversion> expected;
    for (const char* text : stress_texts) expected.push_back(convert_both_ways(text));

    mismatches seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < converting_threads; ++t) {
      threads.emplace_back([&] {
        for (int round = 0; round < rounds_per_thread; ++round) {
          for (size_t i = 0; i < expected.size(); ++i) {
            const conversion got = convert_both_ways(stress_texts[i]);
            if (!(got == expected[i])) {
              seen.note(hex_bytes(stress_texts[i]) + ": " + describe(got) + ", alone " +
                        describe(expected[i]));
            }
          }
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(seen.count(), 0) << "first: " << seen.first();
  }
}

}  // namespace
