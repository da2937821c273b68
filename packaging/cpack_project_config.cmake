# SPDX-License-Identifier: MIT

# Read by cpack before it packages. The Debian packages hold a static library: a shared one
# would need a package of its own, named after its SONAME, with shlibs and an ldconfig trigger,
# so a build with BUILD_SHARED_LIBS=ON is refused here rather than packaged wrongly.
if(CPACK_POSTFIX_TO_PREFIX_LIBRARY_TYPE STREQUAL "SHARED_LIBRARY")
    message(FATAL_ERROR
            "postfix-to-prefix: the Debian packages are built with the static library only; "
            "configure this build without -DBUILD_SHARED_LIBS=ON to package it")
endif()
# The Debian packages carry files that only a build configured for them installs (see
# cmake/install.cmake); packaged without them, they would lack their copyright and changelog.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_POSTFIX_TO_PREFIX_DEBIAN_PACKAGE)
    message(FATAL_ERROR
            "postfix-to-prefix: the Debian packages are built by packaging/build-debian-packages.sh, "
            "or from a build configured with -DPOSTFIX_TO_PREFIX_DEBIAN_PACKAGE=ON")
endif()
