# SPDX-License-Identifier: MIT
# Linux on s390x with Debian's cross compiler (g++-s390x-linux-gnu); the tests run under
# qemu-user (qemu-s390x), with the cross libraries of /usr/s390x-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(cross_triplet s390x-linux-gnu)
set(cross_processor s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-s390x -L /usr/s390x-linux-gnu)
