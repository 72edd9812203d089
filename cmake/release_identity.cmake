# The package to publish names a maintainer whose address takes mail and the project's real
# web page: an empty setting, the placeholder of other builds or an address reserved for
# examples stops the build. Included by packaging.cmake; the package test runs it alone:
#   cmake -DKELVARO_MAINTAINER=... -DKELVARO_HOMEPAGE=... -P release_identity.cmake
if(NOT KELVARO_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ .]+>$"
   OR KELVARO_MAINTAINER MATCHES "[@.](invalid|example|test|localhost)>$|[@.]example\\.(com|net|org)>$"
   OR KELVARO_MAINTAINER MATCHES "noreply|no-reply")
  message(FATAL_ERROR "KELVARO_MAINTAINER must be \"Name <address>\" with an address that "
    "takes mail, not \"${KELVARO_MAINTAINER}\"")
endif()
if(NOT KELVARO_HOMEPAGE MATCHES "^https://[^/ ]+\\.[^/ ]+"
   OR KELVARO_HOMEPAGE MATCHES "^https://([^/]*\\.)?(invalid|example|test|localhost)(/|$)"
   OR KELVARO_HOMEPAGE MATCHES "^https://([^/]*\\.)?example\\.(com|net|org)(/|$)")
  message(FATAL_ERROR "KELVARO_HOMEPAGE must be the project's https:// page, not "
    "\"${KELVARO_HOMEPAGE}\"")
endif()
