# The README.txt of a zip a player downloads (scripts/win.sh, scripts/web.sh):
# what the game is, what is in that zip and how to start it, the controls,
# the licences and where the source is, at this version.
#   quimbleroo_zip_readme(OUTPUT windows|web FONT_LICENCE)
# FONT_LICENCE: the font's licence file, as the zip names it.
function(quimbleroo_zip_readme output kind font_licence)
  set(template ${PROJECT_SOURCE_DIR}/packaging/zip/README.txt.in)
  set(part ${PROJECT_SOURCE_DIR}/packaging/zip/${kind}.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template} ${part})
  file(READ ${part} QUIMBLEROO_ZIP_PART)
  set(QUIMBLEROO_ZIP_FONT_LICENCE ${font_licence})
  string(LENGTH "Quimbleroo ${PROJECT_VERSION}" title_length)
  string(REPEAT "=" ${title_length} QUIMBLEROO_TITLE_RULE)
  configure_file(${template} ${output} @ONLY)
endfunction()
