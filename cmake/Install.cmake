# Install like a game in Debian: the program in games/ under the prefix
# (/usr/games), its voices in share/games/quimbleroo, and a desktop entry, the
# icon, AppStream metadata and a manual page each in the usual place. The
# Debian package (debian/) installs with these same rules.
include(GNUInstallDirs)

set(QUIMBLEROO_INSTALL_GAMESDIR games CACHE STRING "Where the program goes, under the prefix")
set(QUIMBLEROO_INSTALL_GAMEDATADIR ${CMAKE_INSTALL_DATADIR}/games/quimbleroo
    CACHE STRING "Where the game's voices go, under the prefix")
set(QUIMBLEROO_INSTALL_LICENSE ON CACHE BOOL
    "Install LICENSE with the documentation (a Debian package has its copyright file instead)")

set(QUIMBLEROO_APP_ID io.github.quimbleroo.Quimbleroo)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS quimbleroo RUNTIME DESTINATION ${QUIMBLEROO_INSTALL_GAMESDIR})
install(FILES ${PROJECT_SOURCE_DIR}/voice/heya.mp3 ${PROJECT_SOURCE_DIR}/voice/hoouuuuuuuu.mp3
        DESTINATION ${QUIMBLEROO_INSTALL_GAMEDATADIR}/voice)
install(FILES ${packaging}/${QUIMBLEROO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${packaging}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
# The metainfo names this version as its newest release, and its screenshots
# at this version's tag.
configure_file(${packaging}/${QUIMBLEROO_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${QUIMBLEROO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${QUIMBLEROO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(QUIMBLEROO_INSTALL_LICENSE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The manual page carries the version it describes and that release's date.
configure_file(${packaging}/quimbleroo.6.in ${PROJECT_BINARY_DIR}/quimbleroo.6 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quimbleroo.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The game opens its voices relative to the working directory. Started from
# anywhere else, the SDL kit looks in the data folder installed with it: the
# folder relative to the program's own, so that it holds wherever the prefix
# is put at install time (`cmake --install --prefix`, DESTDIR), or the
# absolute folder when one is configured.
if(IS_ABSOLUTE ${QUIMBLEROO_INSTALL_GAMEDATADIR})
  set(data_from_program ${QUIMBLEROO_INSTALL_GAMEDATADIR})
else()
  cmake_path(ABSOLUTE_PATH QUIMBLEROO_INSTALL_GAMESDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
             OUTPUT_VARIABLE program_dir)
  cmake_path(ABSOLUTE_PATH QUIMBLEROO_INSTALL_GAMEDATADIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
             OUTPUT_VARIABLE data_dir)
  cmake_path(RELATIVE_PATH data_dir BASE_DIRECTORY ${program_dir} OUTPUT_VARIABLE data_from_program)
endif()
target_compile_definitions(quimbleroo_kit_sdl_parts PRIVATE
  QUIMBLEROO_DATA_FROM_PROGRAM="${data_from_program}")
