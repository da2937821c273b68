# Install rules, the CMake package and the Debian package.
#
# Two components: "runtime" (the program and its manual page) and "development" (the header,
# the library and the CMake package), packaged as postfix-to-prefix and postfix-to-prefix-dev.

install(TARGETS postfix-to-prefix
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
# The manual page carries the project's version.
configure_file(docs/postfix-to-prefix.1.in postfix-to-prefix.1 @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/postfix-to-prefix.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)

set(package_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/postfix-to-prefix)
install(TARGETS postfix_to_prefix_conversion EXPORT postfix-to-prefix-targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
                NAMELINK_COMPONENT development)
install(FILES src/conversion/postfix_to_prefix.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(EXPORT postfix-to-prefix-targets
        NAMESPACE postfix-to-prefix::
        DESTINATION ${package_config_dir} COMPONENT development)

include(CMakePackageConfigHelpers)
write_basic_package_version_file(
    ${CMAKE_CURRENT_BINARY_DIR}/postfix-to-prefix-config-version.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES cmake/postfix-to-prefix-config.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/postfix-to-prefix-config-version.cmake
        DESTINATION ${package_config_dir} COMPONENT development)

if(NOT PROJECT_IS_TOP_LEVEL)
    return()  # packaging is the top-level project's own affair
endif()

set(CPACK_PACKAGE_NAME postfix-to-prefix)
set(CPACK_PACKAGE_VENDOR "The postfix-to-prefix developers")
set(CPACK_PACKAGE_CONTACT "The postfix-to-prefix developers <maintainers@postfix-to-prefix.invalid>"
    CACHE STRING "The Maintainer field of the Debian packages")
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Each description is a summary line and the paragraph below it.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME postfix-to-prefix)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "convert arithmetic expressions from postfix to prefix notation
postfix-to-prefix reads one arithmetic expression in postfix notation
(operands first, each operator after its two operands) from standard input
and prints it in prefix notation (each operator before its two operands):
ab+c* becomes *+abc. Every byte is a symbol of its own; the operators are
+ - * / and ^.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME postfix-to-prefix-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "postfix to prefix conversion, C++ library and CMake package
The conversion behind postfix-to-prefix as a static C++ library: the header
postfix_to_prefix.hpp, the library, and a CMake package, found with
find_package(postfix-to-prefix CONFIG), that gives the target
postfix-to-prefix::conversion.")

include(CPack)
