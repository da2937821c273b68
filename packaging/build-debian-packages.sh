#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Builds the Debian packages as a Debian package build does: with the distribution's compiler
# and linker flags and all of its hardening, installed under /usr (the library in the multiarch
# directory), dated by the last commit, in a build directory inside the tree (obj-<triplet>), so
# that the flags map the tree's path out of what is built. Two runs on two clones at different
# paths give the same .deb files byte for byte, and so does a run in the unpacked release tarball
# of the same commit, which has no git history but the commit's time in packaging/commit-time.
# The build is configured for the packages (POSTFIX_TO_PREFIX_DEBIAN_PACKAGE), with the shared
# library and the static one beside it, so that it installs what they alone carry: the copyright
# files, the changelogs, the lintian overrides and the static library; and it checks the shared
# library's symbols against packaging/libpostfix-to-prefix1.symbols.
#
# Usage: packaging/build-debian-packages.sh   (needs cmake, make, g++, dpkg-dev and file)
# The three packages are left in obj-<triplet>/; the shared library built there, unstripped, has
# its debug information, which the ABI check reads (packaging/check-abi.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
# The time of the last commit, unless the caller fixed another one: from git in a checkout, and
# in the release tarball from the line that git archive wrote when it made the tarball.
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    if [[ -e .git ]]; then
        SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    else
        SOURCE_DATE_EPOCH=$(tail -n 1 packaging/commit-time)
        if [[ ! $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]]; then
            echo "build-debian-packages.sh: this tree has neither git's history nor the commit's" \
                "time that git archive writes into packaging/commit-time: set SOURCE_DATE_EPOCH" >&2
            exit 1
        fi
    fi
fi
export SOURCE_DATE_EPOCH
build_dir=obj-$(dpkg-architecture -qDEB_HOST_MULTIARCH)

# CMake does not read CPPFLAGS, so the preprocessor flags go into CXXFLAGS. The build type None
# adds no flags of its own to the distribution's.
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF -DPOSTFIX_TO_PREFIX_BENCHMARKS=OFF \
    -DPOSTFIX_TO_PREFIX_DEBIAN_PACKAGE=ON
cmake --build "$build_dir" -j"${JOBS:-2}"
(cd "$build_dir" && cpack -G DEB)

# cpack gives a package whose shared library lies under /usr/lib maintainer scripts that call
# ldconfig; Debian runs ldconfig by the trigger that the package carries instead. They are taken
# out, and dpkg-deb puts the package together again, dated by SOURCE_DATE_EPOCH like the rest.
library_deb=$(find "$build_dir" -maxdepth 1 -name 'libpostfix-to-prefix[0-9]*_*.deb')
unpacked=$build_dir/library-package
rm -rf "$unpacked"
dpkg-deb --raw-extract "$library_deb" "$unpacked"
rm -f "$unpacked/DEBIAN/postinst" "$unpacked/DEBIAN/postrm"
dpkg-deb --root-owner-group --build "$unpacked" "$library_deb" >/dev/null
rm -rf "$unpacked"
