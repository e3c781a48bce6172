# cmake -DNM= -DDLLTOOL= -DDEF= -DDLL_NAME= -DOBJECT_LIST= -DOUTPUT= -P decorated_import_library.cmake
#
# GNU ld names a 32-bit import library's symbols as the DLL exports them,
# undecorated (_vx_init), while callers of a stdcall function link against
# its decorated symbol (_vx_init@4), as they do with link.exe's import
# library. This writes that import library with dlltool: each undecorated
# name of DEF is matched to its symbol in the objects the way link.exe
# matches it, and --kill-at keeps the DLL's export names undecorated.
# OBJECT_LIST is a file holding the ;-list of the DLL's objects.

foreach(variable NM DLLTOOL DEF DLL_NAME OBJECT_LIST OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "decorated_import_library.cmake needs -D${variable}=")
  endif()
endforeach()

file(READ ${OBJECT_LIST} objects)
execute_process(COMMAND ${NM} --defined-only --extern-only ${objects}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${objects}")
endif()

set(gnu_def "LIBRARY ${DLL_NAME}\nEXPORTS\n")
file(STRINGS ${DEF} def_lines)
foreach(line IN LISTS def_lines)
  if(NOT line MATCHES "^[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*$")
    continue()
  endif()
  set(name ${CMAKE_MATCH_1})
  # A stdcall symbol carries its argument bytes; a cdecl one only the underscore.
  if(symbols MATCHES "[ \t]T _${name}(@[0-9]+)?\n")
    string(APPEND gnu_def "    ${name}${CMAKE_MATCH_1}\n")
  else()
    message(FATAL_ERROR "${DEF} exports ${name}, which no object defines")
  endif()
endforeach()

get_filename_component(output_dir ${OUTPUT} DIRECTORY)
get_filename_component(output_name ${OUTPUT} NAME)
set(gnu_def_file ${output_dir}/${output_name}.def)
file(WRITE ${gnu_def_file} ${gnu_def})
execute_process(COMMAND ${DLLTOOL} --input-def ${gnu_def_file} --dllname ${DLL_NAME} --kill-at
    --output-lib ${OUTPUT}
  RESULT_VARIABLE dlltool_result)
if(NOT dlltool_result EQUAL 0)
  message(FATAL_ERROR "${DLLTOOL} failed on ${gnu_def_file}")
endif()
