# Installs the build into a fresh temporary prefix and checks the installation as a user meets it:
# every file an install rule should bring, and the installed dravik-cli running an installed example.
# Run by ctest: cmake -DBUILD_DIR=... -DPREFIX=... -DVERSION=... -DGUI=ON|OFF -DICONS=ON|OFF -P InstallTest.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE _status OUTPUT_QUIET ERROR_VARIABLE _errors)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${_errors}")
endif()

set(_expected
    bin/dravik-cli
    share/dravik/examples/Dravik.dcf share/dravik/examples/Dravik.pfu share/dravik/examples/Dravik.mco
    share/dravik/examples/README.md share/dravik/examples/sum.ppr share/dravik/examples/strcpy.mpr
    share/doc/dravik/user-guide.md share/doc/dravik/README.md share/doc/dravik/screenshots/welcome.png
    share/man/man1/dravik.1 share/man/man1/dravik-cli.1)
if(GUI)
  list(APPEND _expected bin/dravik share/applications/dravik.desktop share/mime/packages/dravik.xml
       share/icons/hicolor/scalable/apps/dravik.svg)
endif()
if(ICONS)
  foreach(_size 48 128 256)
    list(APPEND _expected share/icons/hicolor/${_size}x${_size}/apps/dravik.png)
  endforeach()
endif()
foreach(_file ${_expected})
  if(NOT EXISTS ${PREFIX}/${_file})
    message(FATAL_ERROR "not installed: ${_file}")
  endif()
endforeach()

# shared-mime-info, when installed, accepts the file kinds (it skips a file it cannot parse).
find_program(_update_mime update-mime-database)
if(GUI AND _update_mime)
  execute_process(COMMAND ${_update_mime} ${PREFIX}/share/mime RESULT_VARIABLE _status ERROR_VARIABLE _errors)
  foreach(_kind configuration code data pipeline-functionality microcode pipelined-project microprogrammed-project)
    if(NOT _status EQUAL 0 OR NOT EXISTS ${PREFIX}/share/mime/text/x-dravik-${_kind}.xml)
      message(FATAL_ERROR "update-mime-database did not take text/x-dravik-${_kind}: ${_errors}")
    endif()
  endforeach()
endif()

# The manual pages carry the version.
file(READ ${PREFIX}/share/man/man1/dravik-cli.1 _page)
if(NOT _page MATCHES "Dravik ${VERSION}")
  message(FATAL_ERROR "dravik-cli.1 does not name version ${VERSION}")
endif()

# The installed runner on the installed example, from the examples folder as the guide says: the
# start-up rule finds Dravik.dcf there. sum stores 362 (0x16A) at 0x280, word 160 of the memory.
execute_process(COMMAND ${PREFIX}/bin/dravik-cli run sum.ppr --cycles 200 --memory --json
                WORKING_DIRECTORY ${PREFIX}/share/dravik/examples
                RESULT_VARIABLE _status OUTPUT_VARIABLE _json ERROR_VARIABLE _errors)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "installed dravik-cli failed (${_status}): ${_errors}")
endif()
string(JSON _sum GET "${_json}" memory 160)
string(JSON _machine GET "${_json}" machine)
if(NOT _sum STREQUAL "0000016A" OR NOT _machine STREQUAL "pipelined")
  message(FATAL_ERROR "installed example gave ${_machine} sum ${_sum}, not pipelined 0000016A")
endif()
execute_process(COMMAND ${PREFIX}/bin/dravik-cli --version OUTPUT_VARIABLE _version)
if(NOT _version STREQUAL "dravik-cli ${VERSION}\n")
  message(FATAL_ERROR "installed dravik-cli --version printed '${_version}'")
endif()
file(REMOVE_RECURSE ${PREFIX})
