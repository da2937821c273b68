# SPDX-License-Identifier: MIT
#
# Tests what shared objects export. A user's shared object that links the library exports its
# own entry points, the exception class malformed_expression (whose type information a catch in
# another module must find) and nothing else: none of the library's internals or functions, and
# none of the standard library's template code or data that the library uses. The shared library
# itself, if given, exports its interface alone. None of them holds a GNU-unique object, which
# would keep it loaded after dlclose.
#
# cmake -DNM=nm -DFILES=a.so|b.so -DENTRY_POINTS=f|g [-DLIBRARY=libpostfix_to_prefix.so]
#       -P exported_symbols.cmake
# (ELF only: nm -D; ENTRY_POINTS are the names, without their parameters, that the files define)

cmake_minimum_required(VERSION 3.21)
string(REPLACE "|" ";" FILES "${FILES}")
string(REPLACE "|" ";" ENTRY_POINTS "${ENTRY_POINTS}")
# What the linker defines in every shared object.
set(linker_symbols _init _fini _edata _end __bss_start)
set(exception_class_symbol
    "^((typeinfo|typeinfo name|vtable) for )?postfix_to_prefix::malformed_expression(::~?malformed_expression\\(.*\\))?$")
foreach(file IN LISTS FILES LIBRARY)
    execute_process(COMMAND ${NM} -D --defined-only -C ${file}
                    RESULT_VARIABLE status OUTPUT_VARIABLE symbols ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${NM} failed on ${file}: ${errors}")
    endif()
    string(REPLACE ";" "\\;" symbols "${symbols}")
    string(REPLACE "\n" ";" symbols "${symbols}")
    set(unexpected "")
    set(unique "")
    set(of_the_library "")
    foreach(line IN LISTS symbols)
        # "address type name", or "type name" for an absolute symbol without an address.
        if(NOT line MATCHES "^([0-9a-fA-F]+ )?([A-Za-z]) (.*)$")
            continue()
        endif()
        set(type "${CMAKE_MATCH_2}")
        set(name "${CMAKE_MATCH_3}")
        # The shared library's symbol versions, which nm lists as absolute symbols, are no code.
        if(file STREQUAL "${LIBRARY}" AND type STREQUAL "A" AND name MATCHES "^POSTFIX_TO_PREFIX_[0-9.]*$")
            continue()
        endif()
        if(type STREQUAL "u")
            list(APPEND unique "${line}")
        endif()
        if(name MATCHES "postfix_to_prefix::")
            list(APPEND of_the_library "${line}")
        endif()
        string(REGEX REPLACE "\\(.*$" "" bare_name "${name}")
        if(file STREQUAL "${LIBRARY}")
            set(expected_here "postfix_to_prefix::")
        else()
            set(expected_here "${exception_class_symbol}")
        endif()
        if(NOT name MATCHES "${expected_here}" AND NOT bare_name IN_LIST linker_symbols AND
           (file STREQUAL "${LIBRARY}" OR NOT bare_name IN_LIST ENTRY_POINTS))
            list(APPEND unexpected "${line}")
        endif()
    endforeach()
    if(unique)
        list(JOIN unique "\n" unique)
        message(FATAL_ERROR "${file} holds GNU-unique objects, which keep it loaded:\n${unique}")
    endif()
    if(unexpected)
        list(JOIN unexpected "\n" unexpected)
        if(file STREQUAL "${LIBRARY}")
            message(FATAL_ERROR "${file} exports more than its interface:\n${unexpected}")
        endif()
        message(FATAL_ERROR "${file} exports more than its entry points and the exception "
                            "class:\n${unexpected}")
    endif()
    list(JOIN of_the_library "\n" of_the_library)
    message(STATUS "${file} exports of the library:\n${of_the_library}")
endforeach()
