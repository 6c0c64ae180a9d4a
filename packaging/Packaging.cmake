# Installation where a Linux desktop finds each piece, and the Debian package
# (cpack -G DEB) made of it.

set(NEMBREL_APP_ID io.github.nembrel.Nembrel)
set(NEMBREL_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(NEMBREL_PACKAGING_BUILD_DIR ${CMAKE_BINARY_DIR}/packaging)

# Man pages and the changelog go into the package compressed, without a time
# stamp in the gzip header, so that two builds give the same bytes.
find_program(NEMBREL_GZIP gzip REQUIRED)
set(NEMBREL_MAN_GZ ${NEMBREL_PACKAGING_BUILD_DIR}/nembrel.1.gz)
set(NEMBREL_CHANGELOG_GZ ${NEMBREL_PACKAGING_BUILD_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${NEMBREL_MAN_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${NEMBREL_PACKAGING_BUILD_DIR}
  COMMAND ${NEMBREL_GZIP} -9 -n -c ${NEMBREL_PACKAGING_DIR}/nembrel.1 > ${NEMBREL_MAN_GZ}
  DEPENDS ${NEMBREL_PACKAGING_DIR}/nembrel.1
  VERBATIM)
add_custom_command(
  OUTPUT ${NEMBREL_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${NEMBREL_PACKAGING_BUILD_DIR}
  COMMAND ${NEMBREL_GZIP} -9 -n -c ${NEMBREL_PACKAGING_DIR}/changelog > ${NEMBREL_CHANGELOG_GZ}
  DEPENDS ${NEMBREL_PACKAGING_DIR}/changelog
  VERBATIM)
add_custom_target(nembrel_packaging_files ALL DEPENDS ${NEMBREL_MAN_GZ} ${NEMBREL_CHANGELOG_GZ})

install(TARGETS nembrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Started by nembrel, which looks for it at this place relative to its own.
install(TARGETS nembrel_window RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/nembrel)
install(FILES "${CMAKE_SOURCE_DIR}/resources/help/nembrel help.html"
              ${CMAKE_SOURCE_DIR}/resources/help/ImageEditorHelp.html
        DESTINATION ${CMAKE_INSTALL_DATADIR}/nembrel)
install(FILES ${NEMBREL_PACKAGING_DIR}/${NEMBREL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${NEMBREL_PACKAGING_DIR}/${NEMBREL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/nembrel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(NEMBREL_ICON_SIZES 16 22 24 32 48 64 128 256)
foreach(size IN LISTS NEMBREL_ICON_SIZES)
  install(FILES ${NEMBREL_PACKAGING_DIR}/icons/nembrel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME nembrel.png)
endforeach()
install(FILES ${NEMBREL_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${NEMBREL_PACKAGING_DIR}/completions/nembrel.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME nembrel)
install(FILES ${NEMBREL_PACKAGING_DIR}/completions/_nembrel
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${NEMBREL_PACKAGING_DIR}/completions/nembrel.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(FILES ${NEMBREL_CHANGELOG_GZ} ${NEMBREL_PACKAGING_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nembrel)

set(NEMBREL_PACKAGE_MAINTAINER "Brackwin <nembrel@users.noreply.github.com>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME nembrel)
set(CPACK_PACKAGE_VENDOR Brackwin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${NEMBREL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find files by text in their names and keep notes with them")
set(CPACK_PACKAGE_DESCRIPTION
    "Nembrel finds files in a folder tree by text in their names and lists the
hits in a sortable grid that follows the folder as it changes. From the list
you open, rename, tag, delete, re-date and copy files, and keep a note, a
storage location and a picture with each file. A built-in image editor
annotates and corrects JPEG and PNG pictures.

From a terminal, nembrel --find prints the hits as records for scripts and
xargs -0.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/nembrel/nembrel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plug-ins are loaded at run time, so the library scan does not see them:
# TIFF and WebP pictures, and the desktop's other window systems.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins, xdg-utils")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Control files with the permissions Debian's policy asks for.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
