# Run by CPack after it made the .deb files (CPACK_POST_BUILD_SCRIPTS): each
# package is unpacked and built again with dpkg-deb, after
#   - Built-Using, which CPack does not write, joins its control fields (the
#     package of the font compiled into the programs), and
#   - every file and folder takes the time of the release (SOURCE_DATE_EPOCH,
#     else the top changelog entry's, which release_files.cmake wrote down),
# so that the package's bytes depend on what is in it, not on when or
# where it was built.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  file(READ ${CPACK_KRAV_RELEASE_DIR}/source_date_epoch epoch)
  string(STRIP "${epoch}" epoch)
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})  # for dpkg-deb, which dates its archive members by it
endif()
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  if(NOT CPACK_KRAV_BUILT_USING STREQUAL "")
    file(READ ${tree}/DEBIAN/control control)
    string(REPLACE "\nDescription:" "\nBuilt-Using: ${CPACK_KRAV_BUILT_USING}\nDescription:" control "${control}")
    file(WRITE ${tree}/DEBIAN/control "${control}")
  endif()
  # What a restrictive umask took away in the unpacking, given back.
  execute_process(COMMAND chmod -R go-w,a+rX ${tree} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND find ${tree} -exec touch --no-dereference --date=@${epoch} {} + COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build ${tree} ${deb}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
