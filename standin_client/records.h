#ifndef VX_STANDIN_RECORDS_H
#define VX_STANDIN_RECORDS_H

// What the client functions received and what tests scripted them to do.

#include "vx_standin.h"

// Notes one call with its integer and text arguments (text may be null).
void record_call(vxs_function function, const int* ints, int int_count, const char* text);
inline void record_call(vxs_function function) { record_call(function, nullptr, 0, nullptr); }

// Forgets every call and script, and turns recording back on.
void clear_records();

// The scripted result if there is one, else fallback.
int scripted_result(vxs_function function, int fallback);

// Copies the scripted bytes and a NUL into buffer; false when none are scripted.
bool copy_scripted_text(vxs_function function, char* buffer);

#endif
