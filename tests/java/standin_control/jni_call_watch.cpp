// The bridge's calls during a delivery, as the VM's JNI functions that the
// watch puts its own in front of.

#include "jni_call_watch.h"

#include <cstdarg>

namespace {

const JNINativeInterface_* original = nullptr;
JNIEnv* watched_env = nullptr;
std::string noted;

void note(JNIEnv* env, const char* name) {
  if (env == watched_env && original->ExceptionCheck(env)) {
    noted += name;
    noted += ' ';
  }
}

jclass JNICALL find_class(JNIEnv* env, const char* name) {
  note(env, "FindClass");
  return original->FindClass(env, name);
}

jint JNICALL throw_exception(JNIEnv* env, jthrowable thrown) {
  note(env, "Throw");
  return original->Throw(env, thrown);
}

jobject JNICALL new_global_ref(JNIEnv* env, jobject object) {
  note(env, "NewGlobalRef");
  return original->NewGlobalRef(env, object);
}

jboolean JNICALL is_same_object(JNIEnv* env, jobject first, jobject second) {
  note(env, "IsSameObject");
  return original->IsSameObject(env, first, second);
}

jmethodID JNICALL get_static_method_id(JNIEnv* env, jclass cls, const char* name, const char* signature) {
  note(env, "GetStaticMethodID");
  return original->GetStaticMethodID(env, cls, name, signature);
}

void JNICALL call_static_void_method(JNIEnv* env, jclass cls, jmethodID method, ...) {
  note(env, "CallStaticVoidMethod");
  va_list arguments;
  va_start(arguments, method);
  original->CallStaticVoidMethodV(env, cls, method, arguments);
  va_end(arguments);
}

void JNICALL call_static_void_method_v(JNIEnv* env, jclass cls, jmethodID method, va_list arguments) {
  note(env, "CallStaticVoidMethodV");
  original->CallStaticVoidMethodV(env, cls, method, arguments);
}

void JNICALL call_static_void_method_a(JNIEnv* env, jclass cls, jmethodID method, const jvalue* arguments) {
  note(env, "CallStaticVoidMethodA");
  original->CallStaticVoidMethodA(env, cls, method, arguments);
}

jstring JNICALL new_string_utf(JNIEnv* env, const char* text) {
  note(env, "NewStringUTF");
  return original->NewStringUTF(env, text);
}

}  // namespace

// The VM copies a table it is given, so the watch's own is freed at once;
// the VM's is kept for the process, as another thread may be in a function
// of the watch's when it ends.
jni_call_watch::jni_call_watch(JNIEnv* env) {
  noted = "(the VM kept its JNI functions from the watch)";
  JavaVM* vm = nullptr;
  jvmtiEnv* jvmti = nullptr;
  if (env->GetJavaVM(&vm) != JNI_OK ||
      vm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_0) != JNI_OK) {
    return;
  }
  jvmti_ = jvmti;
  jniNativeInterface* table = nullptr;
  if (original == nullptr) {
    if (jvmti->GetJNIFunctionTable(&table) != JVMTI_ERROR_NONE) return;
    original = table;
  }
  if (jvmti->GetJNIFunctionTable(&table) != JVMTI_ERROR_NONE) return;
  watched_env = env;
  table->FindClass = find_class;
  table->Throw = throw_exception;
  table->NewGlobalRef = new_global_ref;
  table->IsSameObject = is_same_object;
  table->GetStaticMethodID = get_static_method_id;
  table->CallStaticVoidMethod = call_static_void_method;
  table->CallStaticVoidMethodV = call_static_void_method_v;
  table->CallStaticVoidMethodA = call_static_void_method_a;
  table->NewStringUTF = new_string_utf;
  watching_ = jvmti->SetJNIFunctionTable(table) == JVMTI_ERROR_NONE;
  if (watching_) noted.clear();
  jvmti->Deallocate(reinterpret_cast<unsigned char*>(table));
}

jni_call_watch::~jni_call_watch() {
  if (watching_) jvmti_->SetJNIFunctionTable(original);
  watched_env = nullptr;
  if (jvmti_ != nullptr) jvmti_->DisposeEnvironment();
}

std::string jni_calls_with_exception_pending() { return noted; }
