#ifndef VX_JAVA_JAVA_STRINGS_H
#define VX_JAVA_JAVA_STRINGS_H

#include <jni.h>

// GetStringUTFChars with a null check: for a null string it throws
// NullPointerException with null_message (e.g. "host == null") and returns
// null. It also returns null when the VM has thrown OutOfMemoryError.
// Either way the native must return at once without calling the client.
const char* borrow_utf_chars(JNIEnv* env, jstring text, const char* null_message);

#endif
