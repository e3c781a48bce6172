#ifndef VX_TESTS_FAKE_JNI_ENV_H
#define VX_TESTS_FAKE_JNI_ENV_H

// Just enough of a JNI environment to call the text natives without a VM:
// a string is a fake_string holding its modified UTF-8; NewStringUTF keeps
// the latest text it was given. No allocation happens in here, so tests that
// fail the n-th allocation see only the bridge's own.

#include <jni.h>

#include <string>

struct fake_string {
  const char* utf;
  // What GetStringLength says when not 0; else the units utf holds.
  jsize units = 0;
};

struct fake_jni {
  fake_jni();
  JNIEnv* env() { return &env_; }
  jstring string(fake_string* s) { return reinterpret_cast<jstring>(s); }

  static constexpr int max_text = 8192;
  char made[max_text];  // the latest NewStringUTF text
  int strings_made = 0;
  int borrowed = 0;     // GetStringUTFChars minus ReleaseStringUTFChars
  int thrown = 0;

 private:
  JNINativeInterface_ table_;
  JNIEnv env_;
};

#endif
