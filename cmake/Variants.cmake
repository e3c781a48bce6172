# Each native library is built once per width. A variant is named by its
# suffix: "64" for x86-64 and "" for 32-bit x86, matching vx64 / vx and
# vx_java64 / vx_java.
set(VX_VARIANTS 64)
if(VX_BUILD_32BIT)
  list(APPEND VX_VARIANTS 32)
endif()

function(vx_variant_suffix variant out)
  if(variant STREQUAL "64")
    set(${out} 64 PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Compile and link options shared by every native target of the project.
function(vx_native_target target variant)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(variant STREQUAL "32")
    target_compile_options(${target} PRIVATE -m32)
    target_link_options(${target} PRIVATE -m32)
  endif()
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${VX_LIBRARY_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${VX_LIBRARY_DIR}
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN"
    POSITION_INDEPENDENT_CODE ON)
endfunction()

set(VX_JAVA64 ${VX_JDK_HOME}/bin/java CACHE FILEPATH "64-bit java")
set(VX_JAVA32 /usr/lib/jvm/java-17-openjdk-i386/bin/java CACHE FILEPATH "32-bit java")

# The JVM that runs a variant's tests, and its home.
function(vx_variant_java variant java_out home_out)
  if(variant STREQUAL "64")
    set(java ${VX_JAVA64})
  else()
    set(java ${VX_JAVA32})
  endif()
  if(NOT EXISTS ${java})
    message(FATAL_ERROR "No ${variant}-bit JVM at ${java}: run scripts/setup.sh")
  endif()
  get_filename_component(home ${java} DIRECTORY)
  get_filename_component(home ${home} DIRECTORY)
  set(${java_out} ${java} PARENT_SCOPE)
  set(${home_out} ${home} PARENT_SCOPE)
endfunction()

# A library or program of the build tree (a test or benchmark double) that
# links the stand-in directly: it finds it in VX_STANDIN_DIR. Never for what
# is installed, which must take the client the system's loader finds.
function(vx_links_standin target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN;${VX_STANDIN_DIR}")
endfunction()
