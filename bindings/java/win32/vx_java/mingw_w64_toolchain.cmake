# Shared by the two toolchain files, which set mingw_w64_triple first:
# Debian's mingw-w64 cross compilers, with the host's programs (javac, the
# binutils of the triple) and the triple's own headers and libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${mingw_w64_triple}-gcc)
set(CMAKE_CXX_COMPILER ${mingw_w64_triple}-g++)
set(CMAKE_RC_COMPILER ${mingw_w64_triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_w64_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
