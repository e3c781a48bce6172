#include "java_strings.h"

#include <stddef.h>

namespace {

// JDK 17 hands over at most 2^31 - 2 bytes, cut at a character, so what a
// cut leaves is longer than this: shorter text is whole, and only longer
// text is counted against the string's own length, sparing every other call
// a call into the VM.
constexpr size_t shorter_than_any_cut = (0x7FFFFFFF - 1) / 3;

// The UTF-16 units that modified UTF-8 holds: one for every byte that does
// not continue a sequence.
size_t units_in(const char* bytes) {
  size_t units = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes); *p != 0; ++p) {
    units += (*p & 0xC0) != 0x80;
  }
  return units;
}

}  // namespace

bool borrowed_utf_chars::whole(size_t length) const {
  if (length < shorter_than_any_cut) return true;
  const jsize units = env_->GetStringLength(text_);
  return units >= 0 && units_in(bytes_) == static_cast<size_t>(units);
}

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
