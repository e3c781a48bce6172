#ifndef VX_TESTS_WINDOWS_FAKE_JVM_H
#define VX_TESTS_WINDOWS_FAKE_JVM_H

// A JVM of our own, for driving the bridge DLL where no Windows JVM exists:
// the few JNI functions the bridge uses, with an environment per attached
// thread, recording what the bridge did and every misuse a real JVM would
// punish (a local reference on another thread, an environment on the wrong
// thread, an unreleased string, a call JNI forbids while an exception is
// pending). Any other JNI function ends the process.
// The calling thread of fake_jvm_start is the Java thread.

#include <windows.h>

#include <jni.h>

#include <string>
#include <vector>

// One CallStaticVoidMethod: a callback reaching Java.
struct java_call {
  DWORD thread;
  bool is_message;      // message_callback, else event_callback
  bool text_is_null;
  std::string text;     // message_callback's argument, modified UTF-8
  jint code;            // event_callback's argument
};

struct thrown_exception {
  std::string class_name;
  std::string message;
};

void fake_jvm_start();
JavaVM* fake_jvm();
JNIEnv* java_thread_env();

// A Java string holding these modified UTF-8 bytes.
jstring java_string(const char* modified_utf8);
// The bytes of a string the bridge made; false for null.
bool java_string_bytes(jstring string, std::string* bytes);

// Leaves this exception pending on the Java thread, as a native that threw
// it and carried on would.
void throw_on_java_thread(const char* class_name, const char* message);
// The exception pending on the Java thread; false when there is none.
bool exception_pending_on_java_thread(thrown_exception* pending);
// The next CallStaticVoidMethod raises an exception of this class, as a
// callback that lets one escape does.
void throw_from_next_callback(const char* class_name);

// When hidden, FindClass does not find vaxo/api/wrapper/VAXOAPI.
void hide_api_class(bool hidden);

// What the bridge did since the last clear.
std::vector<java_call> java_calls();
std::vector<thrown_exception> thrown_exceptions();
std::vector<std::string> jni_misuses();
int strings_borrowed();  // GetStringUTFChars not yet released
// Global references made; with no DeleteGlobalRef here, all are still held.
int global_refs();
int threads_attached();  // by AttachCurrentThread and not detached
int attaches();
int detaches();
// Forgets the records, and the strings still borrowed; exceptions pending
// on the Java thread count as having reached its Java caller.
void clear_jvm_records();

#endif
