# The installed game: the programs in libexec/vortanel (they run in the
# per-user game folder, which the launchers prepare), the launchers vortanel
# and vortanel-setup and kravtool in bin, the data files in share/vortanel,
# desktop entries and the icon drawn from the craft of the sprite sheet.
include(GNUInstallDirs)

set(KRAV_INSTALL_PROGRAMS ${CMAKE_INSTALL_LIBEXECDIR}/vortanel)
set(KRAV_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/vortanel)

# The icon, made at build time from data/KRAV.txt.
add_executable(icongen ${CMAKE_SOURCE_DIR}/install/icongen.cpp)
target_link_libraries(icongen PRIVATE krav_image)
set(KRAV_ICON ${CMAKE_BINARY_DIR}/install/vortanel.png)
add_custom_command(
  OUTPUT ${KRAV_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install
  COMMAND icongen ${CMAKE_SOURCE_DIR}/data/KRAV.txt ${KRAV_ICON}
  DEPENDS icongen ${CMAKE_SOURCE_DIR}/data/KRAV.txt
  COMMENT "Drawing the icon from the craft of the sprite sheet")
add_custom_target(vortanel_icon ALL DEPENDS ${KRAV_ICON})

# The launchers find the programs and the data relative to their own folder,
# so the installed tree may be moved (or staged with DESTDIR).
file(RELATIVE_PATH KRAV_DATA_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${KRAV_INSTALL_DATA})
file(RELATIVE_PATH KRAV_PROGRAMS_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${KRAV_INSTALL_PROGRAMS})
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

install(TARGETS KRAV KRAV-SET RUNTIME DESTINATION ${KRAV_INSTALL_PROGRAMS})
install(TARGETS kravtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/install/vortanel ${CMAKE_BINARY_DIR}/install/vortanel-setup
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${KRAV_INSTALL_DATA})
install(FILES ${CMAKE_BINARY_DIR}/install/vortanel.desktop ${CMAKE_BINARY_DIR}/install/vortanel-setup.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KRAV_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
