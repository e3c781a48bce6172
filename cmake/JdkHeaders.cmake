# The JNI headers of the JDK whose javac builds the jar. Only the headers are
# used: nothing is linked from the JDK.
get_filename_component(_javac_real "${Java_JAVAC_EXECUTABLE}" REALPATH)
get_filename_component(_jdk_bin "${_javac_real}" DIRECTORY)
get_filename_component(VX_JDK_HOME "${_jdk_bin}" DIRECTORY)
if(WIN32)
  set(_jni_md_dir win32)
else()
  set(_jni_md_dir linux)
endif()
set(VX_JNI_INCLUDE_DIRS ${VX_JDK_HOME}/include ${VX_JDK_HOME}/include/${_jni_md_dir})
if(NOT EXISTS ${VX_JDK_HOME}/include/jni.h)
  message(FATAL_ERROR "No jni.h under ${VX_JDK_HOME}/include: install a JDK, not only a JRE")
endif()
