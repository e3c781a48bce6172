#ifndef VX_TESTS_CODECS_SCRIPTED_CODE_PAGE_H
#define VX_TESTS_CODECS_SCRIPTED_CODE_PAGE_H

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
  std::vector<code_page_call> calls;
};

// The script the stand-in follows; reset between tests.
code_page_script& code_page_script_in_use();

#endif
