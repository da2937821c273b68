# SPDX-License-Identifier: MIT
# Linux on 32-bit x86 with Debian's cross compiler (g++-i686-linux-gnu). An x86-64 machine runs
# what it builds as it is, with Debian's 32-bit run-time libraries (libc6-i386, lib32stdc++6).
# Libraries and packages are looked for only in /usr/i686-linux-gnu and in CMAKE_FIND_ROOT_PATH
# as given, never among the build machine's own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
