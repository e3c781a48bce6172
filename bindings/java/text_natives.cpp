// Natives that carry command text to the client in the local code page and
// bring text results back as Java strings.

#include <cstdlib>
#include <cstring>

#include "bridge_state.h"
#include "java_strings.h"
#include "text/text_codecs.h"
#include "vaxo_api_wrapper_VAXOAPI.h"
#include "vx_client.h"

namespace {

// What exec, eval and format report when the text could not be converted
// and the client was therefore not called.
constexpr jint conversion_failed = vaxo_api_wrapper_VAXOAPI_CONVERSION_FAILED;

enum text_request { evaluate = 0, format_text = 1 };

// Before the client call, all of it: a client that reports success without
// writing leaves an empty result, and one that writes a text without its
// terminator gets that text alone, not with what an earlier call left on
// the stack after it.
void open_result_buffer(char (&buffer)[vx_result_buffer_size]) { memset(buffer, 0, sizeof buffer); }

// After it: a client that filled every byte without a NUL cannot make the
// conversion read past the buffer.
void close_result_buffer(char (&buffer)[vx_result_buffer_size]) {
  buffer[vx_result_buffer_size - 1] = '\0';
}

// last_error is read and written whole and orders nothing else, so a release
// store serves; the default sequentially consistent one costs a locked exchange.
void set_last_error(jint code) { last_error.store(code, std::memory_order_release); }

// Makes a Java string of a non-empty result in the local code page. False
// when the conversion failed; *out is then null.
bool local_result_to_java(JNIEnv* env, const local_code_page_shortcuts& page, const char* local,
                          jstring* out) {
  *out = nullptr;
  char* converted = nullptr;
  if (local_to_utf8(page, local, &converted) != 0 || converted == nullptr) {
    return false;
  }
  *out = env->NewStringUTF(converted);
  std::free(converted);
  return true;
}

jstring eval_or_format(JNIEnv* env, jstring text, text_request request, const char* null_message) {
  const borrowed_utf_chars bytes(env, text, null_message);
  if (bytes.get() == nullptr) {
    return nullptr;
  }
  if (!bytes.whole()) {
    set_last_error(conversion_failed);
    return nullptr;
  }
  // Looked up once for both ways: a change of locale during the call counts
  // from the next one, as if it had come just after this one.
  const local_code_page_shortcuts page = local_code_page_shortcuts_now();
  jstring result = nullptr;
  char* command = nullptr;
  if (utf8_to_local(page, bytes.get(), &command) != 0) {
    set_last_error(conversion_failed);
  } else {
    set_last_error(0);
    char buffer[vx_result_buffer_size];
    open_result_buffer(buffer);
    jint rc = request == evaluate ? vx_eval(command, buffer) : vx_format(command, buffer);
    close_result_buffer(buffer);
    if (rc != 0) {
      set_last_error(rc);
    } else if (buffer[0] != '\0' && !local_result_to_java(env, page, buffer, &result)) {
      // Null with 0 would read as an empty result.
      set_last_error(conversion_failed);
    }
    std::free(command);
  }
  return result;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_exec(JNIEnv* env, jclass, jstring command) {
  const borrowed_utf_chars bytes(env, command, "command == null");
  if (bytes.get() == nullptr) {
    return 0;
  }
  char* local = nullptr;
  jint rc = conversion_failed;
  // Part of a command is not sent.
  if (bytes.whole() && utf8_to_local(bytes.get(), &local) == 0) {
    rc = vx_exec(local);
  }
  set_last_error(rc);
  std::free(local);
  return rc;
}

JNIEXPORT jstring JNICALL Java_vaxo_api_wrapper_VAXOAPI_eval(JNIEnv* env, jclass, jstring command) {
  return eval_or_format(env, command, evaluate, "command == null");
}

JNIEXPORT jstring JNICALL Java_vaxo_api_wrapper_VAXOAPI_format(JNIEnv* env, jclass, jstring format) {
  return eval_or_format(env, format, format_text, "format == null");
}

// Leaves last_error alone: a missing title is not an error.
JNIEXPORT jstring JNICALL Java_vaxo_api_wrapper_VAXOAPI_get_1title(JNIEnv* env, jclass, jint index) {
  char buffer[vx_result_buffer_size];
  open_result_buffer(buffer);
  jstring result = nullptr;
  jint found = vx_get_title(index, buffer);
  close_result_buffer(buffer);
  if (found != 0 && buffer[0] != '\0') {
    local_result_to_java(env, local_code_page_shortcuts_now(), buffer, &result);
  }
  return result;
}

}
