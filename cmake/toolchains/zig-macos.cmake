# SPDX-License-Identifier: MIT
# What the toolchain files for macOS share: zig's compilers (`zig cc`, `zig c++`, Clang with
# macOS's headers, its libc++ and the stubs of its system libraries), so that a Linux machine
# compiles and links for macOS, though it cannot run what it builds. Set zig_target (zig's name
# of the target) and zig_processor before this is included.
#
# zig is the cache variable ZIG, else the environment variable ZIG, else the zig on the PATH.
# CMake runs one program as a compiler or archiver, so small scripts that run zig with the tool's
# name and the target are written into the build directory. zig compiles libc++ once for each
# target, into its cache: the environment variable ZIG_GLOBAL_CACHE_DIR, ~/.cache/zig unless set.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR ${zig_processor})

# A search that found nothing gives way to a zig named later.
if(NOT ZIG AND DEFINED ENV{ZIG})
    set(ZIG "$ENV{ZIG}" CACHE FILEPATH "zig, whose compilers build for macOS" FORCE)
elseif(NOT ZIG)
    find_program(ZIG zig DOC "zig, whose compilers build for macOS")
endif()
if(NOT ZIG OR NOT EXISTS "${ZIG}")
    message(FATAL_ERROR "zig not found: name it with -DZIG=/path/to/zig or the environment "
                        "variable ZIG")
endif()
# The checks that CMake compiles in projects of their own write their own scripts, with this zig.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZIG)

# Writes the script `name` that runs `zig <arguments> <its own arguments>`, less the linker's -v
# that CMake asks of a compiler to learn its libraries and that zig refuses; rewritten only when
# it changes, so that a second configure leaves the build as it is.
function(zig_tool_script name arguments)
    set(script "${CMAKE_BINARY_DIR}/zig-${zig_target}/${name}")
    set(content "#!/bin/sh\nfor argument do\n    shift\n"
                "    [ \"$argument\" = -Wl,-v ] || set -- \"$@\" \"$argument\"\ndone\n"
                "exec '${ZIG}' ${arguments} \"$@\"\n")
    string(CONCAT content ${content})
    if(EXISTS "${script}")
        file(READ "${script}" written)
    endif()
    if(NOT written STREQUAL content)
        file(WRITE "${script}" "${content}")
        file(CHMOD "${script}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
             GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
    set(zig_tool_script "${script}" PARENT_SCOPE)
endfunction()

zig_tool_script(cc "cc -target ${zig_target}")
set(CMAKE_C_COMPILER "${zig_tool_script}")
zig_tool_script(c++ "c++ -target ${zig_target}")
set(CMAKE_CXX_COMPILER "${zig_tool_script}")
zig_tool_script(ar ar)
set(CMAKE_AR "${zig_tool_script}" CACHE FILEPATH "The archiver" FORCE)
zig_tool_script(ranlib ranlib)
set(CMAKE_RANLIB "${zig_tool_script}" CACHE FILEPATH "The archive indexer" FORCE)

# Only what this build is given, never the build machine's own libraries or packages.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
