# SPDX-License-Identifier: MIT

# Install rules, the CMake package and the Debian packages.
#
# Three components: "runtime" (the program and its manual page), "library" (the shared library,
# where the library is shared) and "development" (the headers, the static library or the shared
# library's name link, the CMake package and the pkg-config file), packaged as postfix-to-prefix,
# libpostfix-to-prefix1 (by the soname's major version) and postfix-to-prefix-dev.
#
# What only a Debian package carries is installed only by a top-level build configured for the
# packages (POSTFIX_TO_PREFIX_DEBIAN_PACKAGE, which packaging/build-debian-packages.sh turns on):
# in share/doc/<package>, the copyright file in Debian's machine-readable format and the changelog
# in Debian's format, both made from this tree, the program's lintian override, and the static
# library beside the shared one.
if(PROJECT_IS_TOP_LEVEL AND POSTFIX_TO_PREFIX_DEBIAN_PACKAGE)
    set(debian_files ON)
else()
    set(debian_files OFF)
endif()

set(maintainer "The postfix-to-prefix developers <maintainers@postfix-to-prefix.invalid>")
set(CPACK_PACKAGE_CONTACT "${maintainer}" CACHE STRING
    "The Maintainer field of the Debian packages, and the signature of their changelog")

# Debian ships manual pages and changelogs compressed with gzip -9n: -n leaves out the name and
# the time, so that the same text always compresses to the same bytes. Where there is no gzip (as
# on Windows) they are installed as they are.
find_program(POSTFIX_TO_PREFIX_GZIP gzip)
if(POSTFIX_TO_PREFIX_GZIP)
    set(compressed_suffix .gz)
else()
    set(compressed_suffix "")
endif()
function(gzip_file input)
    if(POSTFIX_TO_PREFIX_GZIP)
        add_custom_command(OUTPUT ${input}.gz
                           COMMAND ${POSTFIX_TO_PREFIX_GZIP} -9n -c ${input} > ${input}.gz
                           DEPENDS ${input} VERBATIM)
    endif()
endfunction()

# A stripped install (cmake --install --strip, and the Debian packages) strips as dh_strip does:
# it also drops the .comment and .note sections (CMake's own stripping of the program and the
# shared library leaves them), and the static library keeps its symbols but loses its debug
# information and the time stamps of its archive.
function(strip_installed_file target destination component)
    if(NOT CMAKE_STRIP)
        return()
    endif()
    set(options --remove-section=.comment --remove-section=.note)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
        list(APPEND options --strip-debug --enable-deterministic-archives)
    endif()
    string(JOIN " " options ${options})
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(
                COMMAND \"${CMAKE_STRIP}\" ${options}
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()"
            COMPONENT ${component})
endfunction()

if(TARGET postfix-to-prefix)
    install(TARGETS postfix-to-prefix
            RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
    strip_installed_file(postfix-to-prefix ${CMAKE_INSTALL_BINDIR} runtime)
    # The manual page carries the project's version and the date of its release: the date of the
    # version's heading in CHANGELOG.md ("## 1.7.0 — 2026-12-24"), never the day of the build, so
    # that the page comes out the same wherever and whenever it is made. Configure reads the
    # changelog again whenever it changes.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS CHANGELOG.md)
    file(STRINGS CHANGELOG.md release_headings ENCODING UTF-8 REGEX "^## ")
    string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
    set(release_date "")
    foreach(heading IN LISTS release_headings)
        if(heading MATCHES "^## ${version_pattern} .*([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
            set(release_date ${CMAKE_MATCH_1})
            break()
        endif()
    endforeach()
    if(release_date STREQUAL "")
        message(FATAL_ERROR
                "CHANGELOG.md has no entry for version ${PROJECT_VERSION}, whose date the manual "
                "page carries: add its heading, such as '## ${PROJECT_VERSION} — YYYY-MM-DD', "
                "with the release's changes")
    endif()
    configure_file(docs/postfix-to-prefix.1.in postfix-to-prefix.1 @ONLY)
    gzip_file(${CMAKE_CURRENT_BINARY_DIR}/postfix-to-prefix.1)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/postfix-to-prefix.1${compressed_suffix}
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
    # What lintian is told of the program, with the reasons, for the Debian package.
    if(debian_files)
        install(FILES packaging/lintian-overrides
                DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
                RENAME postfix-to-prefix COMPONENT runtime)
    endif()
endif()

set(package_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/postfix-to-prefix)
# A shared library is a component of its own, for the runtime package named after its soname (on
# Windows, a DLL beside the program, with its import library for development); only its name link
# is for development. Debian ships shared libraries without the executable bit.
if(debian_files)
    set(shared_library_permissions PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
else()
    set(shared_library_permissions "")
endif()
install(TARGETS postfix_to_prefix_conversion EXPORT postfix-to-prefix-targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
                NAMELINK_COMPONENT development ${shared_library_permissions}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library)
if(library_type STREQUAL "STATIC_LIBRARY")
    strip_installed_file(postfix_to_prefix_conversion ${CMAKE_INSTALL_LIBDIR} development)
elseif(library_type STREQUAL "SHARED_LIBRARY" AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    strip_installed_file(postfix_to_prefix_conversion ${CMAKE_INSTALL_LIBDIR} library)
endif()
# The Debian packages' build installs the static library too, beside the shared one, for
# development (the static copy of the top-level CMakeLists.txt, under the same name). It is not in
# the CMake package, whose target is the shared library; pkg-config --static and a link with
# -static find it.
if(debian_files AND TARGET postfix_to_prefix_conversion_static)
    install(TARGETS postfix_to_prefix_conversion_static
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
    strip_installed_file(postfix_to_prefix_conversion_static ${CMAKE_INSTALL_LIBDIR} development)
endif()
install(FILES src/conversion/include/postfix_to_prefix.hpp
              ${PROJECT_BINARY_DIR}/include/postfix_to_prefix_export.hpp
              ${PROJECT_BINARY_DIR}/include/postfix_to_prefix_version.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(EXPORT postfix-to-prefix-targets
        NAMESPACE postfix-to-prefix::
        DESTINATION ${package_config_dir} COMPONENT development)

include(CMakePackageConfigHelpers)
configure_package_config_file(cmake/postfix-to-prefix-config.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/postfix-to-prefix-config.cmake
                              INSTALL_DESTINATION ${package_config_dir})
write_basic_package_version_file(
    ${CMAKE_CURRENT_BINARY_DIR}/postfix-to-prefix-config-version.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/postfix-to-prefix-config.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/postfix-to-prefix-config-version.cmake
        DESTINATION ${package_config_dir} COMPONENT development)

# The pkg-config file, relocatable: its prefix is found from the file's own directory
# (${pcfiledir}, which pkg-config sets), so that an installed tree works wherever it is moved.
# Installed into /usr, the system's own prefix (the Debian packages, or cmake --install --prefix
# /usr), it names /usr and its directories plainly, which pkg-config leaves out of the flags as
# the system's own; found from its directory, they would come out as
# -I/usr/lib/x86_64-linux-gnu/pkgconfig/../../../include, which it cannot tell apart. Where a
# directory is given as an absolute path, and so stands apart from the prefix, it is named as it
# is; then the prefix is too, as the one installed into (cmake --install --prefix DIR). The file
# is made when it is installed, when the prefix installed into is known.
set(generated_pc ${CMAKE_CURRENT_BINARY_DIR}/install/postfix-to-prefix.pc)
set(pc_relocatable ON)
foreach(directory IN ITEMS INCLUDEDIR LIBDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${directory}}")
        set(pc_${directory} "${CMAKE_INSTALL_${directory}}")
        set(pc_relocatable OFF)
    else()
        set(pc_${directory} "\${prefix}/${CMAKE_INSTALL_${directory}}")
    endif()
endforeach()
if(debian_files)
    # cpack installs into a directory of its own, under the prefix the packages are built for.
    set(pc_prefix_code "set(pc_prefix [[${CMAKE_INSTALL_PREFIX}]])")
elseif(pc_relocatable)
    # From LIBDIR/pkgconfig up to the prefix: ../.. for lib, ../../.. for lib/x86_64-linux-gnu.
    file(RELATIVE_PATH pc_up /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
    string(REGEX REPLACE "/$" "" pc_up "${pc_up}")
    set(pc_prefix_code "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
        set(pc_prefix /usr)
    else()
        set(pc_prefix [[\${pcfiledir}/${pc_up}]])
    endif()")
else()
    set(pc_prefix_code "set(pc_prefix \"\${CMAKE_INSTALL_PREFIX}\")")
endif()
install(CODE "
    ${pc_prefix_code}
    set(pc_includedir [[${pc_INCLUDEDIR}]])
    set(pc_libdir [[${pc_LIBDIR}]])
    set(PROJECT_VERSION ${PROJECT_VERSION})
    configure_file([[${CMAKE_CURRENT_SOURCE_DIR}/cmake/postfix-to-prefix.pc.in]] [[${generated_pc}]]
                   @ONLY)"
        COMPONENT development)
install(FILES ${generated_pc} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# The runtime package of the shared library is named after its soname, libpostfix_to_prefix.so.1.
set(library_package lib${PROJECT_NAME}${PROJECT_VERSION_MAJOR})
set(debian_documents "")
set(debian_control_files "")
if(debian_files)
    # The copyright file: the licence of LICENSE, in Debian's machine-readable format.
    file(READ LICENSE licence_text)
    string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${licence_text}")
    set(copyright_holders "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "^.*\n\n(Permission)" "\\1" licence_terms "${licence_text}")
    string(STRIP "${licence_terms}" licence_terms)
    string(REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
    string(REPLACE "\n" "\n " licence_terms " ${licence_terms}")
    file(CONFIGURE OUTPUT copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: @PROJECT_NAME@
Upstream-Contact: @CPACK_PACKAGE_CONTACT@

Files: *
Copyright: @copyright_holders@
License: Expat

License: Expat
@licence_terms@
")

    # The changelog in Debian's format, made from CHANGELOG.md.
    set(debian_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog)
    add_custom_command(OUTPUT ${debian_changelog}
                       COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md
                               -DOUTPUT=${debian_changelog} -DPACKAGE=${PROJECT_NAME}
                               -DMAINTAINER=${CPACK_PACKAGE_CONTACT}
                               -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian_changelog.cmake
                       DEPENDS CHANGELOG.md packaging/debian_changelog.cmake VERBATIM)
    gzip_file(${debian_changelog})
    set(debian_documents ${debian_changelog}${compressed_suffix})

    foreach(component_package IN ITEMS "runtime;${PROJECT_NAME}" "library;${library_package}"
                                        "development;${PROJECT_NAME}-dev")
        list(GET component_package 0 component)
        list(GET component_package 1 package)
        install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${debian_changelog}${compressed_suffix}
                DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    endforeach()

    # The symbols file of the runtime package: what the library exports, each symbol with the
    # first version that had it, from which dpkg-shlibdeps gives a program the dependency it
    # needs. dpkg-gensymbols checks the library as built against packaging/, and fails the build
    # on any symbol added or lost (-c4): a change of the interface is recorded there on purpose,
    # by packaging/update-abi-baseline.sh. What it writes is the file the package carries.
    find_program(POSTFIX_TO_PREFIX_DPKG_GENSYMBOLS dpkg-gensymbols REQUIRED)
    set(debian_symbols ${CMAKE_CURRENT_BINARY_DIR}/debian-control/symbols)
    add_custom_command(OUTPUT ${debian_symbols}
                       COMMAND ${POSTFIX_TO_PREFIX_DPKG_GENSYMBOLS} -c4 -q -p${library_package}
                               -v${PROJECT_VERSION}
                               -I${CMAKE_CURRENT_SOURCE_DIR}/packaging/${library_package}.symbols
                               -e$<TARGET_FILE:postfix_to_prefix_conversion> -O${debian_symbols}
                       DEPENDS postfix_to_prefix_conversion packaging/${library_package}.symbols
                       COMMENT "Checking the library's symbols against packaging/${library_package}.symbols"
                       VERBATIM)
    # ldconfig runs once, by trigger, after every package that installs a shared library.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/debian-control/triggers "activate-noawait ldconfig\n")
    set(debian_control_files ${debian_symbols} ${CMAKE_CURRENT_BINARY_DIR}/debian-control/triggers)
endif()
# Built with the rest, so that an install only copies them.
add_custom_target(postfix_to_prefix_documents ALL
                  DEPENDS ${debian_documents} ${debian_control_files}
                          $<$<TARGET_EXISTS:postfix-to-prefix>:${CMAKE_CURRENT_BINARY_DIR}/postfix-to-prefix.1${compressed_suffix}>)

if(NOT PROJECT_IS_TOP_LEVEL)
    return()  # packaging is the top-level project's own affair
endif()

set(CPACK_PACKAGE_NAME postfix-to-prefix)
set(CPACK_PACKAGE_VENDOR "The postfix-to-prefix developers")
set(CPACK_GENERATOR DEB)
if(library_type STREQUAL "SHARED_LIBRARY")
    set(CPACK_COMPONENTS_ALL runtime library development)
else()
    set(CPACK_COMPONENTS_ALL runtime development)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program is stripped, and so are the shared and static libraries (see above).
set(CPACK_STRIP_FILES ON)
# Checked when cpack runs: Debian packages from a build not configured for them are refused.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/cpack_project_config.cmake)
set(CPACK_POSTFIX_TO_PREFIX_DEBIAN_PACKAGE ${debian_files})

# Each description is a summary line and the paragraph below it.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME postfix-to-prefix)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
# dpkg-shlibdeps gives the dependencies on the C and C++ run-time libraries; it finds this
# project's library in the build, but cannot read the dependency on it from a package not yet
# made, which is stated here: the program may call what the library of its own version first
# exported.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_CURRENT_BINARY_DIR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${library_package} (>= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "convert arithmetic expressions from postfix to prefix notation
postfix-to-prefix reads one arithmetic expression in postfix notation
(operands first, each operator after its two operands) from standard input
and prints it in prefix notation (each operator before its two operands):
ab+c* becomes *+abc. The expression is the first word of the input; each
of its bytes is a symbol of its own, the operators are + - * / and ^, and
every other byte is an operand.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${library_package})
# Multi-Arch: same, as the -dev package is (see below).
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION "libs\nMulti-Arch: same")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${debian_control_files})
# The shlibs file too, which Debian still asks for beside the symbols file: for the tools that
# read no symbols file, a program needs this version of the library or a later one.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
    "postfix to prefix conversion, C++ shared library
The conversion behind postfix-to-prefix as a C++ shared library: it turns
an arithmetic expression in postfix notation into prefix notation, so that
ab+c* becomes *+abc. This package holds what programs linked with the
library need when they run; postfix-to-prefix-dev holds what building them
needs.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME postfix-to-prefix-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${library_package} (= ${PROJECT_VERSION})")
# Multi-Arch: same, so that the -dev packages of several architectures install side by side: what
# they share, the headers and the documents, is the same in each, and the rest lies in the
# architecture's own directory. This cpack (CMake 3.25) has no variable for the field; it writes
# each field as "Name: value" on a line, so the field rides on the section's value, on a line of
# its own (.ci/run checks both fields in the package).
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION "libdevel\nMulti-Arch: same")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "postfix to prefix conversion, C++ library and CMake package
The conversion behind postfix-to-prefix as a C++ library, for development:
the header postfix_to_prefix.hpp with the version and export headers it
includes, the link to the shared library, the static library, a pkg-config
file, and a CMake package, found with find_package(postfix-to-prefix
CONFIG), that gives the target postfix-to-prefix::conversion.")

# The source package made by cpack --config CPackSourceConfig.cmake: the tree without its version
# control and build directories. The release tarball, holding exactly the committed files, is
# the dist target's (see the top-level CMakeLists.txt).
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build[^/]*/" "/obj-[^/]*/" "/out/"
    "/_CPack_Packages/")

include(CPack)
