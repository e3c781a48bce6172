#ifndef VX_STANDIN_MUTEX_H
#define VX_STANDIN_MUTEX_H

// A statically initialised mutex: the stand-in must not depend on a C++
// thread runtime that a cross toolchain may lack.
#ifdef _WIN32
#include <windows.h>
typedef SRWLOCK standin_mutex;
#define STANDIN_MUTEX_INIT SRWLOCK_INIT
inline void standin_lock(standin_mutex* m) { AcquireSRWLockExclusive(m); }
inline void standin_unlock(standin_mutex* m) { ReleaseSRWLockExclusive(m); }
#else
#include <pthread.h>
typedef pthread_mutex_t standin_mutex;
#define STANDIN_MUTEX_INIT PTHREAD_MUTEX_INITIALIZER
inline void standin_lock(standin_mutex* m) { pthread_mutex_lock(m); }
inline void standin_unlock(standin_mutex* m) { pthread_mutex_unlock(m); }
#endif

class standin_guard {
 public:
  explicit standin_guard(standin_mutex* m) : mutex_(m) { standin_lock(mutex_); }
  ~standin_guard() { standin_unlock(mutex_); }
  standin_guard(const standin_guard&) = delete;
  standin_guard& operator=(const standin_guard&) = delete;

 private:
  standin_mutex* mutex_;
};

#endif
