#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Records the shared library's interface as it is now, after a change made on purpose: builds the
# library shared, as build-debian-packages.sh does (the distribution's flags, with debug
# information), in build-abi-baseline/ inside the tree, and writes
#   packaging/libpostfix_to_prefix.abi         the ABI baseline that check-abi.sh compares with
#                                              (abidw's dump, without paths or source lines)
#   packaging/libpostfix-to-prefix1.symbols    the symbols file that the package build checks
#                                              (named by the soname's major version)
# Each is written beside its place and renamed into it, so that a failed run leaves the old one.
# A symbol already in the symbols file keeps the version that first had it; a new one gets the
# project's version, so this is run after the version in CMakeLists.txt is set for the release
# (dpkg-gensymbols also lowers a version later than the project's to the project's).
#
# Usage: packaging/update-abi-baseline.sh   (needs cmake, make, g++, dpkg-dev and abigail-tools)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build-abi-baseline
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF -DPOSTFIX_TO_PREFIX_BENCHMARKS=OFF \
    -DPOSTFIX_TO_PREFIX_PROGRAM=OFF >/dev/null
cmake --build "$build_dir" --target postfix_to_prefix_conversion -j"${JOBS:-2}"
soname_link=$(find "$build_dir" -maxdepth 1 -name 'libpostfix_to_prefix.so.*' -type l)
library=$(readlink -f "$soname_link")
major=${soname_link##*.so.}
package=libpostfix-to-prefix$major
version=$(sed -n 's/^project(postfix-to-prefix VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)

baseline=packaging/libpostfix_to_prefix.abi
abidw --no-corpus-path --no-comp-dir-path --no-show-locs --out-file "$baseline.generated" "$library"
# The licence line goes inside the root element, on the second line: abidiff reads no comment
# above it.
{
    head -n 1 "$baseline.generated"
    echo "  <!-- SPDX-License-Identifier: MIT -->"
    tail -n +2 "$baseline.generated"
} >"$baseline.tmp"
rm "$baseline.generated"
mv "$baseline.tmp" "$baseline"

symbols=packaging/$package.symbols
previous=()
[[ -e $symbols ]] && previous=(-I"$symbols")
dpkg-gensymbols -q -p"$package" -v"$version" "${previous[@]}" -e"$library" -O"$symbols.generated"
{
    echo "# SPDX-License-Identifier: MIT"
    echo "# What $package exports, each symbol with the first version that had it. Written by"
    echo "# packaging/update-abi-baseline.sh; dpkg-gensymbols checks the library against it when"
    echo "# the Debian packages are built."
    head -n 1 "$symbols.generated"
    echo "* Build-Depends-Package: postfix-to-prefix-dev"
    tail -n +2 "$symbols.generated" | grep -v '^\* Build-Depends-Package:'
} >"$symbols.tmp"
rm "$symbols.generated"
mv "$symbols.tmp" "$symbols"
echo "update-abi-baseline.sh: wrote $baseline and $symbols from $(basename "$library")"
