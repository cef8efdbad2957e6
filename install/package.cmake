# The Debian package: `cpack -G DEB` in a build configured with
# KRAV_LAYOUT=debian and the prefix /usr (./package.sh does both) makes
# vortanel_VERSION_ARCH.deb from the install target, with the copyright file
# and changelog that Debian's packages carry and Depends worked out from the
# libraries the programs link (dpkg-shlibdeps).
set(KRAV_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vortanel)
if(KRAV_LAYOUT STREQUAL "debian")
  set(KRAV_CHANGELOG ${CMAKE_BINARY_DIR}/install/changelog.gz)
  add_custom_command(
    OUTPUT ${KRAV_CHANGELOG}
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/install/changelog > ${KRAV_CHANGELOG}
    DEPENDS ${CMAKE_SOURCE_DIR}/install/changelog
    COMMENT "Compressing the package's changelog")
  add_custom_target(vortanel_changelog ALL DEPENDS ${KRAV_CHANGELOG})
  install(FILES ${CMAKE_SOURCE_DIR}/install/copyright ${KRAV_CHANGELOG} DESTINATION ${KRAV_DOC_DIR})
  # The programs stripped as Debian strips them: symbols, and the compilers'
  # notes in .comment, which no one reads.
  foreach(program ${KRAV_INSTALL_PROGRAMS}/KRAV ${KRAV_INSTALL_PROGRAMS}/KRAV-SET ${KRAV_INSTALL_TOOL}/kravtool)
    install(CODE "execute_process(COMMAND strip --remove-section=.comment --remove-section=.note --strip-unneeded
                                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program}\" COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vortanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VORTANEL maintainers")
set(CPACK_PACKAGE_CONTACT "VORTANEL maintainers <maintainers@users.noreply.c-seed-f72f3474.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lunar-landing game with the feel of a DOS-era PC")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KRAV_HOMEPAGE})
# The long description; CPack puts the summary above it and indents its
# lines as the control file wants (an empty line becomes " .").
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "VORTANEL is a lunar-landing game for one player, with all its texts in
Portuguese: fly the craft down through a crater to the surface or through a
pit to a cave and touch down gently on the site the mission names, minding
the fuel, the descent-speed alarm and the asteroids. It keeps the 320 x 200
screens in 16 colours, the vector lettering, the speaker tunes and the keys
of a DOS-era PC, in a window of any size; a game controller works too.

The package holds the game (vortanel), its speed calibration program
(vortanel-setup) and kravtool, the tool for its pictures, tunes and data
files and for headless runs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
