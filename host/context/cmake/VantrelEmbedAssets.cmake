# vantrel_embed_assets(<target> <asset-dir>)
#
# Packs every file under <asset-dir> (Brotli, highest quality) into generated C++ that defines
# vantrel::context::embedded_assets(), and links it and vantrel_context into <target>. Keys are
# the files' paths under the folder with a leading "/". The packer re-runs when a file changes,
# appears or disappears. Call it in the directory that defines <target>.

function(vantrel_embed_assets target asset_dir)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "vantrel_embed_assets: '${target}' is not a target")
  endif()
  get_target_property(_target_dir ${target} SOURCE_DIR)
  if(NOT _target_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    message(FATAL_ERROR "vantrel_embed_assets(${target}): call it in ${_target_dir}, where the target is defined")
  endif()
  if("${asset_dir}" STREQUAL "")
    message(FATAL_ERROR "vantrel_embed_assets(${target}): no asset folder given. Set VANTREL_ASSET_DIR "
      "(-DVANTREL_ASSET_DIR=<folder>) to the folder of UI files to embed.")
  endif()
  get_filename_component(_dir "${asset_dir}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT IS_DIRECTORY "${_dir}")
    message(FATAL_ERROR "vantrel_embed_assets(${target}): the asset folder '${_dir}' does not exist. "
      "Build the UI first (scripts/build.sh), or set VANTREL_ASSET_DIR (-DVANTREL_ASSET_DIR=<folder>) "
      "to a folder of files to embed.")
  endif()

  # The glob is re-checked at every build, so added or removed files re-run the packer too.
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS FOLLOW_SYMLINKS LIST_DIRECTORIES false "${_dir}/*")

  # The list of files as a file of its own, rewritten only when it changes: a removed file
  # leaves every remaining input older than the output, so the packer depends on this too.
  set(_out "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded_assets.cpp")
  set(_list "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded_assets.files")
  list(JOIN _files "\n" _listing)
  file(WRITE "${_list}.tmp" "${_dir}\n${_listing}\n")
  file(COPY_FILE "${_list}.tmp" "${_list}" ONLY_IF_DIFFERENT)
  file(REMOVE "${_list}.tmp")
  add_custom_command(
    OUTPUT "${_out}"
    COMMAND vantrel_pack_assets "${_dir}" "${_out}"
    DEPENDS vantrel_pack_assets "${_list}" ${_files}
    COMMENT "Packing ${_dir} into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${_out}")
  target_link_libraries(${target} PRIVATE vantrel_context)
endfunction()
