# Fails when a file of a layer includes a header of a higher layer or of a
# sibling one. The folders are the layers, lowest first:
#   base < package < controls, export < views < app, dump
# where controls, which show lists and trees of anything, use the base
# alone, and export, which writes a package's content as files, the base and
# the package.
#
#   cmake -DROOT=<source dir> -P cmake/CheckLayers.cmake
cmake_minimum_required(VERSION 3.18)
set(layers base package controls export views app dump)
set(rank_base 0)
set(rank_package 1)
set(rank_controls 2)
set(rank_export 2)
set(rank_views 3)
set(rank_app 4)
set(rank_dump 4)
set(allowed_controls base controls)

set(faults "")
foreach(layer IN LISTS layers)
    file(GLOB files "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^#include \"[^\"]+\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^#include \"(\\.\\./)?([^\"]+)\".*" "\\2" included "${line}")
            if(NOT included MATCHES "^([A-Za-z_]+)/")
                continue()
            endif()
            set(target "${CMAKE_MATCH_1}")
            if(NOT DEFINED rank_${target})
                continue()
            endif()
            set(fault FALSE)
            if(DEFINED allowed_${layer})
                if(NOT target IN_LIST allowed_${layer})
                    set(fault TRUE)
                endif()
            elseif(NOT target STREQUAL layer AND NOT rank_${target} LESS rank_${layer})
                set(fault TRUE)
            endif()
            if(fault)
                file(RELATIVE_PATH shown "${ROOT}" "${file}")
                string(APPEND faults "  ${shown} includes ${included}\n")
            endif()
        endforeach()
    endforeach()
endforeach()

if(faults)
    message(FATAL_ERROR "Includes that reach up or sideways across the layers "
                        "(docs/architecture.md):\n${faults}")
endif()
