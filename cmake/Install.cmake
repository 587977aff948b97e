# Install like a Linux desktop game: the program, its voices, a desktop entry,
# the icon and AppStream metadata, each in the usual place under the prefix.
include(GNUInstallDirs)

set(QUIMBLEROO_APP_ID io.github.quimbleroo.Quimbleroo)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS quimbleroo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The game opens voice/*.mp3 relative to its working directory, and the
# desktop entry starts it in this data folder.
install(FILES ${PROJECT_SOURCE_DIR}/voice/heya.mp3 ${PROJECT_SOURCE_DIR}/voice/hoouuuuuuuu.mp3
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quimbleroo/voice)
install(DIRECTORY ${packaging}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${packaging}/${QUIMBLEROO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The desktop entry names the data folder by absolute path (Path=), and the
# prefix is only known at install time (`cmake --install --prefix`, CPack), so
# the entry is written then from its template, DESTDIR and manifest included.
install(CODE "
  set(quimbleroo_desktop_template [[${packaging}/${QUIMBLEROO_APP_ID}.desktop.in]])
  set(quimbleroo_desktop_entry [[${CMAKE_INSTALL_DATADIR}/applications/${QUIMBLEROO_APP_ID}.desktop]])
  set(quimbleroo_data_dir [[${CMAKE_INSTALL_DATADIR}/quimbleroo]])")
install(CODE [[
  # A relative folder is taken under the prefix; an absolute one stays as it is.
  foreach(path IN ITEMS quimbleroo_desktop_entry quimbleroo_data_dir)
    cmake_path(ABSOLUTE_PATH ${path} BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}")
  endforeach()
  set(QUIMBLEROO_DATA_DIR "${quimbleroo_data_dir}")
  message(STATUS "Installing: $ENV{DESTDIR}${quimbleroo_desktop_entry}")
  file(READ "${quimbleroo_desktop_template}" template)
  file(CONFIGURE OUTPUT "$ENV{DESTDIR}${quimbleroo_desktop_entry}" CONTENT "${template}" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${quimbleroo_desktop_entry}")
]])
