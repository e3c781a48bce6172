// The floor each bridge path is measured against: natives and trampolines
// that make only the JNI calls the bridge must make anyway, and nothing else.

#include <jni.h>

#include <cstring>

#include "vaxo_bench_Floor.h"
#include "vx_client.h"

namespace {

// What roundTrip answers with in place of its argument's own bytes; a
// negative length means it echoes. Set between rounds, never during one.
char scripted_result[vx_result_buffer_size];
int scripted_length = -1;

// Set by bindCallbacks before any floor trampoline is registered; the
// delivery threads start after that, so they see the values.
JavaVM* floor_vm = nullptr;
jclass floor_api_class = nullptr;
jmethodID floor_msg_method = nullptr;
jmethodID floor_evt_method = nullptr;

void VX_CALL floor_msg_callback(const char* text) {
  void* env = nullptr;
  if (floor_vm->AttachCurrentThread(&env, nullptr) != JNI_OK) {
    return;
  }
  JNIEnv* jni = static_cast<JNIEnv*>(env);
  jstring message = jni->NewStringUTF(text);
  jni->CallStaticVoidMethod(floor_api_class, floor_msg_method, message);
  floor_vm->DetachCurrentThread();
}

void VX_CALL floor_evt_callback(int code) {
  void* env = nullptr;
  if (floor_vm->AttachCurrentThread(&env, nullptr) != JNI_OK) {
    return;
  }
  static_cast<JNIEnv*>(env)->CallStaticVoidMethod(floor_api_class, floor_evt_method,
                                                  static_cast<jint>(code));
  floor_vm->DetachCurrentThread();
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_vaxo_bench_Floor_f(JNIEnv*, jclass, jint value) { return value; }

JNIEXPORT jstring JNICALL Java_vaxo_bench_Floor_roundTrip(JNIEnv* env, jclass, jstring text) {
  const char* bytes = env->GetStringUTFChars(text, nullptr);
  if (bytes == nullptr) {
    return nullptr;
  }
  jstring result = env->NewStringUTF(scripted_length >= 0 ? scripted_result : bytes);
  env->ReleaseStringUTFChars(text, bytes);
  return result;
}

JNIEXPORT jboolean JNICALL Java_vaxo_bench_Floor_scriptResult(JNIEnv* env, jclass, jbyteArray bytes) {
  if (bytes == nullptr) {
    scripted_length = -1;
    return JNI_TRUE;
  }
  jsize length = env->GetArrayLength(bytes);
  if (length >= vx_result_buffer_size) {
    return JNI_FALSE;
  }
  env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(scripted_result));
  scripted_result[length] = '\0';
  scripted_length = length;
  return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_vaxo_bench_Floor_bindCallbacks(JNIEnv* env, jclass, jclass api) {
  if (env->GetJavaVM(&floor_vm) != JNI_OK) {
    return JNI_FALSE;
  }
  floor_msg_method = env->GetStaticMethodID(api, "message_callback", "(Ljava/lang/String;)V");
  floor_evt_method = env->GetStaticMethodID(api, "event_callback", "(I)V");
  if (floor_msg_method == nullptr || floor_evt_method == nullptr) {
    return JNI_FALSE;
  }
  if (floor_api_class == nullptr) {
    floor_api_class = static_cast<jclass>(env->NewGlobalRef(api));
  }
  return floor_api_class != nullptr;
}

JNIEXPORT jint JNICALL Java_vaxo_bench_Floor_registerMessageTrampoline(JNIEnv*, jclass) {
  return vx_register_msg_callback(floor_msg_callback);
}

JNIEXPORT jint JNICALL Java_vaxo_bench_Floor_registerEventTrampoline(JNIEnv*, jclass) {
  return vx_register_evt_callback(floor_evt_callback);
}

}
