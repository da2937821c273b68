# SPDX-License-Identifier: MIT
# macOS on x86-64, with zig's C++ compiler (`zig c++ -target x86_64-macos`): the build compiles
# and links here, and runs only on a Mac.
set(zig_target x86_64-macos)
set(zig_processor x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/zig-macos.cmake)
