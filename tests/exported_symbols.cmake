# SPDX-License-Identifier: MIT
#
# Checks what shared objects export: none of the library's internals (postfix_to_prefix::detail)
# from any of them; and from the shared library itself, if given, nothing but its interface.
#
# cmake -DNM=nm -DFILES=a.so|b.so [-DLIBRARY=libpostfix_to_prefix.so] -P exported_symbols.cmake
# (ELF only: nm -D)

cmake_minimum_required(VERSION 3.21)
string(REPLACE "|" ";" FILES "${FILES}")
foreach(file IN LISTS FILES LIBRARY)
    execute_process(COMMAND ${NM} -D --defined-only -C ${file}
                    RESULT_VARIABLE status OUTPUT_VARIABLE symbols ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${NM} failed on ${file}: ${errors}")
    endif()
    string(REGEX MATCHALL "[^\n]*postfix_to_prefix::detail::[^\n]*" internals "${symbols}")
    if(internals)
        list(JOIN internals "\n" internals)
        message(FATAL_ERROR "${file} exports the library's internals:\n${internals}")
    endif()
    if(file STREQUAL "${LIBRARY}")
        # The names of its symbol versions, which nm lists as absolute symbols, are no code.
        string(REGEX REPLACE "[^\n]* A POSTFIX_TO_PREFIX_[0-9.]*(\n|$)" "" symbols "${symbols}")
        string(REGEX REPLACE "[^\n]*postfix_to_prefix::[^\n]*(\n|$)" "" others "${symbols}")
        if(NOT others STREQUAL "")
            message(FATAL_ERROR "${file} exports more than its interface:\n${others}")
        endif()
    endif()
    string(REGEX MATCHALL "[^\n]*postfix_to_prefix::[^\n]*" public "${symbols}")
    list(JOIN public "\n" public)
    message(STATUS "${file} exports of the library:\n${public}")
endforeach()
