# The Debian package: `cpack -G DEB` in a build folder (scripts/package does it all). Its
# dependencies come from the shared libraries that the program and its modules link
# (dpkg-shlibdeps).

# Who answers for the package, and the project's web page (the software centres link it and
# take the screenshots of docs/ from under it): the packager sets both. Builds for testing and
# for one's own desktop get addresses that reach no one; the release package refuses them.
set(KELVARO_MAINTAINER "" CACHE STRING
  "The package's maintainer, \"Name <address>\", an address that takes mail")
set(KELVARO_HOMEPAGE "" CACHE STRING
  "The project's web page (https://...), with the screenshots under its docs/")
option(KELVARO_RELEASE_PACKAGE "Build the package to publish: the maintainer and the web page must be set" OFF)
set(placeholder_maintainer "Kelvaro developers <kelvaro@users.noreply.invalid>")
set(placeholder_homepage "https://kelvaro.invalid")
if(KELVARO_RELEASE_PACKAGE)
  include(${CMAKE_CURRENT_LIST_DIR}/release_identity.cmake)
endif()
if(KELVARO_MAINTAINER STREQUAL "")
  set(KELVARO_MAINTAINER "${placeholder_maintainer}")
endif()
if(KELVARO_HOMEPAGE STREQUAL "")
  set(KELVARO_HOMEPAGE "${placeholder_homepage}")
endif()
string(REGEX REPLACE "/+$" "" KELVARO_HOMEPAGE "${KELVARO_HOMEPAGE}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvaro)
set(CPACK_PACKAGE_VENDOR "Kelvaro developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KELVARO_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# As Debian strips: the compiler's .comment and .note sections go too.
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/strip_package.cmake")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KELVARO_HOMEPAGE}")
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
# What lintian reports that the package cannot change, each with its reason.
install(FILES "${PROJECT_SOURCE_DIR}/data/debian/kelvaro.lintian-overrides"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kelvaro)

include(CPack)
