#ifndef VX_JAVA_JAVA_STRINGS_H
#define VX_JAVA_JAVA_STRINGS_H

#include <jni.h>
#include <stddef.h>

// A Java string's modified UTF-8, borrowed for the life of this object and
// released in its destructor, so a native cannot forget the release or make
// another JNI call after it: declared first in a native, it is destroyed
// last. Unlike a bare GetStringUTFChars, a null string throws
// NullPointerException with null_message (e.g. "host == null"). When get()
// is null (that exception, or the VM's OutOfMemoryError, is pending), the
// native must return at once without calling the client.
class borrowed_utf_chars {
 public:
  borrowed_utf_chars(JNIEnv* env, jstring text, const char* null_message);
  ~borrowed_utf_chars() {
    if (bytes_ != nullptr) env_->ReleaseStringUTFChars(text_, bytes_);
  }
  borrowed_utf_chars(const borrowed_utf_chars&) = delete;
  borrowed_utf_chars& operator=(const borrowed_utf_chars&) = delete;

  const char* get() const { return bytes_; }
  // False when the VM handed over less than the whole string: JDK 17 cuts a
  // string's modified UTF-8 at 2^31 - 2 bytes, without a word. length is
  // get()'s, as the caller measured it; get() must not be null.
  bool whole(size_t length) const;

 private:
  JNIEnv* env_;
  jstring text_;
  const char* bytes_;
};

#endif
