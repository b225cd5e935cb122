# The game installed as a Linux desktop expects it (`cmake --install`, `make install`), and
# its Debian package (`make package`):
#   bin/escape-room                                   the game
#   share/escape-room/library, share/escape-room/sounds
#                                                     its asset folder, found beside the program
#   share/applications/escape-room.desktop            the menu entry
#   share/icons/hicolor/NxN/apps/escape-room.png      the icon, rendered from the library
#   share/man/man6/escape-room.6                      the manual page
# The game looks for its assets at ../share/escape-room from its own folder, so these places
# are fixed here rather than taken from GNUInstallDirs.

# The build tree holds a link share/escape-room beside build/escape-room to the source's
# assets: the game built here finds the assets being edited, the way an installed one finds
# its own.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share)
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/share/escape-room SYMBOLIC)

# The icon: the library's GameIcon drawn by the game's renderer at each size of the theme.
set(ICON_SIZES 16 32 48 64 128 256 512)
set(ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(ICON_FILES "")
foreach(side IN LISTS ICON_SIZES)
  list(APPEND ICON_FILES ${ICON_DIR}/${side}x${side}/apps/escape-room.png)
endforeach()
file(GLOB ICON_LIBRARY CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/library/*.json)
add_custom_command(OUTPUT ${ICON_FILES}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
    $<TARGET_FILE:make_icons> ${CMAKE_SOURCE_DIR}/assets GameIcon ${ICON_DIR} ${ICON_SIZES}
  DEPENDS make_icons ${ICON_LIBRARY}
  COMMENT "Rendering the desktop icons"
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${ICON_FILES})

install(TARGETS escape-room RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/library ${CMAKE_SOURCE_DIR}/assets/sounds
  DESTINATION share/escape-room)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/escape-room.desktop DESTINATION share/applications)
install(DIRECTORY ${ICON_DIR}/ DESTINATION share/icons/hicolor)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/escape-room.6 DESTINATION share/man/man6)

# The Debian package: the files above under /usr, the binary stripped, and as dependencies
# the packages of the libraries the game links, as dpkg-shlibdeps finds them, the packages of
# those it opens on first use (cmake/LateLibraries.cmake: dpkg-shlibdeps cannot see them), and
# the font the game's text is laid out in.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME escape-room)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "Escape Room developers <escape-room@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch-driven escape puzzle game")
set(CPACK_PACKAGE_DESCRIPTION
  "Shut in one room with four walls, open close-ups of the furniture, collect objects, drag \
them where they fit, read the clues for the number locks, solve the line and colour puzzles, \
and find the way out. Vector art drawn at the screen's own resolution.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(PACKAGE_DEPENDS fonts-dejavu-core ${LATE_PACKAGES})
list(JOIN PACKAGE_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

# The install and package tests run `cmake --install` and cpack on this build tree.
if(TARGET test_e2e)
  list(JOIN LATE_SONAMES " " LATE_SONAME_LIST)
  target_compile_definitions(test_e2e PRIVATE CMAKE_COMMAND="${CMAKE_COMMAND}"
    CPACK_COMMAND="${CMAKE_CPACK_COMMAND}" LATE_SONAMES="${LATE_SONAME_LIST}")
  add_dependencies(test_e2e icons)
endif()
