#ifndef VX_TESTS_CODECS_ALLOCATION_CONTROL_H
#define VX_TESTS_CODECS_ALLOCATION_CONTROL_H

// Counts the malloc and calloc calls made by code linked into the test binary
// (through the linker's --wrap) and makes one of them fail on request.
// Allocations inside shared libraries, the C library's own included, are
// not seen.
class allocation_watch {
 public:
  // Starts counting; the failing_call-th allocation from now returns null
  // (0: none fails).
  explicit allocation_watch(int failing_call);
  ~allocation_watch();
  allocation_watch(const allocation_watch&) = delete;
  allocation_watch& operator=(const allocation_watch&) = delete;

  // Calls hook(call, context) just before each counted allocation on this
  // thread, 1-based, as a point inside the code under test at which to
  // change what it runs in; allocations the hook makes are not counted.
  void on_each_allocation(void (*hook)(int call, void* context), void* context);

  int allocations() const;
  // Allocations that succeeded and have not been freed since counting began.
  int outstanding() const;
};

#endif
