#ifndef VX_TESTS_CODECS_TEST_SUPPORT_H
#define VX_TESTS_CODECS_TEST_SUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include "text_codecs.h"

using unit_string = std::basic_string<utf16_unit>;

// What an out-parameter holds before a call that must leave it alone.
inline char untouched_target;
inline char* const untouched = &untouched_target;

// A zero-terminated copy in a heap block of exactly its size, so the
// sanitizers see any read past the terminator.
class exact_text {
 public:
  explicit exact_text(const std::string& bytes);
  const char* get() const { return bytes_.get(); }

 private:
  std::unique_ptr<char[]> bytes_;
};

class exact_units {
 public:
  explicit exact_units(const unit_string& units);
  const utf16_unit* get() const { return units_.get(); }

 private:
  std::unique_ptr<utf16_unit[]> units_;
};

// The units of a zero-terminated buffer, up to the terminator.
unit_string units_of(const utf16_unit* text);

// "C3 A9" style, for failure messages.
std::string hex_bytes(const std::string& bytes);
std::string hex_units(const unit_string& units);

// Everything written to stderr (the file descriptor) while alive.
class stderr_capture {
 public:
  stderr_capture();
  ~stderr_capture();
  stderr_capture(const stderr_capture&) = delete;
  stderr_capture& operator=(const stderr_capture&) = delete;
  // Stops capturing and returns what was written.
  std::string finish();

 private:
  int saved_fd_;
  int capture_fd_;
  bool finished_ = false;
};

// Switches LC_CTYPE for the process and puts "C" back when destroyed.
class scoped_ctype_locale {
 public:
  explicit scoped_ctype_locale(const std::string& name);
  ~scoped_ctype_locale();
  scoped_ctype_locale(const scoped_ctype_locale&) = delete;
  scoped_ctype_locale& operator=(const scoped_ctype_locale&) = delete;
  bool active() const { return active_; }

 private:
  bool active_;
};

// How to make a locale that the tests need but the machine lacks.
std::string missing_locale_message(const std::string& name);

#endif
