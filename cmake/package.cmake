# `make deb`: a Debian package of the installed tree, made by CPack. The game goes to
# /usr/games, everything else under /usr/share, and the package asks for the libraries the
# programs were linked against (found by dpkg-shlibdeps). CPack starts each line of the long
# description with the blank Debian wants there.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorlix)
set(CPACK_PACKAGE_VENDOR "The VORLIX developers")
set(CPACK_PACKAGE_CONTACT "VORLIX developers <vorlix@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "arcade game: paint the grid before the seeker catches you
VORLIX is a single-player arcade game. A man paints the lines of a grid of
boxes while a seeker chases him. Every box painted round fills and scores;
clearing the board raises the level: smaller and more boxes, a faster
seeker, a shorter gap, and blocks taken out at the corners.
.
The game keeps a table of the ten best results. It plays in a window or
fullscreen, with sound, the keyboard or a gamepad. The package also holds
vorlix-headless, which runs the game from a script with no window, for
tests and replays.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
