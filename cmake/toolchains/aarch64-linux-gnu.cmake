# SPDX-License-Identifier: MIT
# Linux on aarch64 with Debian's cross compiler (g++-aarch64-linux-gnu); the tests run under
# qemu-user (qemu-aarch64), with the cross libraries of /usr/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(cross_triplet aarch64-linux-gnu)
set(cross_processor aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64 -L /usr/aarch64-linux-gnu)
