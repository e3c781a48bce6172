// The floor each case is counted against: the same calls from Java into the
// client and back that any bridge must make (borrow the string, call the
// client, make the result's string, release), and nothing else. Built with
// the bridge's own flags, so bridge minus floor is the bridge's own work.

#include <jni.h>

#include "floor_natives.h"
#include "vx_client.h"

namespace {

JavaVM* floor_vm = nullptr;
jclass floor_class = nullptr;
jmethodID floor_method = nullptr;

jstring floor_result(JNIEnv* env, jstring text, int (VX_CALL* client)(const char*, char*)) {
  const char* bytes = env->GetStringUTFChars(text, nullptr);
  if (bytes == nullptr) return nullptr;
  char result[vx_result_buffer_size];
  jstring answer = client(bytes, result) == 0 ? env->NewStringUTF(result) : nullptr;
  env->ReleaseStringUTFChars(text, bytes);
  return answer;
}

void VX_CALL floor_msg_callback(const char* text) {
  void* env = nullptr;
  if (floor_vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return;
  JNIEnv* jni = static_cast<JNIEnv*>(env);
  jstring message = jni->NewStringUTF(text);
  jni->CallStaticVoidMethod(floor_class, floor_method, message);
  floor_vm->DetachCurrentThread();
}

}  // namespace

jint floor_exec(JNIEnv* env, jclass, jstring command) {
  const char* bytes = env->GetStringUTFChars(command, nullptr);
  if (bytes == nullptr) return 0;
  jint rc = vx_exec(bytes);
  env->ReleaseStringUTFChars(command, bytes);
  return rc;
}

jstring floor_eval(JNIEnv* env, jclass, jstring command) { return floor_result(env, command, vx_eval); }

jstring floor_format(JNIEnv* env, jclass, jstring format) { return floor_result(env, format, vx_format); }

jint floor_register_msg_callback(JNIEnv* env, jclass api) {
  env->GetJavaVM(&floor_vm);
  floor_class = api;
  floor_method = env->GetStaticMethodID(api, "message_callback", "(Ljava/lang/String;)V");
  return vx_register_msg_callback(floor_msg_callback);
}
