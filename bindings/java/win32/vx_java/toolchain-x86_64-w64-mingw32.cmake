# vx_java64.dll and vx64.dll, x86-64, with Debian's mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(mingw_w64_triple x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw_w64_toolchain.cmake)
