# What cmake --install and the CPack archives add to the jars, the libraries
# and the launchers that their own folders install: the documents, the API
# reference, the Maven repository and, when the Windows build has run, its
# DLLs. Components: java (jars, usage page, Maven repository), windows (DLLs,
# vxconsole.cmd), linux (bin/vxconsole, the README); the Linux libraries are
# in none. windows_archive is the Windows ZIP's README.txt, in no install.
install(FILES ${PROJECT_SOURCE_DIR}/docs/usage.md DESTINATION share/doc/vaxo COMPONENT java)
# The repository's README tells how to build; Windows users get README.txt.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/vaxo COMPONENT linux)
include(${PROJECT_SOURCE_DIR}/cmake/WindowsText.cmake)
vx_windows_text(${PROJECT_SOURCE_DIR}/docs/windows-readme.txt ${PROJECT_BINARY_DIR}/README.txt)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION . COMPONENT windows_archive EXCLUDE_FROM_ALL)
# The API reference, which docs/usage.md links as api/index.html, and the
# Maven repository that a Maven or Gradle build can name as a file: URL.
install(DIRECTORY ${VX_API_DOC_DIR}/ DESTINATION share/doc/vaxo/api COMPONENT java)
install(DIRECTORY ${VX_MAVEN_REPOSITORY}/ DESTINATION share/vaxo/maven COMPONENT java)

# The Windows build leaves vx_java.dll (32-bit) and vx_java64.dll (64-bit) in
# these folders, and their stand-in client libraries vx.dll and vx64.dll in
# standin/ of each. Whichever of them are there when the install runs go to
# windows/ and windows/standin/; without them there is no windows/ at all.
set(VX_WINDOWS_DLL_DIRS ${PROJECT_BINARY_DIR}/windows CACHE STRING
  "Folders where the Windows build leaves its DLLs, for cmake --install and CPack")
# Bracket arguments, so that a folder whose path has spaces stays one item.
set(dll_dirs "")
foreach(dir IN LISTS VX_WINDOWS_DLL_DIRS)
  string(APPEND dll_dirs " [==[${dir}]==]")
endforeach()
# Without VX_DLL_STRIP the DLLs are installed as built.
set(strip_dll "")
if(VX_DLL_STRIP)
  set(strip_dll "if(CMAKE_INSTALL_DO_STRIP)
          execute_process(COMMAND [==[${VX_DLL_STRIP}]==] \"\${CMAKE_INSTALL_PREFIX}/windows/\${dll}\" COMMAND_ERROR_IS_FATAL ANY)
        endif()")
endif()
install(CODE "
  foreach(dir IN ITEMS ${dll_dirs})
    foreach(dll vx_java.dll vx_java64.dll standin/vx.dll standin/vx64.dll)
      if(EXISTS \"\${dir}/\${dll}\")
        get_filename_component(folder \"\${dll}\" DIRECTORY)
        file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/windows/\${folder}\" TYPE FILE FILES \"\${dir}/\${dll}\")
        ${strip_dll}
      endif()
    endforeach()
  endforeach()" COMPONENT windows)

# cpack makes both: the .tar.gz holds everything but the windows component;
# the Windows .zip only the java and windows components
# (cmake/CPackArchives.cmake).
set(CPACK_GENERATOR TGZ ZIP)
set(CPACK_PACKAGE_NAME vaxo-java-bridge)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "The Java class vaxo.api.wrapper.VAXOAPI, its bridge for 32- and 64-bit JVMs, and vxconsole")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackArchives.cmake)
include(CPack)
