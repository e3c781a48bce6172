# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE). Each archive
# is one folder named as the archive, holding the components of its system:
# - the .tar.gz, for Linux: the jars, documents and Maven repository, the
#   Linux libraries (in no component: Unspecified) and bin/vxconsole; no
#   Windows DLLs as files of their own (the jar carries the bridges of both
#   systems);
# - the ZIP, for Windows: the jars, documents and Maven repository, both
#   widths' DLLs with their stand-in client libraries in windows/standin/,
#   vxconsole.cmd and a README.txt for Windows users at its top, laid out as
#   docs/usage.md says.
if(CPACK_GENERATOR STREQUAL "ZIP" OR CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_COMPONENTS_ALL java windows windows_archive)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-windows")
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL java linux Unspecified)
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-Linux")
endif()
