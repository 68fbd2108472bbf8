# cmake -DVANTREL_REPO=<repo> -DSCRATCH=<folder> -P run_check.cmake
# Configures the settings probe with the release profile, giving the secrets one way or
# another or not at all, and checks what configuration says. Configure only, no build.
set(_probe "${CMAKE_CURRENT_LIST_DIR}")
set(_key "${CMAKE_CURRENT_LIST_DIR}/stand-in-update-key.pub")
set(_secret_names passphrase updatePubkeyFile contact_WA_URL contact_IPO_URL)
foreach(_n ${_secret_names})
  unset(ENV{VANTREL_SETTING_${_n}})
endforeach()
set(_good
  -DVANTREL_SETTING_passphrase=5926173048261735
  -DVANTREL_SETTING_updatePubkeyFile=${_key}
  "-DVANTREL_SETTING_contact_WA_URL=https://wa.me/6281100000000?text=Halo"
  -DVANTREL_SETTING_contact_IPO_URL=https://eipo.vantrel.co.id/id/login)

set(_failures "")
# expect: OK, or FAIL followed by texts the output must hold; then "NOT" and texts it must not.
function(check name profile args expect)
  file(REMOVE_RECURSE "${SCRATCH}/${name}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${_probe}" -B "${SCRATCH}/${name}" "-DVANTREL_REPO=${VANTREL_REPO}"
            "-DVANTREL_PROFILE=${profile}" ${args}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " text "${out}${err}")
  set(mode must)
  set(problems "")
  foreach(e ${expect})
    if(e STREQUAL "OK")
      if(NOT rc EQUAL 0)
        list(APPEND problems "configuration failed")
      endif()
    elseif(e STREQUAL "FAIL")
      if(rc EQUAL 0)
        list(APPEND problems "configuration succeeded")
      endif()
    elseif(e STREQUAL "NOT")
      set(mode mustnot)
    else()
      string(FIND "${text}" "${e}" at)
      if(mode STREQUAL "must" AND at EQUAL -1)
        list(APPEND problems "no '${e}' in the output")
      elseif(mode STREQUAL "mustnot" AND NOT at EQUAL -1)
        list(APPEND problems "'${e}' in the output")
      endif()
    endif()
  endforeach()
  if(problems)
    set(_failures "${_failures}\n${name}: ${problems}\n--- output:\n${out}${err}" PARENT_SCOPE)
  endif()
endfunction()

check(nothing-given release "" "FAIL;passphrase is empty;updatePubkeyFile is empty;contact_WA_URL is a stand-in;contact_IPO_URL is a stand-in;VANTREL_SETTING_<key>")
check(all-given release "${_good}" "OK")
set(_no_key ${_good})
list(REMOVE_AT _no_key 1)
check(key-missing release "${_no_key}" "FAIL;updatePubkeyFile is empty;NOT;passphrase is empty;is a stand-in")
set(_args ${_good})
list(REMOVE_AT _args 1)
check(no-such-key-file release "${_args};-DVANTREL_SETTING_updatePubkeyFile=${SCRATCH}/absent.pub" "FAIL;updatePubkeyFile names no file")
check(not-a-key release "${_args};-DVANTREL_SETTING_updatePubkeyFile=config/sandbox-ca.pem" "FAIL;updatePubkeyFile is not a minisign public key")
check(sandbox-key release "${_args};-DVANTREL_SETTING_updatePubkeyFile=config/sandbox-update-key.pub" "FAIL;updatePubkeyFile is the sandbox test key")
list(REMOVE_AT _args 0)
check(passphrase-missing release "${_args};-DVANTREL_SETTING_updatePubkeyFile=${_key}" "FAIL;passphrase is empty;NOT;updatePubkeyFile")
check(passphrase-given-empty release "${_args};-DVANTREL_SETTING_updatePubkeyFile=${_key};-DVANTREL_SETTING_passphrase=" "FAIL;passphrase is empty")
check(stand-in-given release "${_good};-DVANTREL_SETTING_contact_WA_URL=https://wa.example.invalid/x" "FAIL;contact_WA_URL is a stand-in;NOT;contact_IPO_URL;5926173048261735")

# The environment, as the UI build reads it, serves as well.
set(ENV{VANTREL_SETTING_passphrase} 5926173048261735)
set(ENV{VANTREL_SETTING_updatePubkeyFile} ${_key})
set(ENV{VANTREL_SETTING_contact_WA_URL} "https://wa.me/6281100000000?text=Halo")
set(ENV{VANTREL_SETTING_contact_IPO_URL} https://eipo.vantrel.co.id/id/login)
check(from-environment release "" "OK")
foreach(_n ${_secret_names})
  unset(ENV{VANTREL_SETTING_${_n}})
endforeach()

check(sandbox-needs-nothing sandbox "" "OK")

if(_failures)
  message(FATAL_ERROR "release settings check:${_failures}")
endif()
message(STATUS "release settings check: all cases as expected")
