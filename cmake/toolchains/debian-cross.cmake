# SPDX-License-Identifier: MIT
# What the toolchain files for Debian's cross compilers share, for a target triplet
# (cross_triplet) and processor (cross_processor) set before this is included: the compilers
# <triplet>-gcc and <triplet>-g++, and libraries and packages looked for only in /usr/<triplet>
# and in CMAKE_FIND_ROOT_PATH as given, never among the build machine's own.
set(CMAKE_SYSTEM_PROCESSOR ${cross_processor})
set(CMAKE_C_COMPILER ${cross_triplet}-gcc${cross_compiler_suffix})
set(CMAKE_CXX_COMPILER ${cross_triplet}-g++${cross_compiler_suffix})
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
