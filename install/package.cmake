# The Debian packages: `cpack -G DEB` in a build configured with
# KRAV_LAYOUT=debian and the prefix /usr (./package.sh does both) makes
# vortanel_VERSION_ARCH.deb (the component "game") and
# vortanel-tools_VERSION_ARCH.deb (the component "tools": kravtool) from the
# install target, each with the copyright file and changelog that Debian's
# packages carry, Depends worked out from the libraries the programs link
# (dpkg-shlibdeps) and Built-Using naming the package of the font that the
# programs are built with. install/deb_finish.cmake then gives each package
# what CPack cannot write (Built-Using) and the same bytes from the same
# sources: every time in it is the changelog's.
if(KRAV_LAYOUT STREQUAL "debian")
  set(KRAV_CHANGELOG ${CMAKE_BINARY_DIR}/install/changelog.gz)
  add_custom_command(
    OUTPUT ${KRAV_CHANGELOG}
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/install/changelog > ${KRAV_CHANGELOG}
    DEPENDS ${CMAKE_SOURCE_DIR}/install/changelog
    COMMENT "Compressing the package's changelog")
  add_custom_target(vortanel_changelog ALL DEPENDS ${KRAV_CHANGELOG})
  install(FILES ${CMAKE_SOURCE_DIR}/install/copyright ${KRAV_CHANGELOG} DESTINATION ${KRAV_DOC_DIR} COMPONENT game)
  install(FILES ${CMAKE_SOURCE_DIR}/install/copyright ${KRAV_CHANGELOG}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vortanel-tools COMPONENT tools)
  # The programs stripped as Debian strips them: symbols, and the compilers'
  # notes in .comment, which no one reads; left as they are when
  # DEB_BUILD_OPTIONS has nostrip (for a package of debugging symbols, or to
  # debug), which is looked at when the files are installed.
  foreach(program "${KRAV_INSTALL_PROGRAMS}/KRAV|game" "${KRAV_INSTALL_PROGRAMS}/KRAV-SET|game"
                  "${KRAV_INSTALL_TOOL}/kravtool|tools")
    string(REPLACE "|" ";" program "${program}")
    list(GET program 0 file)
    list(GET program 1 component)
    install(CODE "
      if(NOT \"\$ENV{DEB_BUILD_OPTIONS}\" MATCHES \"(^|[ \\t,])nostrip([ \\t,]|$)\")
        execute_process(COMMAND strip --remove-section=.comment --remove-section=.note --strip-unneeded
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\" COMMAND_ERROR_IS_FATAL ANY)
      endif()"
      COMPONENT ${component})
  endforeach()
endif()

# Built-Using: the Debian package (and its source's version) that holds the
# font decoded into the programs, when the font comes from one.
set(CPACK_KRAV_BUILT_USING "")
execute_process(COMMAND dpkg-query -S ${KRAV_FONT_FILE} OUTPUT_VARIABLE font_owner RESULT_VARIABLE font_query
                ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
if(font_query EQUAL 0 AND font_owner MATCHES "^([a-z0-9.+-]+)(:[a-z0-9]+)?: ")
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package} (= \${source:Version})" ${CMAKE_MATCH_1}
                  OUTPUT_VARIABLE CPACK_KRAV_BUILT_USING ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set(CPACK_KRAV_RELEASE_DIR ${KRAV_RELEASE_DIR})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/install/deb_finish.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vortanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VORTANEL maintainers")
set(CPACK_PACKAGE_CONTACT "VORTANEL maintainers <maintainers@users.noreply.c-seed-f72f3474.example>")
# Installed with DESTDIR under the prefix /usr, so that what is written at
# install time (the desktop entries' Exec) names the installed places.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(NOT KRAV_HOMEPAGE STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KRAV_HOMEPAGE})
endif()

set(CPACK_DEBIAN_GAME_PACKAGE_NAME vortanel)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS vortanel-tools)
# The descriptions: the summary, then the long description, whose lines CPack
# indents as the control file wants (an empty line becomes " .").
set(CPACK_DEBIAN_GAME_DESCRIPTION "lunar-landing game with the feel of a DOS-era PC
VORTANEL is a lunar-landing game for one player, with all its texts in
Portuguese: fly the craft down through a crater to the surface or through a
pit to a cave and touch down gently on the site the mission names, minding
the fuel, the descent-speed alarm and the asteroids. It keeps the 320 x 200
screens in 16 colours, the vector lettering, the speaker tunes and the keys
of a DOS-era PC, in a window of any size; a game controller works too.

The package holds the game (vortanel) and its speed calibration program
(vortanel-setup).")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME vortanel-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS vortanel)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "developers' tool for the VORTANEL lunar-landing game
kravtool works with the data of VORTANEL, the game of the package vortanel:
it draws the game's pictures and drawing-language strings as PNG files and
turns PNG files back into pictures, shows the letter file, plays the game's
tunes into WAV files and runs the game or its setup program without a window
from a script of timed key presses, taking shots and the program's state.

It is for those who make the game's data files or test it; the launchers of
vortanel use it to run the game without a window (VORTANEL_HEADLESS).")
include(CPack)
