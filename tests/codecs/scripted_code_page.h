#ifndef VX_TESTS_CODECS_SCRIPTED_CODE_PAGE_H
#define VX_TESTS_CODECS_SCRIPTED_CODE_PAGE_H

#include <cstddef>
#include <vector>

// A stand-in for the local code page layer that converts like ASCII, records
// every call, and can be told to fail or miscount one of them.
struct code_page_call {
  int length;
  bool has_buffer;
  int capacity;
};

struct code_page_script {
  int failing_call = 0;   // 1-based; 0: none
  long failure_error = 0;  // reported for the failing call
  int miscounted_call = 0;  // this call answers one more than it converted
  long last_error = 0;
  bool keeps_ascii = false;  // false sends ASCII through the calls too
  bool is_utf8 = false;      // true copies plain UTF-8 as it is
  // Tables that map each byte to the unit of the same value and back, so
  // that text of units below 0x300 converts through them.
  bool single_byte_tables = false;
  // Results of this many values or more, terminator excluded, do not fit:
  // the conversions refuse them with 534 as the real layer does past INT_MAX.
  size_t length_limit = static_cast<size_t>(-1);
  std::vector<code_page_call> calls;
};

// The script the stand-in follows; reset between tests.
code_page_script& code_page_script_in_use();

#endif
