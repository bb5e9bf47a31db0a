# Installing the windowed game so that it shows in a desktop's menu: the desktop entry and the
# icon, drawn at build time from the man the player steers.

add_executable(vorlix-make-icon ${PROJECT_SOURCE_DIR}/apps/make_icon.cpp)
target_link_libraries(vorlix-make-icon PRIVATE vorlix_runner vorlix_window)

set(VORLIX_ICON_SIZES 32 64 128 256)
set(VORLIX_ICONS "")
foreach(size ${VORLIX_ICON_SIZES})
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}/vorlix.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
    COMMAND vorlix-make-icon ${size} ${icon}
    DEPENDS vorlix-make-icon
    COMMENT "Drawing the ${size}x${size} icon")
  list(APPEND VORLIX_ICONS ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(vorlix-icons ALL DEPENDS ${VORLIX_ICONS})

install(FILES ${CMAKE_SOURCE_DIR}/data/vorlix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
