#ifndef VX_GATE_JNI_H
#define VX_GATE_JNI_H

// The least of a JVM that the text natives and the message trampoline need,
// each call as cheap as it can be, so that what is counted is the bridge's:
// a string is its stored modified UTF-8, NewStringUTF is strlen and memcpy.
// Any other JNI function aborts.

#include <jni.h>

#include <cstddef>

struct gate_string {
  const char* utf;
};

// What the natives and the trampoline did, read after the measured calls.
struct gate_jni_record {
  static constexpr std::size_t max_text = 4096;
  // Aligned, so that what memcpy costs does not move with the layout of
  // the gate's own data.
  alignas(64) char made[max_text];  // the latest NewStringUTF text
  long strings_made;
  long borrowed;            // GetStringUTFChars minus ReleaseStringUTFChars
  long deliveries;          // CallStaticVoidMethod calls
  const char* delivered;    // the text of the latest one
  long attached;            // AttachCurrentThread minus DetachCurrentThread
};

extern gate_jni_record gate_record;

JNIEnv* gate_env();
JavaVM* gate_vm();
inline jstring gate_jstring(gate_string* s) { return reinterpret_cast<jstring>(s); }

#endif
