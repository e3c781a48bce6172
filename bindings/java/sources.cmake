# The bridge's sources, one list for every build that compiles them: the
# Linux libraries, the Windows project, the native tests and the fuzzer.
# Paths are absolute, so any CMake file may include this one.

set(VX_BRIDGE_DIR ${CMAKE_CURRENT_LIST_DIR})
# The text layer's folder, for the builds that use its files without the JNI side.
set(VX_TEXT_DIR ${VX_BRIDGE_DIR}/text)

# The converters between modified UTF-8, UTF-16 and the local code page;
# they know nothing of JNI.
set(VX_TEXT_CODEC_SOURCES
  ${VX_TEXT_DIR}/text_codecs.cpp ${VX_TEXT_DIR}/converter_shortcuts.cpp ${VX_TEXT_DIR}/modified_utf8.cpp)
# The local code page: the Win32 calls themselves, or our own layer for them.
set(VX_CODE_PAGE_WIN32_SOURCES ${VX_TEXT_DIR}/local_code_page_win32.cpp)
set(VX_CODE_PAGE_POSIX_SOURCES
  ${VX_TEXT_DIR}/local_code_page_posix.cpp
  ${VX_TEXT_DIR}/code_set_registry.cpp
  ${VX_TEXT_DIR}/utf8_code_set.cpp
  ${VX_TEXT_DIR}/single_byte_code_set.cpp
  ${VX_TEXT_DIR}/iconv_code_set.cpp
  ${VX_TEXT_DIR}/iconv_cache.cpp
  ${VX_TEXT_DIR}/unicode_composition.cpp)
# The JNI side: load hook and state, the natives, the callback trampolines.
set(VX_JNI_SOURCES
  ${VX_BRIDGE_DIR}/bridge_state.cpp
  ${VX_BRIDGE_DIR}/java_strings.cpp
  ${VX_BRIDGE_DIR}/forwarding_natives.cpp
  ${VX_BRIDGE_DIR}/text_natives.cpp
  ${VX_BRIDGE_DIR}/callback_bridge.cpp)

if(WIN32)
  set(VX_CODE_PAGE_SOURCES ${VX_CODE_PAGE_WIN32_SOURCES})
else()
  set(VX_CODE_PAGE_SOURCES ${VX_CODE_PAGE_POSIX_SOURCES})
endif()
set(VX_BRIDGE_SOURCES ${VX_JNI_SOURCES} ${VX_TEXT_CODEC_SOURCES} ${VX_CODE_PAGE_SOURCES})

# Options every build of the bridge's own code takes with GNU-style
# compilers; MSVC's counterparts are in the Windows project.
set(VX_BRIDGE_GNU_COMPILE_OPTIONS -Wmissing-declarations -fno-exceptions -fno-rtti)
