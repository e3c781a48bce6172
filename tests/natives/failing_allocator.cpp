#include "failing_allocator.h"

#include <cstddef>

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void __real_free(void* p);
}

namespace {

bool armed = false;
int countdown = 0;
bool failed = false;
int outstanding = 0;

// True when this allocation is the one to fail.
bool fail_this_one() {
  if (!armed) {
    return false;
  }
  if (--countdown == 0) {
    failed = true;
    return true;
  }
  return false;
}

void* counted(void* p) {
  if (armed && p != nullptr) {
    ++outstanding;
  }
  return p;
}

}  // namespace

extern "C" {

void* __wrap_malloc(size_t size) { return fail_this_one() ? nullptr : counted(__real_malloc(size)); }

void* __wrap_calloc(size_t count, size_t size) {
  return fail_this_one() ? nullptr : counted(__real_calloc(count, size));
}

void __wrap_free(void* p) {
  if (armed && p != nullptr) {
    --outstanding;
  }
  __real_free(p);
}

}

void fail_allocation(int n) {
  armed = true;
  countdown = n;
  failed = false;
  outstanding = 0;
}

bool stop_failing() {
  armed = false;
  return failed;
}

int allocations_outstanding() { return outstanding; }
