#ifndef VX_JAVA_WIN32_JNI_MD_H
#define VX_JAVA_WIN32_JNI_MD_H

// What jni.h takes from the platform, for Windows builds with GNU compilers
// against a JDK whose own jni_md.h is not for Windows. MSVC builds use the
// JDK's.

// Empty: the .def files export the natives, with the 32-bit decorations a
// JVM looks up; a dllexport would add GNU's own spelling beside them.
#define JNIEXPORT
#define JNIIMPORT __declspec(dllimport)
// stdcall on 32-bit x86; x86-64 has one convention and ignores it.
#define JNICALL __stdcall

// long is 32 bits on Windows in both widths.
typedef long jint;
typedef long long jlong;
typedef signed char jbyte;

#endif
