# Installing the windowed game the way Debian keeps its games: the programs in games/, so the
# desktop finds them on its path; the desktop entry, the icons (drawn at build time from the man
# the player steers), the AppStream metainfo that software centres read, the manual pages and
# the package's own documents under share/.

include(GNUInstallDirs)
set(VORLIX_GAMES_DIR games CACHE STRING "Where the programs are installed, under the prefix")

install(TARGETS vorlix vorlix-headless RUNTIME DESTINATION ${VORLIX_GAMES_DIR})

add_executable(vorlix-make-icon ${PROJECT_SOURCE_DIR}/apps/make_icon.cpp)
target_link_libraries(vorlix-make-icon PRIVATE vorlix_runner vorlix_window)

set(VORLIX_ICON_SIZES 32 48 64 128 256)
set(VORLIX_ICONS "")
foreach(size ${VORLIX_ICON_SIZES})
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}/org.vorlix.vorlix.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
    COMMAND vorlix-make-icon ${size} ${icon}
    DEPENDS vorlix-make-icon
    COMMENT "Drawing the ${size}x${size} icon")
  list(APPEND VORLIX_ICONS ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
set(scalable ${CMAKE_BINARY_DIR}/icons/scalable/org.vorlix.vorlix.svg)
add_custom_command(
  OUTPUT ${scalable}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/scalable
  COMMAND vorlix-make-icon scalable ${scalable}
  DEPENDS vorlix-make-icon
  COMMENT "Drawing the scalable icon")
list(APPEND VORLIX_ICONS ${scalable})
install(FILES ${scalable} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
add_custom_target(vorlix-icons ALL DEPENDS ${VORLIX_ICONS})

install(FILES ${PROJECT_SOURCE_DIR}/data/org.vorlix.vorlix.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/org.vorlix.vorlix.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual pages, and the changelog Debian keeps beside the copyright, compressed as Debian
# wants them (no name or time stamp in the gzip header, so every build is the same).
find_program(GZIP gzip REQUIRED)
set(VORLIX_COMPRESSED "")
foreach(page vorlix.6 vorlix-headless.6)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/data/man/${page} > ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/man/${page}
    COMMENT "Compressing the manual page ${page}")
  list(APPEND VORLIX_COMPRESSED ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
set(changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/data/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
  COMMENT "Compressing the changelog")
list(APPEND VORLIX_COMPRESSED ${changelog})
add_custom_target(vorlix-docs ALL DEPENDS ${VORLIX_COMPRESSED})
install(FILES ${changelog} ${PROJECT_SOURCE_DIR}/data/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vorlix)

include(${PROJECT_SOURCE_DIR}/cmake/package.cmake)
