#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
#
# Checks the shared library's ABI against the baseline kept in the tree,
# packaging/libpostfix_to_prefix.abi (abidw's dump of the library, which update-abi-baseline.sh
# writes). The library must be built with debug information, as build-debian-packages.sh leaves
# it in obj-<triplet>/: without it abidiff sees the symbols alone, and no change of a type.
#
# Fails on any change but a symbol added, such as a function gone or a type that returned or
# passed by value changes its size or its members' offsets: a program linked with the baseline's
# library could break. A library with a new soname passes, as its programs are linked anew. A
# symbol added is shown and passes; the symbols file records it (update-abi-baseline.sh), and the
# package build fails until it does.
#
# Usage: packaging/check-abi.sh LIBRARY   (needs abigail-tools and binutils)
set -euo pipefail
if (($# != 1)); then
    echo "usage: packaging/check-abi.sh LIBRARY" >&2
    exit 2
fi
library=$(realpath "$1")
cd "$(dirname "$0")/.."
baseline=packaging/libpostfix_to_prefix.abi

soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
baseline_soname=$(sed -n "s/^<abi-corpus .* soname='\([^']*\)'.*/\1/p" "$baseline" | head -n 1)
if [[ -z $soname || -z $baseline_soname ]]; then
    echo "check-abi.sh: no soname in $library or in $baseline" >&2
    exit 1
fi
if [[ $soname != "$baseline_soname" ]]; then
    echo "check-abi.sh: $library is $soname, the baseline $baseline_soname: a new soname may" \
        "change the ABI; record its baseline with packaging/update-abi-baseline.sh"
    exit 0
fi

# abidiff's exit status is a set of bits: 1 an error, 2 a wrong use, 4 a change of the ABI,
# 8 one that it knows to be incompatible. A type's size or a member's offset changed is of the
# first kind, so every change but a symbol added fails: abidiff is asked first without them.
status=0
abidiff --fail-no-debug-info --no-added-syms "$baseline" "$library" || status=$?
if ((status & 3)); then
    echo "check-abi.sh: abidiff could not compare $library with $baseline" >&2
    exit 1
elif ((status != 0)); then
    echo "check-abi.sh: $library breaks the ABI of $soname (above): undo the change, or give" \
        "the library a new soname (a new major version)" >&2
    exit 1
fi
status=0
abidiff --fail-no-debug-info "$baseline" "$library" || status=$?
if ((status & 3)); then
    echo "check-abi.sh: abidiff could not compare $library with $baseline" >&2
    exit 1
elif ((status != 0)); then
    echo "check-abi.sh: $library adds to the ABI of $soname (above), which programs linked" \
        "with the baseline's library keep"
else
    echo "check-abi.sh: $library has the ABI of the baseline"
fi
