// The stand-in client's controls the benchmarks need, and client threads
// that deliver through whichever trampoline is registered with it.

#include <jni.h>
#include <time.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "vaxo_bench_Client.h"
#include "vx_standin.h"

namespace {

constexpr jint message_delivery = 0;
constexpr long nanos_per_second = 1000000000L;

long long now_nanos() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * nanos_per_second + t.tv_nsec;
}

struct delivery_run {
  jint kind;
  jint per_thread;
  const char* message;
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
};

// One client thread: waits for the start, then delivers per_thread times
// and reports how long that took on this thread.
void deliver_on_this_thread(delivery_run* run, long long* elapsed) {
  run->ready.fetch_add(1);
  while (!run->go.load(std::memory_order_acquire)) {
  }
  long long start = now_nanos();
  if (run->kind == message_delivery) {
    vx_msg_callback callback = vxs_msg_callback();
    for (jint i = 0; i < run->per_thread; ++i) {
      callback(run->message);
    }
  } else {
    vx_evt_callback callback = vxs_evt_callback();
    for (jint i = 0; i < run->per_thread; ++i) {
      callback(i);
    }
  }
  *elapsed = now_nanos() - start;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_vaxo_bench_Client_setRecording(JNIEnv*, jclass, jboolean on) {
  vxs_set_recording(on);
}

JNIEXPORT void JNICALL Java_vaxo_bench_Client_reset(JNIEnv*, jclass) {
  vxs_reset();
  vxs_set_recording(0);
}

JNIEXPORT jboolean JNICALL Java_vaxo_bench_Client_scriptEvalResult(JNIEnv* env, jclass, jbyteArray bytes) {
  jsize length = env->GetArrayLength(bytes);
  std::vector<char> copy(static_cast<size_t>(length) + 1);
  env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(copy.data()));
  return vxs_script_text(vxs_fn_eval, copy.data(), length) == 0;
}

// Returns the wall time from the start of the first thread to the end of the
// last; each thread's own time goes to thread_nanos. -1 when nothing is
// registered to deliver to.
JNIEXPORT jlong JNICALL Java_vaxo_bench_Client_deliver(
    JNIEnv* env, jclass, jint kind, jint per_thread, jbyteArray message, jlongArray thread_nanos) {
  if ((kind == message_delivery ? vxs_msg_callback() == nullptr : vxs_evt_callback() == nullptr)) {
    return -1;
  }
  const jsize threads = env->GetArrayLength(thread_nanos);
  const jsize message_length = env->GetArrayLength(message);
  std::vector<char> text(static_cast<size_t>(message_length) + 1);
  env->GetByteArrayRegion(message, 0, message_length, reinterpret_cast<jbyte*>(text.data()));

  delivery_run run;
  run.kind = kind;
  run.per_thread = per_thread;
  run.message = text.data();
  std::vector<long long> elapsed(static_cast<size_t>(threads));
  std::vector<std::thread> workers;
  for (jsize i = 0; i < threads; ++i) {
    workers.emplace_back(deliver_on_this_thread, &run, &elapsed[static_cast<size_t>(i)]);
  }
  while (run.ready.load() < threads) {
  }
  long long start = now_nanos();
  run.go.store(true, std::memory_order_release);
  for (std::thread& worker : workers) {
    worker.join();
  }
  long long wall = now_nanos() - start;

  std::vector<jlong> out(elapsed.begin(), elapsed.end());
  env->SetLongArrayRegion(thread_nanos, 0, threads, out.data());
  return wall;
}

}
