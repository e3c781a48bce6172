#ifndef VX_JAVA_BRIDGE_STATE_H
#define VX_JAVA_BRIDGE_STATE_H

#include <jni.h>

#include <atomic>

// Process-wide state shared by natives on Java threads and trampolines on
// client threads. No lock guards it: each variable is read and written whole.
// All start zero or null; std::atomic of these types is constant-initialised
// and trivially destroyed, so none of this runs code at load or exit.

// Written once by JNI_OnLoad, before any native can run.
extern std::atomic<JavaVM*> java_vm;
// The client's last error code, one for the whole process; last writer wins.
extern std::atomic<jint> last_error;
// Written by the registration natives (release) before they hand a trampoline
// to the client; read by the trampolines (acquire).
extern std::atomic<jclass> api_class;
extern std::atomic<jmethodID> msg_callback_id;
extern std::atomic<jmethodID> evt_callback_id;

#endif
