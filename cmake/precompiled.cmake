# Precompiled headers shared between targets. Parsing the JSON library and gtest takes seconds per source file
# and most of the host's sources include one of them; a header compiled once is reused by the other targets.
# GCC checks that a reused header fits (-Winvalid-pch with -Werror makes a misfit an error, never a silent fallback).
# -pthread defines a macro the header must agree on, so the donor and every target reusing its header take it.

# vantrel_pch_donor(<name> <header>...): an object library that only compiles <header>... into a precompiled
# header, with the options its directory gives; link it to what the headers need.
function(vantrel_pch_donor name)
  set(_src "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  file(CONFIGURE OUTPUT "${_src}" CONTENT "// Only the precompiled header is wanted from this target.\n")
  add_library(${name} OBJECT "${_src}")
  target_compile_options(${name} PRIVATE ${VANTREL_WARNINGS})
  target_compile_options(${name} PRIVATE -pthread)
  target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

function(_vantrel_targets_below dir out)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_d ${_subdirs})
    _vantrel_targets_below("${_d}" _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# vantrel_reuse_pch(<donor> <dir>): every C++ library and executable defined in <dir> or below, except those
# with a precompiled header of their own or position-independent code (a header built without it does not fit),
# compiles with <donor>'s precompiled header.
function(vantrel_reuse_pch donor dir)
  _vantrel_targets_below("${dir}" _targets)
  foreach(_t ${_targets})
    get_target_property(_type ${_t} TYPE)
    if(_t STREQUAL donor OR NOT _type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(_own ${_t} PRECOMPILE_HEADERS)
    get_target_property(_reuse ${_t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(_pic ${_t} POSITION_INDEPENDENT_CODE)
    if(_own OR _reuse OR _pic)
      continue()
    endif()
    target_precompile_headers(${_t} REUSE_FROM ${donor})
    target_compile_options(${_t} PRIVATE -pthread)
  endforeach()
endfunction()
