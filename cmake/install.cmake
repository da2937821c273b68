# SPDX-License-Identifier: MIT

# Install rules, the CMake package and the Debian packages.
#
# Two components: "runtime" (the program and its manual page) and "development" (the headers,
# the library, the CMake package and the pkg-config file), packaged as postfix-to-prefix and
# postfix-to-prefix-dev.
#
# What only a Debian package carries is installed only by a top-level build configured for the
# packages (POSTFIX_TO_PREFIX_DEBIAN_PACKAGE, which packaging/build-debian-packages.sh turns on):
# in share/doc/<package>, the copyright file in Debian's machine-readable format and the changelog
# in Debian's format, both made from this tree, and the program's lintian override.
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
# it also drops the .comment and .note sections, and the static library keeps its symbols but
# loses its debug information and the time stamps of its archive.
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
# A shared library goes with the program (on Windows, as a DLL beside it, with its import library
# for development); only its name link is for development.
install(TARGETS postfix_to_prefix_conversion EXPORT postfix-to-prefix-targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
                NAMELINK_COMPONENT development
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
if(library_type STREQUAL "STATIC_LIBRARY")
    strip_installed_file(postfix_to_prefix_conversion ${CMAKE_INSTALL_LIBDIR} development)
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
# (${pcfiledir}, which pkg-config sets), so that an installed tree works wherever it is moved, the
# Debian package's included. Only where a directory is given as an absolute path, and so stands
# apart from the prefix, is it named as it is; then the prefix is too, as the one installed into
# (cmake --install --prefix DIR), and the file is made when it is installed.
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
if(pc_relocatable)
    # From LIBDIR/pkgconfig up to the prefix: ../.. for lib, ../../.. for lib/x86_64-linux-gnu.
    file(RELATIVE_PATH pc_up /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
    string(REGEX REPLACE "/$" "" pc_up "${pc_up}")
    set(pc_prefix_code "set(pc_prefix [[\${pcfiledir}/${pc_up}]])")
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

set(debian_documents "")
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

    foreach(component_package IN ITEMS "runtime;${PROJECT_NAME}" "development;${PROJECT_NAME}-dev")
        list(GET component_package 0 component)
        list(GET component_package 1 package)
        install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${debian_changelog}${compressed_suffix}
                DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    endforeach()
endif()
# Built with the rest, so that an install only copies them.
add_custom_target(postfix_to_prefix_documents ALL
                  DEPENDS ${debian_documents}
                          $<$<TARGET_EXISTS:postfix-to-prefix>:${CMAKE_CURRENT_BINARY_DIR}/postfix-to-prefix.1${compressed_suffix}>)

if(NOT PROJECT_IS_TOP_LEVEL)
    return()  # packaging is the top-level project's own affair
endif()

set(CPACK_PACKAGE_NAME postfix-to-prefix)
set(CPACK_PACKAGE_VENDOR "The postfix-to-prefix developers")
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program is stripped, and so is the static library (see above).
set(CPACK_STRIP_FILES ON)
# Checked when cpack runs: a build with a shared library is refused there, and so are Debian
# packages from a build not configured for them.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/cpack_project_config.cmake)
set(CPACK_POSTFIX_TO_PREFIX_LIBRARY_TYPE ${library_type})
set(CPACK_POSTFIX_TO_PREFIX_DEBIAN_PACKAGE ${debian_files})

# Each description is a summary line and the paragraph below it.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME postfix-to-prefix)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "convert arithmetic expressions from postfix to prefix notation
postfix-to-prefix reads one arithmetic expression in postfix notation
(operands first, each operator after its two operands) from standard input
and prints it in prefix notation (each operator before its two operands):
ab+c* becomes *+abc. The expression is the first word of the input; each
of its bytes is a symbol of its own, the operators are + - * / and ^, and
every other byte is an operand.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME postfix-to-prefix-dev)
# Multi-Arch: same, so that the -dev packages of several architectures install side by side: what
# they share, the headers and the documents, is the same in each, and the rest lies in the
# architecture's own directory. This cpack (CMake 3.25) has no variable for the field; it writes
# each field as "Name: value" on a line, so the field rides on the section's value, on a line of
# its own (.ci/run checks both fields in the package).
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION "libdevel\nMulti-Arch: same")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "postfix to prefix conversion, C++ library and CMake package
The conversion behind postfix-to-prefix as a static C++ library: the header
postfix_to_prefix.hpp with the version and export headers it includes, the
library, a pkg-config file, and a CMake package, found with
find_package(postfix-to-prefix CONFIG), that gives the target
postfix-to-prefix::conversion.")

# The source package made by cpack --config CPackSourceConfig.cmake: the tree without its version
# control and build directories. The release tarball, holding exactly the committed files, is
# the dist target's (see the top-level CMakeLists.txt).
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build[^/]*/" "/obj-[^/]*/" "/out/"
    "/_CPack_Packages/")

include(CPack)
