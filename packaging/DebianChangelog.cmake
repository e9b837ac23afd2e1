# SPDX-License-Identifier: GPL-3.0-or-later
# debian_changelog(OUTPUT): the changelog entry of PROJECT_VERSION in CHANGELOG.md,
# written in the Debian changelog form that a native package carries as
# /usr/share/doc/<package>/changelog.gz. Sets QUENLO_RELEASE_DATE (YYYY-MM-DD), so a
# version without its entry does not configure.
function(debian_changelog output)
    set(changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
    file(STRINGS ${changelog} lines)
    string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
    set(in_release OFF)
    set(date "")
    set(entries "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^## \\[${version_pattern}\\] - ([0-9]+-[0-9]+-[0-9]+)$")
            set(date ${CMAKE_MATCH_1})
            set(in_release ON)
        elseif(line MATCHES "^## ")
            set(in_release OFF)
        elseif(in_release AND line MATCHES "^- (.*)$")
            string(APPEND entries "  * ${CMAKE_MATCH_1}\n")
        elseif(in_release AND line MATCHES "^  +(.*)$")
            string(APPEND entries "    ${CMAKE_MATCH_1}\n")
        endif()
    endforeach()
    if(date STREQUAL "" OR entries STREQUAL "")
        message(FATAL_ERROR
            "CHANGELOG.md has no \"## [${PROJECT_VERSION}] - YYYY-MM-DD\" entry with items")
    endif()
    # date -R gives the RFC 5322 form, English names whatever the locale.
    execute_process(COMMAND date -u -R -d "${date} 12:00:00"
        OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    file(WRITE ${output} "${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
        "${entries}\n -- ${QUENLO_MAINTAINER}  ${stamp}\n")
    set(QUENLO_RELEASE_DATE ${date} PARENT_SCOPE)
endfunction()
