# vx_windows_text(SOURCE OUT): configures SOURCE (@VAR@ only) into OUT with
# the CRLF line ends that cmd.exe and Notepad expect; OUT is rewritten only
# when it changes.
function(vx_windows_text source out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(CONFIGURE "${text}" text @ONLY)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${out}.new "${text}")
  configure_file(${out}.new ${out} COPYONLY)
endfunction()
