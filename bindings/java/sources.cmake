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

# A bridge library built from these sources against the client library
# target client: the shipped bridges and the instruction gate's copy are
# compiled and linked the same way.
function(vx_bridge_library target variant client)
  add_library(${target} SHARED ${VX_BRIDGE_SOURCES})
  vx_native_target(${target} ${variant})
  target_include_directories(${target} PRIVATE ${VX_BRIDGE_DIR} ${VX_JNI_INCLUDE_DIRS})
  # Prototypes generated from the Java class: a declaration that drifts from
  # the C++ definition is a conflicting declaration and fails the build.
  target_link_libraries(${target} PRIVATE vaxoapi-native ${client})
  target_compile_options(${target} PRIVATE ${VX_BRIDGE_GNU_COMPILE_OPTIONS} -fvisibility=hidden)
  # Client calls through the GOT rather than the PLT: a forwarder becomes a
  # single indirect jump, which is the whole of its cost beyond JNI's own.
  if(NOT WIN32)
    target_compile_options(${target} PRIVATE -fno-plt)
  endif()
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${VX_BRIDGE_DIR}/vx_java.map
    -Wl,--no-undefined -Wl,-z,defs -Wl,--as-needed
    -static-libstdc++ -static-libgcc)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${VX_BRIDGE_DIR}/vx_java.map)
endfunction()
