#include "java_strings.h"

const char* borrow_utf_chars(JNIEnv* env, jstring text, const char* null_message) {
  if (text == nullptr) {
    jclass npe = env->FindClass("java/lang/NullPointerException");
    if (npe != nullptr) {
      env->ThrowNew(npe, null_message);
      env->DeleteLocalRef(npe);
    }
    return nullptr;
  }
  return env->GetStringUTFChars(text, nullptr);
}
