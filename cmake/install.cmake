# Installing the program and its manual, and the Debian package made from
# the same rules: cmake --install BUILD --prefix P; cpack -G DEB in BUILD.
include(GNUInstallDirs)
install(TARGETS kovra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/kovra.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME kovra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kovra developers")
set(CPACK_PACKAGE_CONTACT "The Kovra developers <maintainers@kovra.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small full-screen text editor for terminals")
set(CPACK_PACKAGE_DESCRIPTION
  "Kovra is a small, fast full-screen text editor for Linux terminals in the\n\
manner of a classic PC editor: a text window over a buffer of up to 64 KB,\n\
one status and message row, and a bar of function-key labels with three\n\
sets stepped through with Alt. It edits up to eight files at once, keeps\n\
every byte of a file, shows text in the PC character set (CP437) and saves\n\
through a scratch file and one atomic rename.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are what dpkg-shlibdeps finds: none for the static program.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_GENERATOR DEB)
include(CPack)
