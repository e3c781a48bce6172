# vx_jar_manifest(TEMPLATE JAR OUT): configures the manifest TEMPLATE into
# OUT for the jar at JAR. add_jar does not rebuild a jar whose manifest
# changed, so a change removes the jar, which the next build makes anew.
function(vx_jar_manifest template jar out)
  set(old "")
  if(EXISTS ${out})
    file(READ ${out} old)
  endif()
  configure_file(${template} ${out} @ONLY)
  file(READ ${out} new)
  if(NOT new STREQUAL old)
    file(REMOVE ${jar})
  endif()
endfunction()
