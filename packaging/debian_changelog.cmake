# SPDX-License-Identifier: MIT
#
# Writes CHANGELOG.md as a Debian changelog, the form that dpkg-parsechangelog reads and that
# Debian packages carry as changelog.gz: one entry per release, newest first, each with its
# version, its changes wrapped to 80 columns, and a trailer with the maintainer and the date.
#
# cmake -DCHANGELOG=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=name -DMAINTAINER="Name <mail>"
#       -P debian_changelog.cmake

cmake_minimum_required(VERSION 3.21)
foreach(required CHANGELOG OUTPUT PACKAGE MAINTAINER)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "debian_changelog.cmake needs -D${required}=...")
    endif()
endforeach()

# Appends `text` to `out_var`, wrapped to 80 columns: the first line starts with `first_indent`,
# the others with `indent`.
function(append_wrapped out_var text first_indent indent)
    # A semicolon would split a CMake list: it stands as a control character while the words
    # are listed.
    string(ASCII 1 semicolon)
    string(REPLACE ";" "${semicolon}" text "${text}")
    string(REGEX REPLACE "[ \t\n]+" ";" words "${text}")
    set(lines "${${out_var}}")
    set(line "${first_indent}")
    set(line_has_word FALSE)
    foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" length)
        if(line_has_word AND length GREATER 80)
            string(APPEND lines "${line}\n")
            set(line "${indent}${word}")
        elseif(line_has_word)
            string(APPEND line " ${word}")
        else()
            string(APPEND line "${word}")
        endif()
        set(line_has_word TRUE)
    endforeach()
    string(APPEND lines "${line}\n")
    string(REPLACE "${semicolon}" ";" lines "${lines}")
    set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

# The day of the week of a date (0 for Sunday), by Sakamoto's method.
function(day_of_week out_var year month day)
    set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
    math(EXPR index "${month} - 1")
    list(GET offsets ${index} offset)
    if(month LESS 3)
        math(EXPR year "${year} - 1")
    endif()
    math(EXPR weekday
         "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
    set(${out_var} ${weekday} PARENT_SCOPE)
endfunction()

set(day_names Sun Mon Tue Wed Thu Fri Sat)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

# Closes the entry in progress: its pending bullet, then its trailer.
macro(end_entry)
    end_bullet()
    if(entry_open)
        string(APPEND result "\n -- ${MAINTAINER}  ${entry_date}\n")
        set(entry_open FALSE)
    endif()
endmacro()

macro(end_bullet)
    if(NOT bullet STREQUAL "")
        append_wrapped(result "${bullet}" "    - " "      ")
        set(bullet "")
    endif()
endmacro()

file(STRINGS "${CHANGELOG}" changelog_lines ENCODING UTF-8)

# Debian wants each entry dated later than the one before it. Releases of one day are dated an
# hour apart: each gets as many hours as there are older releases of that day below it.
set(heading_pattern "^## ([0-9]+\\.[0-9]+\\.[0-9]+) .* ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
set(release_dates "")
foreach(line IN LISTS changelog_lines)
    if(line MATCHES "${heading_pattern}")
        list(APPEND release_dates "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
    endif()
endforeach()
set(release_index 0)

set(result "")
set(entry_open FALSE)
set(bullet "")
foreach(line IN LISTS changelog_lines)
    if(line MATCHES "${heading_pattern}")
        end_entry()
        set(hours 0)
        list(LENGTH release_dates release_count)
        math(EXPR older "${release_index} + 1")
        foreach(other RANGE ${older} ${release_count})
            if(other LESS release_count)
                list(GET release_dates ${other} other_date)
                if(other_date STREQUAL "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
                    math(EXPR hours "${hours} + 1")
                endif()
            endif()
        endforeach()
        math(EXPR release_index "${release_index} + 1")
        if(hours LESS 10)
            set(hours "0${hours}")
        endif()
        set(version ${CMAKE_MATCH_1})
        set(year ${CMAKE_MATCH_2})
        set(day_of_month ${CMAKE_MATCH_4})
        # Without their leading zeros, so that math() does not read them as octal.
        math(EXPR month "1${CMAKE_MATCH_3} - 100")
        math(EXPR day "1${CMAKE_MATCH_4} - 100")
        day_of_week(weekday ${year} ${month} ${day})
        list(GET day_names ${weekday} day_name)
        math(EXPR month_index "${month} - 1")
        list(GET month_names ${month_index} month_name)
        set(entry_date "${day_name}, ${day_of_month} ${month_name} ${year} ${hours}:00:00 +0000")
        if(NOT result STREQUAL "")
            string(APPEND result "\n")
        endif()
        string(APPEND result "${PACKAGE} (${version}) unstable; urgency=medium\n\n")
        set(entry_open TRUE)
        set(first_section TRUE)
    elseif(NOT entry_open)
        # The title and the preamble above the first release.
    elseif(line MATCHES "^### (.*)$")
        end_bullet()
        string(APPEND result "  * ${CMAKE_MATCH_1}:\n")
    elseif(line MATCHES "^- (.*)$")
        end_bullet()
        set(bullet "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  +(.*)$")
        string(APPEND bullet " ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[ \t]*$")
        end_bullet()
    else()
        end_bullet()
        append_wrapped(result "${line}" "  " "  ")
    endif()
endforeach()
end_entry()

if(result STREQUAL "")
    message(FATAL_ERROR "${CHANGELOG} holds no release heading such as '## 1.0.0 — 2026-12-22'")
endif()
# Written beside the output and renamed into place, so that a failed run leaves no half file.
file(WRITE "${OUTPUT}.tmp" "${result}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
