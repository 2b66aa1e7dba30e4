# What `cmake --install` puts in place, in the directories GNUInstallDirs
# names under CMAKE_INSTALL_PREFIX (and DESTDIR):
#   bin/pakscope, bin/pakscope-dump
#   share/applications/pakscope.desktop
#   share/mime/packages/pakscope.xml
#   share/icons/hicolor/{16x16,24x24,32x32,48x48,scalable}/apps/pakscope.{png,svg}
#   share/metainfo/pakscope.metainfo.xml
#   share/man/man1/pakscope.1, share/man/man1/pakscope-dump.1
# and the Debian package of all that, made by CPack (`cpack -G DEB`).
# Without PAKSCOPE_GUI only pakscope-dump and its manual page are installed.

include(GNUInstallDirs)

set(PAKSCOPE_HOMEPAGE "https://pakscope.example.org/"
    CACHE STRING "Home page named by the AppStream data and the Debian package")
set(PAKSCOPE_MAINTAINER "Pakscope maintainers <maintainers@pakscope.example.org>"
    CACHE STRING "Maintainer of the Debian package: Name <address>")
# The day of this release, for the manual pages and the AppStream data.
set(PAKSCOPE_RELEASE_DATE "2026-12-17")

set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS pakscope-dump RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
configure_file(${packaging_dir}/pakscope-dump.1.in ${packaging_out}/pakscope-dump.1 @ONLY)
install(FILES ${packaging_out}/pakscope-dump.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(PAKSCOPE_GUI)
    install(TARGETS pakscope RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    configure_file(${packaging_dir}/pakscope.1.in ${packaging_out}/pakscope.1 @ONLY)
    install(FILES ${packaging_out}/pakscope.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

    install(FILES ${packaging_dir}/pakscope.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    # The packages' file type, which the desktop entry names; Debian's
    # shared-mime-info updates its database when a package adds one.
    install(FILES ${packaging_dir}/pakscope-mime.xml RENAME pakscope.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
    configure_file(${packaging_dir}/pakscope.metainfo.xml.in
                   ${packaging_out}/pakscope.metainfo.xml @ONLY)
    install(FILES ${packaging_out}/pakscope.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

    # The icon theme's PNG files, made at build time from the XPM drawings
    # that are compiled into the program, so that both show the same icon.
    add_executable(pakscope_xpm_to_png ${packaging_dir}/XpmToPng.cpp)
    target_link_libraries(pakscope_xpm_to_png PRIVATE wx::gui pakscope_warnings)
    set(icons "")
    foreach(size 16 24 32 48)
        set(xpm ${PROJECT_SOURCE_DIR}/resources/app_${size}.xpm)
        set(png ${packaging_out}/pakscope_${size}.png)
        add_custom_command(OUTPUT ${png}
                           COMMAND pakscope_xpm_to_png ${xpm} ${png}
                           DEPENDS pakscope_xpm_to_png ${xpm}
                           COMMENT "Making the ${size}x${size} icon"
                           VERBATIM)
        list(APPEND icons ${png})
        install(FILES ${png} RENAME pakscope.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(pakscope_icons ALL DEPENDS ${icons})
    install(FILES ${PROJECT_SOURCE_DIR}/resources/pakscope.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# The Debian package. Its dependencies are the packages of the shared
# libraries the programs link, found by dpkg-shlibdeps (package dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pakscope)
set(CPACK_PACKAGE_VENDOR "Pakscope")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PAKSCOPE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for Unreal Engine 1, 2 and 3 package files")
set(CPACK_PACKAGE_DESCRIPTION
    "Pakscope shows what a package file of the Unreal Engine 1 and 2 family\n"
    "(.u, .utx, .uax, .umx, .unr, .ut2, .usx, .ukx) or of Unreal Engine 3\n"
    "(.upk, .udk, .u; plain, zlib or LZO) holds: its names, the\n"
    "objects it exports and imports, how they nest and what inherits from what.\n"
    "Every list can be filtered and sorted. It only reads packages.\n"
    "\n"
    "pakscope-dump prints the same pages and trees as TAB-separated text.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PAKSCOPE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PAKSCOPE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Manual pages go into a Debian package compressed.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/compress-manpages.cmake)
include(CPack)
