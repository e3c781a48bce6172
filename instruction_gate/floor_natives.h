#ifndef VX_GATE_FLOOR_NATIVES_H
#define VX_GATE_FLOOR_NATIVES_H

#include <jni.h>

// Shaped as the bridge's natives are, so one case table drives both.
extern "C" {
__attribute__((visibility("default"))) jint floor_exec(JNIEnv* env, jclass, jstring command);
__attribute__((visibility("default"))) jstring floor_eval(JNIEnv* env, jclass, jstring command);
__attribute__((visibility("default"))) jstring floor_format(JNIEnv* env, jclass, jstring format);
__attribute__((visibility("default"))) jint floor_register_msg_callback(JNIEnv* env, jclass api);
}

#endif
