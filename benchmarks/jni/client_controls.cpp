// The stand-in client's controls the benchmarks need, and its delivery
// threads driven through whichever trampoline is registered with it.

#include <jni.h>
#include <time.h>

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

// Returns the wall time from starting the stand-in's delivery threads to
// having joined them all; -1 when not every delivery found a callback.
JNIEXPORT jlong JNICALL Java_vaxo_bench_Client_deliver(
    JNIEnv* env, jclass, jint kind, jint threads, jint per_thread, jbyteArray message) {
  const jsize message_length = env->GetArrayLength(message);
  std::vector<char> text(static_cast<size_t>(message_length) + 1);
  env->GetByteArrayRegion(message, 0, message_length, reinterpret_cast<jbyte*>(text.data()));
  const int what = kind == message_delivery ? vxs_run_messages : vxs_run_events;

  long long start = now_nanos();
  vxs_run* run = vxs_start_run(threads, per_thread, what, text.data(), 0);
  if (run == nullptr) {
    return -1;
  }
  int delivered = vxs_finish_run(run);
  long long wall = now_nanos() - start;
  return delivered == threads * per_thread ? wall : -1;
}

}
