# Install rules and the Debian package. `make install` / `make package` drive these; DESTDIR and
# the prefix given to `cmake --install --prefix` are honoured. The installed game finds its
# resources in <prefix>/share/puzzle-parade beside its binary (engine/data/AssetRoots.h).
include(GNUInstallDirs)

set(PP_APP_ID "org.puzzleparade.PuzzleParade")
set(PP_HOMEPAGE_URL "https://puzzleparade.example/" CACHE STRING "The game's home page, named in the AppStream metadata")
set(PP_SCREENSHOT_BASE_URL "${PP_HOMEPAGE_URL}screenshots/" CACHE STRING
    "Where the screenshots of the AppStream metadata are published (the same files ship in share/puzzle-parade/screenshots)")
set(PP_SCREENSHOT_DIR "${CMAKE_BINARY_DIR}/screenshots" CACHE PATH "Screenshots made by scripts/make-screenshots.sh")
set(PP_VERSION "${PROJECT_VERSION}")
set(PP_SHARE "${CMAKE_INSTALL_DATADIR}/puzzle-parade")

# Icons: rendered from our own SVG at the sizes desktops look for.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(PP_ICON_SIZES 32 48 64 128 256 512)
set(PP_ICON_FILES)
foreach(size ${PP_ICON_SIZES})
  set(out "${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/${PP_APP_ID}.png")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps"
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o "${out}" "${CMAKE_SOURCE_DIR}/packaging/icon.svg"
    DEPENDS "${CMAKE_SOURCE_DIR}/packaging/icon.svg" VERBATIM)
  list(APPEND PP_ICON_FILES "${out}")
endforeach()
add_custom_target(icons ALL DEPENDS ${PP_ICON_FILES})

configure_file(packaging/${PP_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/packaging/${PP_APP_ID}.metainfo.xml @ONLY)
configure_file(packaging/puzzle-parade.6 ${CMAKE_BINARY_DIR}/packaging/puzzle-parade.6 @ONLY)

install(TARGETS puzzle-parade RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET pp-services)
  install(TARGETS pp-services RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(PROGRAMS packaging/puzzle-parade-launcher DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${PP_SHARE}/assets)
install(DIRECTORY ${PP_GEN_ASSETS_DIR}/ DESTINATION ${PP_SHARE}/generated)
install(DIRECTORY ${PP_SCREENSHOT_DIR}/ DESTINATION ${PP_SHARE}/screenshots OPTIONAL FILES_MATCHING PATTERN "*.png")
install(FILES packaging/${PP_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${PP_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/packaging/puzzle-parade.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size ${PP_ICON_SIZES})
  install(FILES "${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/${PP_APP_ID}.png"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES packaging/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${PP_APP_ID}.svg)

# The Debian package: shared-library dependencies are read off the binaries; what the game loads
# at run time by other means is named here.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "puzzle-parade")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Puzzle Parade team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch-and-drag puzzles for children aged 2 to 6")
set(CPACK_PACKAGE_DESCRIPTION "Jigsaw, road-finding, hide-and-seek, object and sticker puzzles for small children,
played by dragging pieces with a finger or a mouse, in six languages.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Puzzle Parade team <team@puzzleparade.example>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PP_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Fonts come through fontconfig, links open with xdg-open.
# FFmpeg, libcurl and the photo libraries are loaded when first used (dlopen), which shlibdeps
# cannot see.
set(PP_DLOPEN_DEPENDS ", libcurl4${PP_PHOTO_DLOPEN_DEPENDS}")
foreach(m avformat avcodec swscale swresample avutil)
  string(REGEX MATCH "^[0-9]+" _major "${FFMPEG_lib${m}_VERSION}")
  string(APPEND PP_DLOPEN_DEPENDS ", lib${m}${_major}")
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk${PP_DLOPEN_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
