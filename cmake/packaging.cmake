# The Debian package: `cpack -G DEB` in a build folder (scripts/package does it all). Its
# dependencies come from the shared libraries that the program and its modules link
# (dpkg-shlibdeps).
set(KELVARO_MAINTAINER "Kelvaro developers <kelvaro@users.noreply.invalid>" CACHE STRING
  "The package's maintainer, \"Name <address>\"")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvaro)
set(CPACK_PACKAGE_VENDOR "Kelvaro developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KELVARO_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei, fonts-arphic-uming")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "day organiser that writes today's essay on the desktop")
# The summary is the synopsis line; this is the text below it (CPack indents each line).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kelvaro keeps one-line errands with tick boxes, a tree of jobs ranked by
importance and ease and filtered by where you are and which places are open,
places with opening hours, solar and Chinese lunar anniversaries with
reminders, a diary page per day and a log of what you finished.
.
Today's date, the near anniversaries, the open jobs and the open errands are
written on the desktop and rewritten every five minutes, while the program
lives in the notification area.")

# Debian's documentation files: the copyright notice, a compressed changelog (a package of
# our own, so "changelog.gz") and the manual page.
set(debian_doc "${CMAKE_BINARY_DIR}/debian-doc")
file(MAKE_DIRECTORY "${debian_doc}")
configure_file("${PROJECT_SOURCE_DIR}/data/debian/changelog.in" "${debian_doc}/changelog" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/data/debian/kelvaro.1" "${debian_doc}/kelvaro.1" COPYONLY)
execute_process(COMMAND gzip -9nf "${debian_doc}/changelog" "${debian_doc}/kelvaro.1")
install(FILES "${PROJECT_SOURCE_DIR}/data/debian/copyright" "${debian_doc}/changelog.gz"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelvaro)
install(FILES "${debian_doc}/kelvaro.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

include(CPack)
