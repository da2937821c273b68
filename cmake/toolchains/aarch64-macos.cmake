# SPDX-License-Identifier: MIT
# macOS on Apple silicon (arm64), with zig's C++ compiler (`zig c++ -target aarch64-macos`): the
# build compiles and links here, and runs only on a Mac.
set(zig_target aarch64-macos)
set(zig_processor arm64)
include(${CMAKE_CURRENT_LIST_DIR}/zig-macos.cmake)
