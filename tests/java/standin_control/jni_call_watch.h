#ifndef VX_TESTS_JAVA_JNI_CALL_WATCH_H
#define VX_TESTS_JAVA_JNI_CALL_WATCH_H

#include <jni.h>
#include <jvmti.h>

#include <string>

// While it lives, the JNI calls this thread makes with an exception pending
// are noted, through the function table JVMTI lets a library replace: a JVM
// without -Xcheck:jni lets such calls pass, and one with it checks them first
// and leaves the table unused. One watch at a time, on one thread.
class jni_call_watch {
 public:
  explicit jni_call_watch(JNIEnv* env);
  ~jni_call_watch();
  jni_call_watch(const jni_call_watch&) = delete;
  jni_call_watch& operator=(const jni_call_watch&) = delete;

  // False when the VM would not let the table be replaced.
  bool watching() const { return watching_; }

 private:
  jvmtiEnv* jvmti_ = nullptr;
  bool watching_ = false;
};

// The names of the calls the last watch noted, each followed by a space, or
// why it could not watch.
std::string jni_calls_with_exception_pending();

#endif
