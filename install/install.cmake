# The installed game: the launchers vortanel and vortanel-setup, which
# prepare the per-user game folder (with game_folder.sh, installed beside the
# programs) and start the programs in it, the two
# programs, kravtool, the data files, the desktop entries, the AppStream
# file, the icon drawn from the craft of the sprite sheet and the manual
# pages.
#
# KRAV_LAYOUT chooses where under the prefix they go:
#   plain   bin/ (launchers, kravtool), libexec/vortanel/, share/vortanel/
#   debian  games/ (launchers), bin/kravtool, lib/games/vortanel/, share/games/vortanel/
# (with the prefix /usr, the places of Debian's games; see package.cmake).
include(GNUInstallDirs)

set(KRAV_LAYOUT "plain" CACHE STRING "Where the installed files go: plain or debian")
set_property(CACHE KRAV_LAYOUT PROPERTY STRINGS plain debian)
if(KRAV_LAYOUT STREQUAL "debian")
  set(KRAV_INSTALL_LAUNCHERS games)
  set(KRAV_INSTALL_PROGRAMS lib/games/vortanel)
  set(KRAV_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/games/vortanel)
elseif(KRAV_LAYOUT STREQUAL "plain")
  set(KRAV_INSTALL_LAUNCHERS ${CMAKE_INSTALL_BINDIR})
  set(KRAV_INSTALL_PROGRAMS ${CMAKE_INSTALL_LIBEXECDIR}/vortanel)
  set(KRAV_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/vortanel)
else()
  message(FATAL_ERROR "KRAV_LAYOUT is plain or debian, not '${KRAV_LAYOUT}'")
endif()
set(KRAV_INSTALL_TOOL ${CMAKE_INSTALL_BINDIR})
set(KRAV_APP_ID "example.vortanel.vortanel" CACHE STRING "The game's AppStream component id")
set(KRAV_HOMEPAGE "https://vortanel.example" CACHE STRING "The game's home page, for the AppStream file")
set(KRAV_RELEASE_DATE 2026-12-24)  # of this version, for the AppStream file

# The icon at the icon theme's usual sizes and as SVG, made at build time
# from data/KRAV.txt.
add_executable(icongen ${CMAKE_SOURCE_DIR}/install/icongen.cpp)
target_link_libraries(icongen PRIVATE krav_image)
set(KRAV_ICON_DIR ${CMAKE_BINARY_DIR}/install/icons)
set(KRAV_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(KRAV_ICONS ${KRAV_ICON_DIR}/vortanel.svg)
foreach(size ${KRAV_ICON_SIZES})
  list(APPEND KRAV_ICONS ${KRAV_ICON_DIR}/${size}x${size}/vortanel.png)
endforeach()
add_custom_command(
  OUTPUT ${KRAV_ICONS}
  COMMAND icongen ${CMAKE_SOURCE_DIR}/data/KRAV.txt ${KRAV_ICON_DIR}
  DEPENDS icongen ${CMAKE_SOURCE_DIR}/data/KRAV.txt
  COMMENT "Drawing the icons from the craft of the sprite sheet")
add_custom_target(vortanel_icon ALL DEPENDS ${KRAV_ICONS})

# The manual pages, compressed as the man command finds them.
set(KRAV_MAN_PAGES vortanel.6 vortanel-setup.6 kravtool.1)
set(KRAV_MAN_OUTPUTS "")
foreach(page ${KRAV_MAN_PAGES})
  set(out ${CMAKE_BINARY_DIR}/install/man/${page}.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install/man
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/docs/man/${page} > ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${page}
    COMMENT "Compressing the manual page ${page}")
  list(APPEND KRAV_MAN_OUTPUTS ${out})
endforeach()
add_custom_target(vortanel_man ALL DEPENDS ${KRAV_MAN_OUTPUTS})

# The launchers find the programs, kravtool and the data relative to their
# own folder, so the installed tree may be moved (or staged with DESTDIR).
file(RELATIVE_PATH KRAV_DATA_FROM_BIN /${KRAV_INSTALL_LAUNCHERS} /${KRAV_INSTALL_DATA})
file(RELATIVE_PATH KRAV_PROGRAMS_FROM_BIN /${KRAV_INSTALL_LAUNCHERS} /${KRAV_INSTALL_PROGRAMS})
file(RELATIVE_PATH KRAVTOOL_FROM_BIN /${KRAV_INSTALL_LAUNCHERS} /${KRAV_INSTALL_TOOL}/kravtool)
foreach(launcher vortanel vortanel-setup)
  set(LAUNCHER_NAME ${launcher})
  set(DATA_FROM_BIN ${KRAV_DATA_FROM_BIN})
  set(PROGRAMS_FROM_BIN ${KRAV_PROGRAMS_FROM_BIN})
  if(launcher STREQUAL "vortanel")
    set(PROGRAM KRAV)
    set(KRAVTOOL_FLAGS "")
  else()
    set(PROGRAM KRAV-SET)
    set(KRAVTOOL_FLAGS "--setup")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/install/launcher.in ${CMAKE_BINARY_DIR}/install/${launcher} @ONLY)
  set(LAUNCHER ${launcher})
  configure_file(${CMAKE_SOURCE_DIR}/install/${launcher}.desktop.in ${CMAKE_BINARY_DIR}/install/${launcher}.desktop
                 @ONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/install/vortanel.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/install/${KRAV_APP_ID}.metainfo.xml @ONLY)

install(TARGETS KRAV KRAV-SET RUNTIME DESTINATION ${KRAV_INSTALL_PROGRAMS})
# What prepares the game folder, for the launchers as for ./play.sh.
install(FILES ${CMAKE_SOURCE_DIR}/scripts/game_folder.sh DESTINATION ${KRAV_INSTALL_PROGRAMS})
install(TARGETS kravtool RUNTIME DESTINATION ${KRAV_INSTALL_TOOL})
install(PROGRAMS ${CMAKE_BINARY_DIR}/install/vortanel ${CMAKE_BINARY_DIR}/install/vortanel-setup
        DESTINATION ${KRAV_INSTALL_LAUNCHERS})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${KRAV_INSTALL_DATA})
install(FILES ${CMAKE_BINARY_DIR}/install/vortanel.desktop ${CMAKE_BINARY_DIR}/install/vortanel-setup.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/install/${KRAV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${KRAV_ICON_SIZES})
  install(FILES ${KRAV_ICON_DIR}/${size}x${size}/vortanel.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${KRAV_ICON_DIR}/vortanel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/install/man/vortanel.6.gz ${CMAKE_BINARY_DIR}/install/man/vortanel-setup.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/install/man/kravtool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

include(${CMAKE_SOURCE_DIR}/install/package.cmake)
