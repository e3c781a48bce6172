#include "allocation_control.h"

#include <cstddef>

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void __real_free(void* pointer);
void* __wrap_malloc(size_t size);
void* __wrap_calloc(size_t count, size_t size);
void __wrap_free(void* pointer);
}

namespace {

// Only the thread that armed the watch is counted.
thread_local bool watching = false;
thread_local int failing_call = 0;
thread_local int calls = 0;
thread_local int outstanding_blocks = 0;
thread_local void (*allocation_hook)(int, void*) = nullptr;
thread_local void* hook_context = nullptr;
thread_local bool in_hook = false;

// True when this allocation is the one to fail.
bool next_allocation_fails() {
  if (!watching || in_hook) return false;
  ++calls;
  if (allocation_hook != nullptr) {
    in_hook = true;
    allocation_hook(calls, hook_context);
    in_hook = false;
  }
  return calls == failing_call;
}

void* counted(void* block) {
  if (watching && !in_hook && block != nullptr) ++outstanding_blocks;
  return block;
}

}  // namespace

extern "C" void* __wrap_malloc(size_t size) {
  if (next_allocation_fails()) return nullptr;
  return counted(__real_malloc(size));
}

extern "C" void* __wrap_calloc(size_t count, size_t size) {
  if (next_allocation_fails()) return nullptr;
  return counted(__real_calloc(count, size));
}

extern "C" void __wrap_free(void* pointer) {
  if (watching && !in_hook && pointer != nullptr) --outstanding_blocks;
  __real_free(pointer);
}

allocation_watch::allocation_watch(int failing) {
  failing_call = failing;
  calls = 0;
  outstanding_blocks = 0;
  allocation_hook = nullptr;
  hook_context = nullptr;
  watching = true;
}

allocation_watch::~allocation_watch() {
  watching = false;
  allocation_hook = nullptr;
}

void allocation_watch::on_each_allocation(void (*hook)(int, void*), void* context) {
  allocation_hook = hook;
  hook_context = context;
}

int allocation_watch::allocations() const { return calls; }

int allocation_watch::outstanding() const { return outstanding_blocks; }
