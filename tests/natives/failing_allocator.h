#ifndef VX_TESTS_FAILING_ALLOCATOR_H
#define VX_TESTS_FAILING_ALLOCATOR_H

// Linked with -Wl,--wrap=malloc,--wrap=calloc,--wrap=free: while armed, the
// n-th allocation fails and every allocation and free is counted.

// Fails the n-th allocation from now on (1-based).
void fail_allocation(int n);
// Stops failing and counting; returns whether the armed failure happened.
bool stop_failing();
// Allocations made while armed and not yet freed.
int allocations_outstanding();

#endif
