# SPDX-License-Identifier: MIT
#
# Runs the built program on every system, on files and through pipes, and tests each byte it
# writes to standard output and standard error, and its exit status. Run by CTest as
#   cmake -DPROGRAM=... [-DEMULATOR=word|word...] -DLINE_END=LF|CRLF -DWORK_DIR=... -P this file
# LINE_END is the line end that the system's text output ends a line with.

cmake_minimum_required(VERSION 3.21)

foreach(required PROGRAM LINE_END WORK_DIR)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "prompt_and_reply_test.cmake needs -D${required}=...")
    endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

string(ASCII 9 tab)
string(ASCII 13 cr)
string(ASCII 26 ctrl_z)
string(ASCII 128 byte_80)
string(ASCII 254 byte_fe)
set(lf "\n")
if(LINE_END STREQUAL "CRLF")
    set(eol "${cr}${lf}")
else()
    set(eol "${lf}")
endif()

set(prompt "Enter the postfix expression: ")
set(label "Prefix expression: ")
set(failures 0)
set(passed 0)

# Runs the program on `input`, from a file and through a pipe, and compares all it writes.
function(run_and_compare name input expected_output expected_errors expected_status)
    set(input_file "${WORK_DIR}/${name}.input")
    file(WRITE "${input_file}" "${input}")
    foreach(way IN ITEMS file pipe)
        if(way STREQUAL "file")
            execute_process(COMMAND ${emulator} "${PROGRAM}"
                            INPUT_FILE "${input_file}"
                            OUTPUT_FILE "${WORK_DIR}/${name}.${way}.output"
                            ERROR_FILE "${WORK_DIR}/${name}.${way}.errors"
                            RESULT_VARIABLE status)
        else()
            execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${input_file}"
                            COMMAND ${emulator} "${PROGRAM}"
                            OUTPUT_FILE "${WORK_DIR}/${name}.${way}.output"
                            ERROR_FILE "${WORK_DIR}/${name}.${way}.errors"
                            RESULTS_VARIABLE statuses)
            list(GET statuses 1 status)
        endif()
        set(problems "")
        foreach(stream IN ITEMS output errors)
            file(READ "${WORK_DIR}/${name}.${way}.${stream}" got_hex HEX)
            string(HEX "${expected_${stream}}" expected_hex)
            if(NOT got_hex STREQUAL expected_hex)
                string(APPEND problems "\n  ${stream}: ${got_hex}\n  expected: ${expected_hex}")
            endif()
        endforeach()
        if(NOT status STREQUAL "${expected_status}")
            string(APPEND problems "\n  exit status ${status}, expected ${expected_status}")
        endif()
        if(problems)
            message(SEND_ERROR "${name}, ${way}:${problems}")
            math(EXPR failures "${failures} + 1")
        else()
            math(EXPR passed "${passed} + 1")
        endif()
    endforeach()
    set(failures ${failures} PARENT_SCOPE)
    set(passed ${passed} PARENT_SCOPE)
endfunction()

# Macros, so that run_and_compare's counts reach the script's own scope.
macro(expect_success name input prefix)
    run_and_compare(${name} "${input}" "${prompt}${label}${prefix}${eol}" "" 0)
endmacro()

macro(expect_failure name input message)
    run_and_compare(${name} "${input}" "${prompt}" "postfix-to-prefix: ${message}${eol}" 1)
endmacro()

expect_success(worked_example "ab+c*${lf}" "*+abc")
expect_success(leading_whitespace "  ${lf}${tab}ab-${lf}" "-ab")
expect_success(only_the_first_word "ab+ cd*${lf}ef/${lf}" "+ab")
expect_success(no_line_end "xy/z^w-" "-^/xyzw")
expect_success(crlf_line_ends "ab+${cr}${lf}cd*${cr}${lf}" "+ab")
expect_success(ctrl_z_is_an_operand "a${ctrl_z}+${cr}${lf}" "+a${ctrl_z}")
expect_success(ctrl_z_then_more "${ctrl_z}b+c*${lf}" "*+${ctrl_z}bc")
expect_success(bytes_outside_ascii "${byte_80}${byte_fe}+${lf}" "+${byte_80}${byte_fe}")
expect_success(surplus_operands "ab+c${lf}" "c")
expect_failure(malformed "ab+-${lf}"
               "malformed expression: operator '-' at position 4 has fewer than two operands")
expect_failure(empty_input "" "no expression was read")
expect_failure(only_whitespace " ${lf}${tab}${cr}${lf}" "no expression was read")

message(STATUS "${passed} passed, ${failures} failed")
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} of the program's runs went wrong")
endif()
