# The file kinds XML names the seven kinds as text/x-dravik-* subclasses of text/plain, and the menu
# entry passes desktop-file-validate (errors fail; hints are printed); without that tool the test is
# skipped after the XML check.
# Run by ctest: cmake -DDESKTOP=... -DMIME=... -P DesktopFileTest.cmake
file(READ ${MIME} _xml)
foreach(_extension dcf cod dat pfu mco ppr mpr)
  if(NOT _xml MATCHES "<glob pattern=\"\\*\\.${_extension}\"")
    message(FATAL_ERROR "no file kind for .${_extension}")
  endif()
endforeach()
string(REGEX MATCHALL "<mime-type type=\"text/x-dravik-[a-z-]+\">" _types "${_xml}")
string(REGEX MATCHALL "<sub-class-of type=\"text/plain\"/>" _subclasses "${_xml}")
list(LENGTH _types _count)
list(LENGTH _subclasses _plain)
if(NOT _count EQUAL 7 OR NOT _plain EQUAL 7)
  message(FATAL_ERROR "${_count} text/x-dravik-* kinds, ${_plain} of them text/plain, not 7")
endif()

find_program(_validate desktop-file-validate)
if(NOT _validate)
  message("desktop-file-validate is not installed")
  return()
endif()
execute_process(COMMAND ${_validate} ${DESKTOP} RESULT_VARIABLE _status OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
message("${_out}")
if(NOT _status EQUAL 0 OR _out MATCHES "error:")
  message(FATAL_ERROR "desktop-file-validate rejects ${DESKTOP}")
endif()
