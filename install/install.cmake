# The installed game: the launchers vortanel and vortanel-setup, which
# prepare the per-user game folder (with game_folder.sh, installed beside the
# programs) and start the programs in it, the two programs, the data files,
# the desktop entries, the AppStream file, the icon drawn from the craft of
# the sprite sheet, the manual pages and the README; and, apart (the
# component "tools", the package vortanel-tools), kravtool with its manual
# page.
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
set(KRAV_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vortanel)

# The game's id for the desktop: the AppStream component id, the name of its
# desktop entry (and so its Wayland app id) and its window's class. It is
# reverse DNS, as AppStream asks, of the name vortanel.local: a .local name
# is a machine's own (RFC 6762) and can be registered by no one, so the id
# claims no domain of anyone's. A packager whose project has a home of its
# own (say io.github.NAME.vortanel, or the reverse of a domain the project
# holds) sets it, and the home page, which also brings the AppStream file's
# address and screenshots (none are made up when there is no home page).
set(KRAV_APP_ID "local.vortanel.vortanel" CACHE STRING "The game's AppStream id, desktop entry name and window class")
set(KRAV_HOMEPAGE "" CACHE STRING "The game's home page (https://...), for the AppStream file and the package; none when empty")
# Builds configured before these defaults had placeholders in the reserved
# domain "example" in their cache; those are not kept.
if(KRAV_APP_ID STREQUAL "example.vortanel.vortanel")
  set_property(CACHE KRAV_APP_ID PROPERTY VALUE "local.vortanel.vortanel")
endif()
if(KRAV_HOMEPAGE STREQUAL "https://vortanel.example")
  set_property(CACHE KRAV_HOMEPAGE PROPERTY VALUE "")
endif()
# The setup program's entry and window: the game's id and ".setup".
set(KRAV_SETUP_DESKTOP_ID ${KRAV_APP_ID}.setup)
# The programs' descriptions give their windows these classes.
set_source_files_properties(${CMAKE_SOURCE_DIR}/programs/programs.cpp TARGET_DIRECTORY krav_programs PROPERTIES
  COMPILE_DEFINITIONS "KRAV_GAME_WINDOW_CLASS=\"${KRAV_APP_ID}\";KRAV_SETUP_WINDOW_CLASS=\"${KRAV_SETUP_DESKTOP_ID}\"")

# The icon at the icon theme's usual sizes and as SVG, made at build time
# from data/KRAV.txt, and the same pixels at 64 x 64 for the window, which
# the SDL host is built with.
add_executable(icongen ${CMAKE_SOURCE_DIR}/install/icongen.cpp)
target_link_libraries(icongen PRIVATE krav_image)
set(KRAV_ICON_DIR ${CMAKE_BINARY_DIR}/install/icons)
set(KRAV_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(KRAV_ICONS ${KRAV_ICON_DIR}/vortanel.svg)
foreach(size ${KRAV_ICON_SIZES})
  list(APPEND KRAV_ICONS ${KRAV_ICON_DIR}/${size}x${size}/vortanel.png)
endforeach()
add_custom_command(
  OUTPUT ${KRAV_ICONS} ${KRAV_ICON_DIR}/window_icon.cpp
  COMMAND icongen ${CMAKE_SOURCE_DIR}/data/KRAV.txt ${KRAV_ICON_DIR}
  DEPENDS icongen ${CMAKE_SOURCE_DIR}/data/KRAV.txt
  COMMENT "Drawing the icons from the craft of the sprite sheet")
add_custom_target(vortanel_icon ALL DEPENDS ${KRAV_ICONS})
target_sources(krav_host_sdl PRIVATE ${KRAV_ICON_DIR}/window_icon.cpp)

# What names the release (install/release_files.cmake): the AppStream file
# and the manual pages, from the project's version and the changelog.
set(KRAV_MAN_PAGES vortanel.6 vortanel-setup.6 kravtool.1)
set(KRAV_RELEASE_DIR ${CMAKE_BINARY_DIR}/install/release)
set(KRAV_METAINFO ${KRAV_RELEASE_DIR}/${KRAV_APP_ID}.metainfo.xml)
set(KRAV_RELEASE_FILES ${KRAV_METAINFO} ${KRAV_RELEASE_DIR}/source_date_epoch)
set(KRAV_MAN_SOURCES "")
foreach(page ${KRAV_MAN_PAGES})
  list(APPEND KRAV_RELEASE_FILES ${KRAV_RELEASE_DIR}/man/${page})
  list(APPEND KRAV_MAN_SOURCES ${CMAKE_SOURCE_DIR}/docs/man/${page})
endforeach()
add_custom_command(
  OUTPUT ${KRAV_RELEASE_FILES}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUT_DIR=${KRAV_RELEASE_DIR} -DVERSION=${PROJECT_VERSION}
          -DAPP_ID=${KRAV_APP_ID} -DHOMEPAGE=${KRAV_HOMEPAGE} "-DMAN_PAGES=${KRAV_MAN_PAGES}"
          -P ${CMAKE_SOURCE_DIR}/install/release_files.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/install/release_files.cmake ${CMAKE_SOURCE_DIR}/install/changelog
          ${CMAKE_SOURCE_DIR}/install/vortanel.metainfo.xml.in ${KRAV_MAN_SOURCES}
  COMMENT "Writing the version and the changelog's releases into the AppStream file and the manual pages"
  VERBATIM)

# The manual pages, compressed as the man command finds them, and the
# README and the player's guides (docs/guide*.md, with their pictures in
# docs/guide/, when there are any) for the doc folder, compressed as
# Debian's packages have them when they are larger than 4 kB.
set(KRAV_COMPRESSED "")
foreach(page ${KRAV_MAN_PAGES})
  set(out ${CMAKE_BINARY_DIR}/install/man/${page}.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install/man
    COMMAND gzip -9nc ${KRAV_RELEASE_DIR}/man/${page} > ${out}
    DEPENDS ${KRAV_RELEASE_DIR}/man/${page}
    COMMENT "Compressing the manual page ${page}")
  list(APPEND KRAV_COMPRESSED ${out})
endforeach()
file(GLOB KRAV_GUIDES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/guide*.md)
set(KRAV_DOCS "")
foreach(doc ${CMAKE_SOURCE_DIR}/README.md ${KRAV_GUIDES})
  get_filename_component(name ${doc} NAME)
  file(SIZE ${doc} size)
  if(size GREATER 4096)
    set(out ${CMAKE_BINARY_DIR}/install/doc/${name}.gz)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install/doc
      COMMAND gzip -9nc ${doc} > ${out}
      DEPENDS ${doc}
      COMMENT "Compressing ${name}")
    list(APPEND KRAV_COMPRESSED ${out})
    list(APPEND KRAV_DOCS ${out})
  else()
    list(APPEND KRAV_DOCS ${doc})
  endif()
endforeach()
add_custom_target(vortanel_release_files ALL DEPENDS ${KRAV_RELEASE_FILES} ${KRAV_COMPRESSED})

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
endforeach()

install(TARGETS KRAV KRAV-SET RUNTIME DESTINATION ${KRAV_INSTALL_PROGRAMS} COMPONENT game)
# What prepares the game folder, for the launchers as for ./play.sh.
install(FILES ${CMAKE_SOURCE_DIR}/scripts/game_folder.sh DESTINATION ${KRAV_INSTALL_PROGRAMS} COMPONENT game)
install(PROGRAMS ${CMAKE_BINARY_DIR}/install/vortanel ${CMAKE_BINARY_DIR}/install/vortanel-setup
        DESTINATION ${KRAV_INSTALL_LAUNCHERS} COMPONENT game)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${KRAV_INSTALL_DATA} COMPONENT game)
# The desktop entries, written when they are installed: their Exec is the
# launcher's whole path under the prefix of that installation, as not every
# desktop has the launchers' folder (/usr/games) on its PATH.
foreach(entry "vortanel|${KRAV_APP_ID}|vortanel" "vortanel-setup|${KRAV_SETUP_DESKTOP_ID}|vortanel-setup")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 template)
  list(GET entry 1 id)
  list(GET entry 2 launcher)
  # Written straight into its place: installations at once (the tests make
  # several) share nothing in the build folder.
  install(CODE "
    set(KRAV_EXEC \"\${CMAKE_INSTALL_PREFIX}/${KRAV_INSTALL_LAUNCHERS}/${launcher}\")
    set(KRAV_WINDOW_CLASS \"${id}\")
    set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${id}.desktop\")
    message(STATUS \"Installing: \${entry}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/install/${template}.desktop.in\" \"\${entry}\" @ONLY)
    file(CHMOD \"\${entry}\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entry}\")"
    COMPONENT game)
endforeach()
install(FILES ${KRAV_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
foreach(size ${KRAV_ICON_SIZES})
  install(FILES ${KRAV_ICON_DIR}/${size}x${size}/vortanel.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()
install(FILES ${KRAV_ICON_DIR}/vortanel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT game)
install(FILES ${CMAKE_BINARY_DIR}/install/man/vortanel.6.gz ${CMAKE_BINARY_DIR}/install/man/vortanel-setup.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES ${KRAV_DOCS} DESTINATION ${KRAV_DOC_DIR} COMPONENT game)
# (Looked for again at each build, so that guides added later are found.)
file(GLOB_RECURSE KRAV_GUIDE_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/guide/*)
if(KRAV_GUIDE_PICTURES)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/guide DESTINATION ${KRAV_DOC_DIR} COMPONENT game)
endif()

install(TARGETS kravtool RUNTIME DESTINATION ${KRAV_INSTALL_TOOL} COMPONENT tools)
install(FILES ${CMAKE_BINARY_DIR}/install/man/kravtool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)

include(${CMAKE_SOURCE_DIR}/install/package.cmake)
