# SPDX-License-Identifier: MIT
#
# Tests that a source compiles with one set of flags and fails with another, with a message:
# what a header refuses at compile time, tested with the compiler of the build.
#
# cmake -DCOMPILER=c++ -DFLAGS=a|b -DINCLUDES=dir|dir -DPASSING=a|b -DFAILING=a|b -DMESSAGE=regex
#       -DSOURCE=file.cpp -P compile_fails.cmake
# Lists are separated by '|'.

cmake_minimum_required(VERSION 3.21)
foreach(required COMPILER SOURCE MESSAGE)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "compile_fails.cmake needs -D${required}=...")
    endif()
endforeach()
foreach(list FLAGS INCLUDES PASSING FAILING)
    string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()
set(include_flags "")
foreach(directory IN LISTS INCLUDES)
    list(APPEND include_flags "-I${directory}")
endforeach()

function(compile outcome_var output_var)
    execute_process(COMMAND ${COMPILER} ${FLAGS} ${include_flags} ${ARGN} ${SOURCE}
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${outcome_var} ${status} PARENT_SCOPE)
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

compile(status output ${PASSING})
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${SOURCE} does not compile with ${PASSING}:\n${output}")
endif()
compile(status output ${FAILING})
if(status EQUAL 0)
    message(FATAL_ERROR "${SOURCE} compiles with ${FAILING}, which it must refuse")
endif()
if(NOT output MATCHES "${MESSAGE}")
    message(FATAL_ERROR "${SOURCE} fails with ${FAILING}, but without '${MESSAGE}':\n${output}")
endif()
message(STATUS "${SOURCE}: refused with ${FAILING}, as it must be")
