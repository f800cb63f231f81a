# Where the game installs, and the Debian package that carries it
# (cpack -G DEB in the build folder, or the `package` target).
#
# The binary goes to games/ and everything it reads to share/kelvarro/, the
# layout a Debian game has; findAssetsRoot looks beside the binary's
# ../share/kelvarro/assets, so the installed game needs no file of the build.

set(KEL_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(KEL_PACKAGE_OUT ${CMAKE_BINARY_DIR}/packaging)
set(KEL_APP_ID studio.kelvarro.escape)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

install(TARGETS kelvarro RUNTIME DESTINATION games)
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/ DESTINATION share/kelvarro/assets)

# The icon: the one drawing the page's icon is also made from, scalable, and
# the sizes a menu asks for rasterised from it at build time.
find_program(KEL_RSVG_CONVERT rsvg-convert)
find_program(KEL_GZIP gzip REQUIRED)
set(KEL_ICON_SVG ${PROJECT_SOURCE_DIR}/src/app/web/icon.svg)
set(KEL_ICON_SIZES 48 64 128 256)
set(kel_icon_outputs)
set(kel_icon_commands)
foreach(px ${KEL_ICON_SIZES})
  list(APPEND kel_icon_outputs ${KEL_PACKAGE_OUT}/icons/${px}/kelvarro.png)
  list(APPEND kel_icon_commands
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_PACKAGE_OUT}/icons/${px}
    COMMAND ${KEL_RSVG_CONVERT} -w ${px} -h ${px} -o ${KEL_PACKAGE_OUT}/icons/${px}/kelvarro.png ${KEL_ICON_SVG})
endforeach()
# The menu names the binary by its whole path: /usr/games is on a player's
# PATH but not on root's, nor on every desktop session's.
set(KEL_GAME_PATH ${CPACK_PACKAGING_INSTALL_PREFIX}/games/kelvarro)
configure_file(${KEL_PACKAGING}/${KEL_APP_ID}.desktop.in ${KEL_PACKAGE_OUT}/${KEL_APP_ID}.desktop @ONLY)
configure_file(${KEL_PACKAGING}/${KEL_APP_ID}.metainfo.xml ${KEL_PACKAGE_OUT}/${KEL_APP_ID}.metainfo.xml @ONLY)
# gzip -n: no name or time inside, so two builds make the same bytes.
add_custom_command(OUTPUT ${kel_icon_outputs} ${KEL_PACKAGE_OUT}/kelvarro.6.gz ${KEL_PACKAGE_OUT}/changelog.gz
  ${kel_icon_commands}
  COMMAND ${KEL_GZIP} -9nc ${KEL_PACKAGING}/kelvarro.6 > ${KEL_PACKAGE_OUT}/kelvarro.6.gz
  COMMAND ${KEL_GZIP} -9nc ${KEL_PACKAGING}/changelog > ${KEL_PACKAGE_OUT}/changelog.gz
  DEPENDS ${KEL_ICON_SVG} ${KEL_PACKAGING}/kelvarro.6 ${KEL_PACKAGING}/changelog
  COMMENT "Rasterising the menu icons and packing the manual")
add_custom_target(package_files ALL DEPENDS ${kel_icon_outputs} ${KEL_PACKAGE_OUT}/kelvarro.6.gz)
# The window's own icon, read from the assets like any picture.
set(KEL_WINDOW_ICON ${CMAKE_BINARY_DIR}/assets/Icon/kelvarro-64.png)
add_custom_command(OUTPUT ${KEL_WINDOW_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/assets/Icon
  COMMAND ${CMAKE_COMMAND} -E copy ${KEL_PACKAGE_OUT}/icons/64/kelvarro.png ${KEL_WINDOW_ICON}
  DEPENDS ${KEL_PACKAGE_OUT}/icons/64/kelvarro.png
  COMMENT "Putting the window icon beside the assets")
add_custom_target(window_icon ALL DEPENDS ${KEL_WINDOW_ICON})
add_dependencies(window_icon assets)
add_dependencies(kelvarro window_icon)
if(NOT KEL_RSVG_CONVERT)
  message(WARNING "rsvg-convert not found (librsvg2-bin): the menu icons cannot be made")
endif()

foreach(px ${KEL_ICON_SIZES})
  install(FILES ${KEL_PACKAGE_OUT}/icons/${px}/kelvarro.png DESTINATION share/icons/hicolor/${px}x${px}/apps)
endforeach()
install(FILES ${KEL_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps RENAME kelvarro.svg)
install(FILES ${KEL_PACKAGE_OUT}/${KEL_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${KEL_PACKAGE_OUT}/${KEL_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${KEL_PACKAGE_OUT}/kelvarro.6.gz DESTINATION share/man/man6)
install(FILES ${KEL_PACKAGING}/copyright ${KEL_PACKAGE_OUT}/changelog.gz DESTINATION share/doc/kelvarro)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvarro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kelvarro Studio <games@apps.kelvarro.test>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "point-and-click escape from a locked prison cell")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kelvarro is an escape game played in a portrait window. Locked in a prison
cell, look around its views, gather items, combine them, solve three
devices and get out. Progress is saved as you play.
.
All of the game's text is in Japanese.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://apps.kelvarro.test/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The text is drawn with the system's fonts, found through fontconfig: the
# Japanese face, and the Latin one for English.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
