# vx_java.dll and vx.dll, 32-bit x86, with Debian's mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(mingw_w64_triple i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw_w64_toolchain.cmake)
