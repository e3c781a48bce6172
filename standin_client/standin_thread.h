#ifndef VX_STANDIN_THREAD_H
#define VX_STANDIN_THREAD_H

// Threads of the stand-in's own, started and joined by hand: the mingw
// toolchains that build the Windows stand-in have no std::thread.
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

#endif
