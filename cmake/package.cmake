# The Debian package, made by "cpack -G DEB" in a build tree: the installed
# tree under /usr, the package's dependencies computed from the shared
# libraries the programs link (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_GENERATOR DEB)
# What Debian asks of every package's documentation directory: the
# copyright file and the changelog, compressed as dpkg keeps it (its one
# entry's version follows the project's; the package test checks both).
set(KORAL_DEBIAN ${CMAKE_CURRENT_LIST_DIR}/debian)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9n -c ${KORAL_DEBIAN}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${KORAL_DEBIAN}/changelog
  COMMENT "Compressing the Debian changelog")
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${KORAL_DEBIAN}/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION share/doc/koral)
set(CPACK_PACKAGE_NAME koral)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "koral developers <koral@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "data dictionary and structure report for dBASE tables")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
koral keeps a dictionary of the structure of dBASE III PLUS tables (one
entry per field), imports it from .DBF files, lets it be edited on a
full-screen terminal screen and creates tables from it; kor_lst prints it
as a structure report through printer control strings or as PostScript.
dbfkit looks into, indexes, checks, packs, compares and exports tables
(CSV, SQL) from the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Ghostscript turns the PostScript report into PDF; lp prints through CUPS.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ghostscript, cups-bsd | cups-client")
set(CPACK_STRIP_FILES ON)
# The test build's programs are large (sanitizers); gzip keeps the package
# quick to make.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
