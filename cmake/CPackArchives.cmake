# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE). The ZIP is the
# Windows archive: the jars, documents and Maven repository, both widths'
# DLLs with their stand-in client libraries, and vxconsole.cmd, in one folder
# vaxo-java-bridge-VERSION-windows/ laid out as docs/usage.md says.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL java windows)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-windows")
endif()
