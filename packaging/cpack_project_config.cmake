# SPDX-License-Identifier: MIT

# Read by cpack before it packages. The Debian packages carry files that only a build configured
# for them installs (see cmake/install.cmake): the copyright files, the changelogs, the symbols
# file and the static library beside the shared one; packaged without them, they would be
# incomplete.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_POSTFIX_TO_PREFIX_DEBIAN_PACKAGE)
    message(FATAL_ERROR
            "postfix-to-prefix: the Debian packages are built by packaging/build-debian-packages.sh, "
            "or from a build configured with -DPOSTFIX_TO_PREFIX_DEBIAN_PACKAGE=ON "
            "-DBUILD_SHARED_LIBS=ON")
endif()
