#include "test_support.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

exact_text::exact_text(const std::string& bytes) : bytes_(new char[bytes.size() + 1]) {
  memcpy(bytes_.get(), bytes.c_str(), bytes.size() + 1);
}

exact_units::exact_units(const unit_string& units) : units_(new utf16_unit[units.size() + 1]) {
  for (size_t i = 0; i <= units.size(); ++i) units_[i] = units.c_str()[i];
}

unit_string units_of(const utf16_unit* text) { return unit_string(text); }

std::string hex_bytes(const std::string& bytes) {
  std::string out;
  char piece[4];
  for (unsigned char byte : bytes) {
    snprintf(piece, sizeof piece, "%02X ", byte);
    out += piece;
  }
  return out.empty() ? "(empty)" : out;
}

std::string hex_units(const unit_string& units) {
  std::string out;
  char piece[6];
  for (utf16_unit unit : units) {
    snprintf(piece, sizeof piece, "%04X ", static_cast<unsigned>(unit));
    out += piece;
  }
  return out.empty() ? "(empty)" : out;
}

stderr_capture::stderr_capture() {
  fflush(stderr);
  saved_fd_ = dup(STDERR_FILENO);
  FILE* file = tmpfile();
  capture_fd_ = dup(fileno(file));
  fclose(file);
  dup2(capture_fd_, STDERR_FILENO);
}

std::string stderr_capture::finish() {
  if (finished_) return std::string();
  finished_ = true;
  fflush(stderr);
  dup2(saved_fd_, STDERR_FILENO);
  close(saved_fd_);
  std::string captured;
  char block[256];
  lseek(capture_fd_, 0, SEEK_SET);
  for (ssize_t got; (got = read(capture_fd_, block, sizeof block)) > 0;) {
    captured.append(block, static_cast<size_t>(got));
  }
  close(capture_fd_);
  return captured;
}

stderr_capture::~stderr_capture() { finish(); }

scoped_ctype_locale::scoped_ctype_locale(const std::string& name)
    : active_(setlocale(LC_CTYPE, name.c_str()) != nullptr) {}

scoped_ctype_locale::~scoped_ctype_locale() { setlocale(LC_CTYPE, "C"); }

std::string missing_locale_message(const std::string& name) {
  const size_t dot = name.find('.');
  const std::string language = name.substr(0, dot);
  const std::string charmap = dot == std::string::npos ? "UTF-8" : name.substr(dot + 1);
  return "locale " + name + " is missing on this machine; create it with scripts/setup.sh, or: localedef -c -i " +
         language + " -f " + charmap + " " + name;
}
