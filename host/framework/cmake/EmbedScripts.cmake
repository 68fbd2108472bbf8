# vantrel_embed_scripts(<target> <namespace> <header-name> <file>...)
# Embeds page scripts (real .js files) into <target> as std::string_view constants named
# after the files (drag_region.js -> drag_region), declared in <header-name>.
set(_VANTREL_EMBED_SCRIPT_TOOL "${CMAKE_CURRENT_LIST_DIR}/embed_script_file.cmake" CACHE INTERNAL "page-script embedding tool")

function(vantrel_embed_scripts target ns header)
  set(_gen "${CMAKE_CURRENT_BINARY_DIR}/generated/${target}")
  file(MAKE_DIRECTORY "${_gen}")
  set(_decls "")
  set(_sources "")
  foreach(_f ${ARGN})
    get_filename_component(_abs "${_f}" ABSOLUTE)
    get_filename_component(_name "${_f}" NAME_WE)
    set(_out "${_gen}/script_${_name}.cpp")
    add_custom_command(OUTPUT "${_out}"
      COMMAND ${CMAKE_COMMAND} -DIN=${_abs} -DOUT=${_out} -DNS=${ns} -DNAME=${_name}
              -P "${_VANTREL_EMBED_SCRIPT_TOOL}"
      DEPENDS "${_abs}" "${_VANTREL_EMBED_SCRIPT_TOOL}"
      COMMENT "Embedding page script ${_f}" VERBATIM)
    string(APPEND _decls "extern const std::string_view ${_name};\n")
    list(APPEND _sources "${_out}")
  endforeach()
  set(_hdr_text "#pragma once\n// Generated: page scripts embedded at build time.\n#include <string_view>\nnamespace ${ns} {\n${_decls}}\n")
  set(_hdr "${_gen}/include/${header}")
  if(EXISTS "${_hdr}")
    file(READ "${_hdr}" _old)
  else()
    set(_old "")
  endif()
  if(NOT _old STREQUAL _hdr_text)
    file(WRITE "${_hdr}" "${_hdr_text}")
  endif()
  target_sources(${target} PRIVATE ${_sources})
  target_include_directories(${target} PRIVATE "${_gen}/include")
endfunction()
