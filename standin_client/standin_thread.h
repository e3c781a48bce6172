#ifndef VX_STANDIN_THREAD_H
#define VX_STANDIN_THREAD_H

// Threads of the stand-in's own, started and joined by hand: the mingw
// toolchains that build the Windows stand-in have no std::thread.
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

typedef void (*standin_thread_body)(void* argument);

// Must stay where it is from start to join: the new thread reads it.
struct standin_thread {
#ifdef _WIN32
  HANDLE handle;
#else
  pthread_t handle;
#endif
  standin_thread_body body;
  void* argument;
};

#ifdef _WIN32
inline DWORD WINAPI standin_thread_entry(LPVOID thread) {
  standin_thread* self = static_cast<standin_thread*>(thread);
  self->body(self->argument);
  return 0;
}
#else
inline void* standin_thread_entry(void* thread) {
  standin_thread* self = static_cast<standin_thread*>(thread);
  self->body(self->argument);
  return nullptr;
}
#endif

// False when the thread could not be started; it then needs no join.
inline bool standin_thread_start(standin_thread* thread, standin_thread_body body, void* argument) {
  thread->body = body;
  thread->argument = argument;
#ifdef _WIN32
  thread->handle = CreateThread(nullptr, 0, standin_thread_entry, thread, 0, nullptr);
  return thread->handle != nullptr;
#else
  return pthread_create(&thread->handle, nullptr, standin_thread_entry, thread) == 0;
#endif
}

// Waits for the thread to end and releases it.
inline void standin_thread_join(standin_thread* thread) {
#ifdef _WIN32
  WaitForSingleObject(thread->handle, INFINITE);
  CloseHandle(thread->handle);
#else
  pthread_join(thread->handle, nullptr);
#endif
}

// A thread nobody joins: body and argument travel in a block the new thread frees.
struct standin_detached_start {
  standin_thread_body body;
  void* argument;
};

#ifdef _WIN32
inline DWORD WINAPI standin_detached_entry(LPVOID start) {
#else
inline void* standin_detached_entry(void* start) {
#endif
  standin_detached_start copy = *static_cast<standin_detached_start*>(start);
  std::free(start);
  copy.body(copy.argument);
  return 0;
}

// False when the thread could not be started; body then never runs.
inline bool standin_thread_start_detached(standin_thread_body body, void* argument) {
  standin_detached_start* start = static_cast<standin_detached_start*>(std::malloc(sizeof(standin_detached_start)));
  if (start == nullptr) {
    return false;
  }
  start->body = body;
  start->argument = argument;
#ifdef _WIN32
  HANDLE handle = CreateThread(nullptr, 0, standin_detached_entry, start, 0, nullptr);
  if (handle != nullptr) {
    CloseHandle(handle);
    return true;
  }
#else
  pthread_t handle;
  if (pthread_create(&handle, nullptr, standin_detached_entry, start) == 0) {
    pthread_detach(handle);
    return true;
  }
#endif
  std::free(start);
  return false;
}

#endif
