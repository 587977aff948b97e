# The game's font. The desktop program draws with it as it is, opened by its
# path; the builds that carry their own copy of it, the web page (woff) and
# the Windows exe (ttf, renamed), have it cut down to the characters the game
# draws. Included, it gives quimbleroo_check_game_font() and
# quimbleroo_game_font(); run as a script
#   cmake -DOUTPUT=file -DFLAVOR=woff|ttf [-DFAMILY=name] -P cmake/GameFont.cmake
# it makes the file at once, and with -DLICENCE=file writes the font's
# licence, which goes with every copy: Motoya L Cedar (fonts-motoya-l-cedar)
# is Apache-2.0.
set(QUIMBLEROO_FONT_SOURCE /usr/share/fonts/truetype/motoya-l-cedar/MTLc3m.ttf)
set(QUIMBLEROO_FONT_LICENCES /usr/share/doc/fonts-motoya-l-cedar/copyright
                             /usr/share/common-licenses/Apache-2.0)
# Printable ASCII and the figures' full-width (＼ ○ ＿) and half-width
# (ﾋ ｬ ｯ ﾎ ｰ ｳ) characters.
set(QUIMBLEROO_GAME_CHARACTERS
    "U+0020-007E,U+FF3C,U+25CB,U+FF3F,U+FF8B,U+FF6C,U+FF6F,U+FF8E,U+FF70,U+FF73")
set(QUIMBLEROO_FONT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/game_font.py)

if(CMAKE_SCRIPT_MODE_FILE AND LICENCE)
  # Read as text, not as a list: a licence has semicolons of its own.
  set(text "")
  set(separator "")
  foreach(part ${QUIMBLEROO_FONT_LICENCES})
    file(READ ${part} content)
    string(APPEND text "${separator}${content}")
    set(separator "\n")  # a blank line between them
  endforeach()
  file(WRITE ${LICENCE} "${text}")
endif()
if(CMAKE_SCRIPT_MODE_FILE AND OUTPUT)
  execute_process(
    COMMAND /usr/bin/python3 ${QUIMBLEROO_FONT_SCRIPT} ${QUIMBLEROO_FONT_SOURCE} ${OUTPUT}
            ${QUIMBLEROO_GAME_CHARACTERS} ${FLAVOR} ${FAMILY}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE ${OUTPUT})  # so that the next build cuts it again
    message(FATAL_ERROR "GameFont.cmake: no font made")
  endif()
endif()
if(CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

# The font file the desktop program opens at run time. It is checked when the
# build is configured, so that a missing font or one without the game's
# characters fails the build, not the player's start.
set(QUIMBLEROO_FONT_FILE ${QUIMBLEROO_FONT_SOURCE} CACHE FILEPATH
    "The font the desktop program draws with; it must have every character the game draws")

# Stops the configuration, saying what to do, unless QUIMBLEROO_FONT_FILE is a
# font with every character the game draws.
function(quimbleroo_check_game_font)
  set(file ${QUIMBLEROO_FONT_FILE})
  set(remedy "Install Debian's fonts-motoya-l-cedar (apt-get install fonts-motoya-l-cedar), or give "
             "-DQUIMBLEROO_FONT_FILE=<a TrueType or OpenType file with every character the game "
             "draws: ${QUIMBLEROO_GAME_CHARACTERS}>.")
  if(NOT EXISTS ${file} OR IS_DIRECTORY ${file})
    message(FATAL_ERROR "The game's font ${file} is not there. " ${remedy})
  endif()
  execute_process(
    COMMAND /usr/bin/python3 ${QUIMBLEROO_FONT_SCRIPT} --check ${file} ${QUIMBLEROO_GAME_CHARACTERS}
    RESULT_VARIABLE status ERROR_VARIABLE problem ERROR_STRIP_TRAILING_WHITESPACE)
  if(status STREQUAL "No such file or directory" OR problem MATCHES "No module named")
    message(FATAL_ERROR "Checking the game's font needs Python 3 with fontTools "
                        "(apt-get install python3-fonttools): ${status} ${problem}")
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "The game cannot draw with ${file}: ${problem}. " ${remedy})
  endif()
  # A font replaced later is checked again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  message(STATUS "The game's font: ${file}")
endfunction()

# A build step that makes OUTPUT (ttf) named FAMILY.
function(quimbleroo_game_font output family)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DFLAVOR=ttf "-DFAMILY=${family}"
            -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${QUIMBLEROO_FONT_SOURCE} ${QUIMBLEROO_FONT_SCRIPT} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Cutting the game's font down to its characters"
    VERBATIM)
endfunction()
