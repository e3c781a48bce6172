// Natives that hand their arguments to the client library and its result
// back. None of them touches the bridge state.

#include "java_strings.h"
#include "vaxo_api_wrapper_VAXOAPI.h"
#include "vx_client.h"

namespace {

// Borrows the host's modified UTF-8 for exactly one client call; the bytes
// are not converted to the local code page. A null host calls nothing.
template <typename ClientCall>
jint with_host(JNIEnv* env, jstring host, ClientCall call) {
  const borrowed_utf_chars bytes(env, host, "host == null");
  if (bytes.get() == nullptr) {
    return 0;
  }
  return call(bytes.get());
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_init(JNIEnv*, jclass, jint value) {
  return vx_init(value);
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_uninit(JNIEnv*, jclass) {
  return vx_uninit();
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_uninit_1client(JNIEnv*, jclass) {
  return vx_uninit_client();
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_stop_1server(JNIEnv*, jclass) {
  return vx_stop_server();
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_get_1pl(JNIEnv*, jclass) {
  return vx_get_pl();
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_get_1plsize(JNIEnv*, jclass) {
  return vx_get_plsize();
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_setDestPort(JNIEnv*, jclass, jint value) {
  return vx_setDestPort(value);
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_setSrcPort(JNIEnv*, jclass, jint value) {
  return vx_setSrcPort(value);
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_setTimeout(JNIEnv*, jclass, jint value) {
  return vx_setTimeout(value);
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_rehash(JNIEnv*, jclass) {
  return vx_rehash();
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_vx_1version_1major(JNIEnv*, jclass) {
  return vx_version_major();
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_vx_1version_1minor(JNIEnv*, jclass) {
  return vx_version_minor();
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_vx_1is_1server_1started(JNIEnv*, jclass) {
  return vx_is_server_started();
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_vx_1is_1client_1initialized(JNIEnv*, jclass) {
  return vx_is_client_initialized();
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_init_1client(
    JNIEnv* env, jclass, jstring host, jint a, jint b, jint c, jint d) {
  return with_host(env, host, [=](const char* bytes) { return vx_init_client(bytes, a, b, c, d); });
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_init_1server(
    JNIEnv* env, jclass, jstring host, jint port) {
  return with_host(env, host, [=](const char* bytes) { return vx_init_server(bytes, port); });
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_add_1event_1listener(
    JNIEnv* env, jclass, jstring host, jint a, jint b, jint c, jint d) {
  return with_host(env, host, [=](const char* bytes) { return vx_add_event_listener(bytes, a, b, c, d); });
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_remove_1event_1listener(
    JNIEnv* env, jclass, jstring host, jint id) {
  return with_host(env, host, [=](const char* bytes) { return vx_remove_event_listener(bytes, id); });
}

// The client answers in the low byte only; the upper bytes are noise.
JNIEXPORT jboolean JNICALL Java_vaxo_api_wrapper_VAXOAPI_pingServer(
    JNIEnv* env, jclass, jstring host, jint port, jint timeout) {
  jint result = with_host(env, host, [=](const char* bytes) { return vx_pingServer(bytes, port, timeout); });
  return (result & 0xFF) != 0 ? JNI_TRUE : JNI_FALSE;
}

// The client's result is dropped: Java declares these void.
JNIEXPORT void JNICALL Java_vaxo_api_wrapper_VAXOAPI_setDestHost(JNIEnv* env, jclass, jstring host) {
  with_host(env, host, [](const char* bytes) { return vx_setDestHost(bytes); });
}

JNIEXPORT void JNICALL Java_vaxo_api_wrapper_VAXOAPI_setSrcHost(JNIEnv* env, jclass, jstring host) {
  with_host(env, host, [](const char* bytes) { return vx_setSrcHost(bytes); });
}

}
