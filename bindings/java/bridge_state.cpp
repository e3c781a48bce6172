#include "bridge_state.h"

#include "vaxo_api_wrapper_VAXOAPI.h"

#ifdef _WIN32
#include <windows.h>
#endif

std::atomic<JavaVM*> java_vm{nullptr};
std::atomic<jint> last_error{0};
std::atomic<jclass> api_class{nullptr};
std::atomic<jmethodID> msg_callback_id{nullptr};
std::atomic<jmethodID> evt_callback_id{nullptr};

#ifdef _WIN32
// Called for process and thread attach and detach alike; there is nothing to do.
// By its C name, or the C runtime's default entry is linked in its place.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID);
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}
#endif

extern "C" {

// Only records the VM: natives are bound by their exported names.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  java_vm.store(vm);
  return JNI_VERSION_1_4;
}

JNIEXPORT jint JNICALL Java_vaxo_api_wrapper_VAXOAPI_get_1last_1error(JNIEnv*, jclass) {
  return last_error.load();
}

}
