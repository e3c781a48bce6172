#ifndef VX_STANDIN_RECORDS_H
#define VX_STANDIN_RECORDS_H

// What the client functions received and what tests scripted them to do.

#include <atomic>

#include "vx_standin.h"

// Read inline, so that a call neither recorded nor scripted costs the client
// function two loads and no call: benchmarks measure the bridge, not this.
extern std::atomic<bool> recording_calls;
extern std::atomic<bool> anything_scripted;

void record_call_locked(vxs_function function, const int* ints, int int_count, const char* text);
int scripted_result_locked(vxs_function function, int fallback);

// Notes one call with its integer and text arguments (text may be null).
inline void record_call(vxs_function function, const int* ints, int int_count, const char* text) {
  if (recording_calls.load(std::memory_order_relaxed)) {
    record_call_locked(function, ints, int_count, text);
  }
}
inline void record_call(vxs_function function) { record_call(function, nullptr, 0, nullptr); }

void record_result_start_locked(vxs_function function, const char* result);

// Notes what the caller's result buffer held at its start when handed over.
inline void record_result_start(vxs_function function, const char* result) {
  if (recording_calls.load(std::memory_order_relaxed) && result != nullptr) {
    record_result_start_locked(function, result);
  }
}

// Switches LC_CTYPE as vxs_script_ctype_switch scripted for function, if it did.
void switch_scripted_ctype(vxs_function function);

// Forgets every call and script, and turns recording back on.
void clear_records();

// The scripted result if there is one, else fallback.
inline int scripted_result(vxs_function function, int fallback) {
  return anything_scripted.load(std::memory_order_acquire) ? scripted_result_locked(function, fallback) : fallback;
}

// Writes into buffer as scripted (the bytes and a NUL, the bytes alone, or
// nothing); false when nothing is scripted.
bool copy_scripted_text(vxs_function function, char* buffer);

// The scripted registration backlog, malloc'd for the caller to free, and
// no longer scripted; null when there is none.
char* take_registration_backlog();

#endif
