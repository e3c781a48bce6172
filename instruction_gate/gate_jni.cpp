#include "gate_jni.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

gate_jni_record gate_record;

namespace {

jclass const the_class = reinterpret_cast<jclass>(0x10);
jmethodID const the_method = reinterpret_cast<jmethodID>(0x30);
jstring const a_string = reinterpret_cast<jstring>(0x20);

JNINativeInterface_ functions;
JNIEnv env{&functions};
JNIInvokeInterface_ invoke_functions;
JavaVM vm{&invoke_functions};

const char* JNICALL get_string_utf_chars(JNIEnv*, jstring s, jboolean* is_copy) {
  if (is_copy != nullptr) *is_copy = JNI_FALSE;
  ++gate_record.borrowed;
  return reinterpret_cast<gate_string*>(s)->utf;
}

void JNICALL release_string_utf_chars(JNIEnv*, jstring, const char*) { --gate_record.borrowed; }

jsize JNICALL get_string_length(JNIEnv*, jstring s) {
  jsize units = 0;
  for (const char* p = reinterpret_cast<gate_string*>(s)->utf; *p != 0; ++p) units += (*p & 0xC0) != 0x80;
  return units;
}

jsize JNICALL get_string_utf_length(JNIEnv*, jstring s) {
  return static_cast<jsize>(std::strlen(reinterpret_cast<gate_string*>(s)->utf));
}

jstring JNICALL new_string_utf(JNIEnv*, const char* utf) {
  std::size_t length = std::strlen(utf);
  if (length >= gate_jni_record::max_text) length = gate_jni_record::max_text - 1;
  std::memcpy(gate_record.made, utf, length);
  gate_record.made[length] = '\0';
  ++gate_record.strings_made;
  return a_string;
}

jclass JNICALL find_class(JNIEnv*, const char*) { return the_class; }
jint JNICALL throw_new(JNIEnv*, jclass, const char*) { return 0; }
jint JNICALL throw_object(JNIEnv*, jthrowable) { return 0; }
void JNICALL delete_local_ref(JNIEnv*, jobject) {}
jobject JNICALL new_global_ref(JNIEnv*, jobject o) { return o; }
jboolean JNICALL is_same_object(JNIEnv*, jobject a, jobject b) { return a == b; }
jboolean JNICALL exception_check(JNIEnv*) { return JNI_FALSE; }
jthrowable JNICALL exception_occurred(JNIEnv*) { return nullptr; }
void JNICALL exception_clear(JNIEnv*) {}
jint JNICALL get_java_vm(JNIEnv*, JavaVM** out) {
  *out = &vm;
  return JNI_OK;
}

jmethodID JNICALL get_static_method_id(JNIEnv*, jclass, const char*, const char*) { return the_method; }

void JNICALL call_static_void_method_v(JNIEnv*, jclass, jmethodID, va_list args) {
  ++gate_record.deliveries;
  jstring message = va_arg(args, jstring);
  gate_record.delivered = message == a_string ? gate_record.made : nullptr;
}

void JNICALL call_static_void_method(JNIEnv* e, jclass c, jmethodID m, ...) {
  va_list args;
  va_start(args, m);
  call_static_void_method_v(e, c, m, args);
  va_end(args);
}

// A delivery comes on a thread the VM has not seen, as the client's own do.
jint JNICALL get_env(JavaVM*, void** out, jint) {
  *out = nullptr;
  return JNI_EDETACHED;
}

jint JNICALL attach_current_thread(JavaVM*, void** out, void*) {
  ++gate_record.attached;
  *out = &env;
  return JNI_OK;
}

jint JNICALL detach_current_thread(JavaVM*) {
  --gate_record.attached;
  return JNI_OK;
}

[[noreturn]] void unexpected_call() {
  std::fputs("instruction gate: the bridge called a JNI function the gate's fake JVM lacks\n", stderr);
  std::abort();
}

// Every slot starts as unexpected_call, so a JNI call the bridge makes
// beyond these is an abort rather than a jump through null.
template <typename Table>
void fill_with_unexpected(Table* table) {
  void** slots = reinterpret_cast<void**>(table);
  for (std::size_t i = 0; i < sizeof(Table) / sizeof(void*); ++i) {
    slots[i] = reinterpret_cast<void*>(&unexpected_call);
  }
}

struct tables_filled {
  tables_filled() {
    fill_with_unexpected(&functions);
    functions.GetStringUTFChars = get_string_utf_chars;
    functions.ReleaseStringUTFChars = release_string_utf_chars;
    functions.GetStringLength = get_string_length;
    functions.GetStringUTFLength = get_string_utf_length;
    functions.NewStringUTF = new_string_utf;
    functions.FindClass = find_class;
    functions.ThrowNew = throw_new;
    functions.Throw = throw_object;
    functions.DeleteLocalRef = delete_local_ref;
    functions.NewGlobalRef = new_global_ref;
    functions.IsSameObject = is_same_object;
    functions.ExceptionCheck = exception_check;
    functions.ExceptionOccurred = exception_occurred;
    functions.ExceptionClear = exception_clear;
    functions.GetStaticMethodID = get_static_method_id;
    functions.GetJavaVM = get_java_vm;
    functions.CallStaticVoidMethod = call_static_void_method;
    functions.CallStaticVoidMethodV = call_static_void_method_v;
    fill_with_unexpected(&invoke_functions);
    invoke_functions.GetEnv = get_env;
    invoke_functions.AttachCurrentThread = attach_current_thread;
    invoke_functions.DetachCurrentThread = detach_current_thread;
  }
} filled;

}  // namespace

JNIEnv* gate_env() { return &env; }
JavaVM* gate_vm() { return &vm; }
