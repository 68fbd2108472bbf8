# Generates build_settings.hpp: every string build setting of the chosen profile (with any
# -DVANTREL_SETTING_<key>=... override) as a C++ constant in namespace vantrel::build_settings.
# For a setting naming a file (key ending in "File", path relative to the repository root),
# also <key>Path (absolute), <key>Found and <key>Text (the file's contents), so that nothing is
# read at run time. "passphrase" is left out: the host has no use for it.

# A C++ string literal for any text: printable ASCII as is, everything else as \x escapes
# (every byte escaped, so no escape can swallow a following character).
function(_vantrel_cxx_literal out text)
  string(FIND "${text}" "\"" _quote)
  string(FIND "${text}" "\\" _backslash)
  if(_quote EQUAL -1 AND _backslash EQUAL -1 AND NOT text MATCHES "[^ -~]")
    set(${out} "\"${text}\"" PARENT_SCOPE)
    return()
  endif()
  string(HEX "${text}" _hex)
  string(REGEX REPLACE "(..)" "\\\\x\\1" _esc "${_hex}")
  set(${out} "\"${_esc}\"" PARENT_SCOPE)
endfunction()

function(_vantrel_cxx_file_literal out path)
  file(READ "${path}" _hex HEX)
  string(REGEX REPLACE "(..)" "\\\\x\\1" _esc "${_hex}")
  set(${out} "\"${_esc}\"" PARENT_SCOPE)
endfunction()

function(vantrel_generate_build_settings header)
  # Setting paths are relative to the repository root.
  set(_root "${CMAKE_SOURCE_DIR}")
  if(DEFINED VANTREL_REPO_ROOT)
    set(_root "${VANTREL_REPO_ROOT}")
  endif()
  file(READ "${VANTREL_SETTINGS_FILE}" _json)
  string(JSON _profile GET "${_json}" profiles "${VANTREL_PROFILE}")
  string(JSON _count LENGTH "${_profile}")
  math(EXPR _last "${_count} - 1")

  _vantrel_cxx_literal(_profile_lit "${VANTREL_PROFILE}")
  set(_body "inline constexpr std::string_view profile = detail::text(${_profile_lit});\n")
  foreach(_i RANGE ${_last})
    string(JSON _key MEMBER "${_profile}" ${_i})
    string(JSON _type TYPE "${_profile}" "${_key}")
    if(NOT _type STREQUAL "STRING" OR _key STREQUAL "passphrase" OR NOT _key MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      continue()
    endif()
    set(_value "${VANTREL_SETTING_${_key}}")
    _vantrel_cxx_literal(_lit "${_value}")
    string(APPEND _body "inline constexpr std::string_view ${_key} = detail::text(${_lit});\n")

    if(_key MATCHES "File$")
      set(_path "")
      set(_found false)
      set(_text_lit "\"\"")
      if(NOT _value STREQUAL "")
        get_filename_component(_path "${_value}" ABSOLUTE BASE_DIR "${_root}")
        # Re-configure when the file appears, disappears or changes.
        file(GLOB _seen CONFIGURE_DEPENDS "${_path}")
        if(EXISTS "${_path}" AND NOT IS_DIRECTORY "${_path}")
          set(_found true)
          _vantrel_cxx_file_literal(_text_lit "${_path}")
          set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_path}")
        else()
          message(WARNING "Build setting ${_key}: '${_path}' does not exist; ${_key}Text is empty")
        endif()
      endif()
      _vantrel_cxx_literal(_path_lit "${_path}")
      string(APPEND _body
        "inline constexpr std::string_view ${_key}Path = detail::text(${_path_lit});\n"
        "inline constexpr bool ${_key}Found = ${_found};\n"
        "inline constexpr std::string_view ${_key}Text = detail::text(${_text_lit});\n")
    endif()
  endforeach()

  set(_content "#pragma once\n// Generated from ${VANTREL_SETTINGS_FILE} (profile ${VANTREL_PROFILE}). Do not edit.\n\n#include <cstddef>\n#include <string_view>\n\nnamespace vantrel::build_settings {\n\nnamespace detail {\n// The whole literal, embedded NUL bytes included.\ntemplate <std::size_t N>\nconstexpr std::string_view text(const char (&s)[N]) { return {s, N - 1}; }\n}  // namespace detail\n\n${_body}\n}  // namespace vantrel::build_settings\n")
  # Written only when it changes, so a re-configure does not rebuild everything.
  file(WRITE "${header}.tmp" "${_content}")
  file(COPY_FILE "${header}.tmp" "${header}" ONLY_IF_DIFFERENT)
  file(REMOVE "${header}.tmp")
endfunction()
