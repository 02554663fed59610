# The Debian package: `cmake --build build --target package` makes
# zorvo_<version>_amd64.deb in the build folder. The libraries it needs are
# found by dpkg-shlibdeps; what the program loads at run time without
# linking (Qt's SQLite driver, the fonts that stand in for the books' fonts)
# is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zorvo developers")
set(CPACK_PACKAGE_CONTACT "Zorvo developers <developers@zorvo.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "electronic textbook with built-in tests")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Zorvo shows a textbook's contents as a tree of themes beside its HTML pages,
searches every page, and runs the tests that go with its chapters: timed,
scored against the author's key and followed by an analysis of the answers.
Results are kept on the computer and can be sent to the class's PostgreSQL
server. The same program is the authoring tool for books and tests, and
zorvo-book packs, checks and indexes books from the command line.
.
A sample textbook is included.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, fonts-liberation, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
# Folders as Debian wants them, whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
