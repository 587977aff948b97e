# A Debian package of what cmake/Install.cmake installs: `cpack -G DEB` in the
# build folder makes quimbleroo_<version>_<arch>.deb, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quimbleroo)
set(CPACK_PACKAGE_VENDOR "The Quimbleroo developers")
set(CPACK_PACKAGE_CONTACT "The Quimbleroo developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Debian wants the long description in lines of under 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A text-art stick figure waits above a ruler in a wide, low window."
  "Hold the mouse button to charge, let go to jump, and read off the"
  "distance in centimetres.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_STRIP_FILES ON)

# The shared libraries come from dpkg-shlibdeps. libsdl2-mixer-2.0-0 links
# libmpg123 (NEEDED) and depends on libmpg123-0, so MP3 decoding follows. The
# font is found through fontconfig at run time, so it is named here: either
# covers every glyph the game draws.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-motoya-l-cedar | fonts-vlgothic")

include(CPack)
