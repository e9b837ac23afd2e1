# SPDX-License-Identifier: GPL-3.0-or-later
# The resources every Windows executable of the project carries: the manifest and
# the version information (file and product version from project()).
#   quenlo_windows_resources(TARGET "File description")
function(quenlo_windows_resources target description)
    set(QUENLO_PROGRAM ${target})
    set(QUENLO_FILE_DESCRIPTION "${description}")
    set(QUENLO_MANIFEST ${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/ProgramResources.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    # windres does not see that the manifest is part of the resource.
    set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${QUENLO_MANIFEST})
endfunction()
