// JNI face of the stand-in client's controls, for the Java tests only.

#include <dlfcn.h>
#include <jni.h>
#include <langinfo.h>

#include <cstdlib>

#include "vaxo_standin_StandIn.h"
#include "vx_standin.h"

extern "C" {

JNIEXPORT void JNICALL Java_vaxo_standin_StandIn_reset(JNIEnv*, jclass) { vxs_reset(); }

JNIEXPORT void JNICALL Java_vaxo_standin_StandIn_setRecording(JNIEnv*, jclass, jboolean on) {
  vxs_set_recording(on);
}

JNIEXPORT jstring JNICALL Java_vaxo_standin_StandIn_functionName(JNIEnv* env, jclass, jint function) {
  const char* name = vxs_function_name(function);
  return name != nullptr ? env->NewStringUTF(name) : nullptr;
}

JNIEXPORT void JNICALL Java_vaxo_standin_StandIn_scriptResult(JNIEnv*, jclass, jint function, jint result) {
  vxs_script_result(function, result);
}

JNIEXPORT void JNICALL Java_vaxo_standin_StandIn_unscriptResult(JNIEnv*, jclass, jint function) {
  vxs_unscript_result(function);
}

JNIEXPORT jboolean JNICALL Java_vaxo_standin_StandIn_scriptText(JNIEnv* env, jclass, jint function, jbyteArray bytes) {
  jsize length = env->GetArrayLength(bytes);
  jbyte* elements = env->GetByteArrayElements(bytes, nullptr);
  if (elements == nullptr) {
    return JNI_FALSE;
  }
  int rc = vxs_script_text(function, reinterpret_cast<const char*>(elements), length);
  env->ReleaseByteArrayElements(bytes, elements, JNI_ABORT);
  return rc == 0;
}

JNIEXPORT jint JNICALL Java_vaxo_standin_StandIn_calls(JNIEnv*, jclass, jint function) {
  return vxs_calls(function);
}

JNIEXPORT jint JNICALL Java_vaxo_standin_StandIn_intArg(JNIEnv*, jclass, jint function, jint index) {
  return vxs_int_arg(function, index);
}

JNIEXPORT jbyteArray JNICALL Java_vaxo_standin_StandIn_textArg(JNIEnv* env, jclass, jint function) {
  int length = vxs_text_arg(function, nullptr, 0);
  if (length < 0) {
    return nullptr;
  }
  char* bytes = static_cast<char*>(std::malloc(length > 0 ? length : 1));
  if (bytes == nullptr) {
    return nullptr;
  }
  vxs_text_arg(function, bytes, length);
  jbyteArray array = env->NewByteArray(length);
  if (array != nullptr) {
    env->SetByteArrayRegion(array, 0, length, reinterpret_cast<const jbyte*>(bytes));
  }
  std::free(bytes);
  return array;
}

JNIEXPORT jboolean JNICALL Java_vaxo_standin_StandIn_deliverMessageNow(JNIEnv* env, jclass, jbyteArray bytes) {
  jsize length = env->GetArrayLength(bytes);
  char* text = static_cast<char*>(std::malloc(length + 1));
  if (text == nullptr) {
    return JNI_FALSE;
  }
  env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(text));
  text[length] = '\0';
  int rc = vxs_deliver_message_now(text);
  std::free(text);
  return rc == 0;
}

JNIEXPORT jboolean JNICALL Java_vaxo_standin_StandIn_deliverEventNow(JNIEnv*, jclass, jint code) {
  return vxs_deliver_event_now(code) == 0;
}

JNIEXPORT jstring JNICALL Java_vaxo_standin_StandIn_codeset(JNIEnv* env, jclass) {
  return env->NewStringUTF(nl_langinfo(CODESET));
}

// Calls the JNI_OnLoad of an already loaded library with this VM, as the VM
// itself did; -1 when the library or the symbol is not there.
JNIEXPORT jint JNICALL Java_vaxo_standin_StandIn_onLoadVersion(JNIEnv* env, jclass, jstring path) {
  const char* file = env->GetStringUTFChars(path, nullptr);
  if (file == nullptr) {
    return -1;
  }
  void* library = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
  env->ReleaseStringUTFChars(path, file);
  if (library == nullptr) {
    return -1;
  }
  typedef jint (*on_load)(JavaVM*, void*);
  on_load hook = reinterpret_cast<on_load>(dlsym(library, "JNI_OnLoad"));
  jint version = -1;
  JavaVM* vm = nullptr;
  if (hook != nullptr && env->GetJavaVM(&vm) == JNI_OK) {
    version = hook(vm, nullptr);
  }
  dlclose(library);
  return version;
}

}
