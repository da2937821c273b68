# SPDX-License-Identifier: MIT
# Windows on x86-64 with Debian's mingw-w64 cross compiler (g++-mingw-w64-x86-64), in its POSIX
# thread model; the tests run under wine. Programs and DLLs are linked statically, so that they
# need no DLL of the compiler's beside them, and a DLL exports none of the static run-time
# libraries' symbols.
set(CMAKE_SYSTEM_NAME Windows)
set(cross_triplet x86_64-w64-mingw32)
set(cross_processor AMD64)
set(cross_compiler_suffix -posix)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT
    "-static -Wl,--exclude-libs,libgcc.a:libgcc_eh.a:libstdc++.a:libwinpthread.a")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/wine)
