#include "fake_jni_env.h"

#include <cstring>

namespace {

fake_jni* current = nullptr;
jclass const some_class = reinterpret_cast<jclass>(0x10);
jstring const some_string = reinterpret_cast<jstring>(0x20);

const char* JNICALL get_string_utf_chars(JNIEnv*, jstring s, jboolean* is_copy) {
  if (is_copy != nullptr) {
    *is_copy = JNI_FALSE;
  }
  ++current->borrowed;
  return reinterpret_cast<fake_string*>(s)->utf;
}

jsize JNICALL get_string_length(JNIEnv*, jstring s) {
  const fake_string* string = reinterpret_cast<fake_string*>(s);
  if (string->units != 0) return string->units;
  jsize units = 0;
  for (const char* p = string->utf; *p != 0; ++p) units += (*p & 0xC0) != 0x80;
  return units;
}

void JNICALL release_string_utf_chars(JNIEnv*, jstring, const char*) { --current->borrowed; }

jstring JNICALL new_string_utf(JNIEnv*, const char* utf) {
  std::strncpy(current->made, utf, fake_jni::max_text - 1);
  ++current->strings_made;
  return some_string;
}

jclass JNICALL find_class(JNIEnv*, const char*) { return some_class; }

jint JNICALL throw_new(JNIEnv*, jclass, const char*) {
  ++current->thrown;
  return 0;
}

void JNICALL delete_local_ref(JNIEnv*, jobject) {}

}  // namespace

fake_jni::fake_jni() : made{}, table_{}, env_{} {
  table_.GetStringUTFChars = get_string_utf_chars;
  table_.GetStringLength = get_string_length;
  table_.ReleaseStringUTFChars = release_string_utf_chars;
  table_.NewStringUTF = new_string_utf;
  table_.FindClass = find_class;
  table_.ThrowNew = throw_new;
  table_.DeleteLocalRef = delete_local_ref;
  env_.functions = &table_;
  current = this;
}
