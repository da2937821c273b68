# SPDX-License-Identifier: MIT
# Linux on 32-bit x86 with Debian's cross compiler (g++-i686-linux-gnu). An x86-64 machine runs
# what it builds as it is, with Debian's 32-bit run-time libraries (libc6-i386, lib32stdc++6).
set(CMAKE_SYSTEM_NAME Linux)
set(cross_triplet i686-linux-gnu)
set(cross_processor i686)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
