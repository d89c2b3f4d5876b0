# The core libraries build on each other in one order; a library may include its own headers and those
# of the libraries below it, never one above it, and nothing below the windows includes Qt.
#   cmake -DSOURCE_DIR=<repository>/src -P LayeringTest.cmake
# Each entry: a folder of src/ and the folders it may include from.
set(_layers
    "common:common"
    "engine:common,engine"
    "isa:common,engine,isa"
    "machine:common,engine,isa,machine"
    "pipe:common,engine,isa,machine,pipe"
    "micro:common,engine,isa,machine,micro"
    "check:common,engine,isa,machine,pipe,micro,check")
set(_known common engine isa machine pipe micro check ui cli)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(_faults "")
foreach(_layer IN LISTS _layers)
  string(REPLACE ":" ";" _parts "${_layer}")
  list(GET _parts 0 _folder)
  list(GET _parts 1 _allowed)
  string(REPLACE "," ";" _allowed "${_allowed}")
  file(GLOB_RECURSE _files "${SOURCE_DIR}/${_folder}/*.h" "${SOURCE_DIR}/${_folder}/*.cpp"
       "${SOURCE_DIR}/${_folder}/*.h.in")
  foreach(_file IN LISTS _files)
    file(STRINGS "${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    file(RELATIVE_PATH _name "${SOURCE_DIR}" "${_file}")
    foreach(_line IN LISTS _includes)
      if(_line MATCHES "#[ \t]*include[ \t]*\"([a-z]+)/")
        set(_target "${CMAKE_MATCH_1}")
        list(FIND _known "${_target}" _isLayer)
        list(FIND _allowed "${_target}" _isAllowed)
        if(_isLayer GREATER_EQUAL 0 AND _isAllowed LESS 0)
          list(APPEND _faults "src/${_name} includes ${_target}/: ${_line}")
        endif()
      elseif(_line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*)")
        list(APPEND _faults "src/${_name} includes Qt: ${_line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_faults)
  list(JOIN _faults "\n  " _text)
  message(FATAL_ERROR "Includes that run against the layering:\n  ${_text}")
endif()
message(STATUS "Layering holds")
