# Installation: cmake --install BUILD [--prefix DIR]; DESTDIR for packagers.
# The layout follows the executable's rule for installed programs: the data files
# live in ../share/orelune beside bin/.
include(GNUInstallDirs)

set(orelune_share ${CMAKE_INSTALL_DATADIR}/orelune)

# Manual pages: orelune.1 from its template; orelune-tool.1 also lists every
# subcommand from the tool's own help, so it cannot fall behind.
set(man_dir ${CMAKE_BINARY_DIR}/man)
configure_file(${CMAKE_SOURCE_DIR}/docs/man/orelune.1.in ${man_dir}/orelune.1 @ONLY)
add_custom_command(
  OUTPUT ${man_dir}/orelune-tool.1
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orelune-tool> -DVERSION=${PROJECT_VERSION}
          -DIN=${CMAKE_SOURCE_DIR}/docs/man/orelune-tool.1.in -DOUT=${man_dir}/orelune-tool.1
          -P ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake
  DEPENDS orelune-tool ${CMAKE_SOURCE_DIR}/docs/man/orelune-tool.1.in ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake
  COMMENT "Writing the manual page of orelune-tool")
add_custom_target(man_pages ALL DEPENDS ${man_dir}/orelune-tool.1)

install(TARGETS orelune orelune-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/config DESTINATION ${orelune_share})

# The font is fetched, not committed (scripts/fetch-font.sh); without it the program cannot start.
set(font ${CMAKE_SOURCE_DIR}/assets/RobotoMono-Regular.ttf)
install(CODE "if(NOT EXISTS \"${font}\")
  message(FATAL_ERROR \"${font} is missing: run scripts/fetch-font.sh first\")
endif()")
install(FILES ${font} DESTINATION ${orelune_share}/assets)

install(FILES ${CMAKE_SOURCE_DIR}/desktop/orelune.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/orelune.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/icons/orelune.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/icons/orelune-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME orelune.png)
endforeach()

install(FILES ${man_dir}/orelune.1 ${man_dir}/orelune-tool.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The README, the guide with its pictures and the reference, laid out as in the
# repository so that their links hold.
file(GLOB doc_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
file(GLOB guide_pictures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/guide/*.png)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${doc_pages} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
if(guide_pictures)
  install(FILES ${guide_pictures} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/guide)
endif()

# A packager (DESTDIR) refreshes the caches on the target machine; a direct
# install does it here, so menus and file managers see Orelune at once.
install(CODE "if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
  set(PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/refresh_caches.cmake\")
endif()")

# cmake --build BUILD --target uninstall removes what the last install wrote.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -DREFRESH=${CMAKE_SOURCE_DIR}/cmake/refresh_caches.cmake -DDATADIR=${CMAKE_INSTALL_DATADIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the installed files")
