#include "java_strings.h"

borrowed_utf_chars::borrowed_utf_chars(JNIEnv* env, jstring text, const char* null_message)
    : env_(env), text_(text), bytes_(nullptr) {
  if (text == nullptr) {
    jclass npe = env->FindClass("java/lang/NullPointerException");
    if (npe != nullptr) {
      env->ThrowNew(npe, null_message);
      env->DeleteLocalRef(npe);
    }
    return;
  }
  bytes_ = env->GetStringUTFChars(text, nullptr);
}
