# Imported targets for wxWidgets, taken from wx-config:
#   wx::base  - wxBase only (no GUI), for the library below the windows
#   wx::gui   - core + base, for the windows
#   wx::stc   - the styled text control with core and base, for the source view
#   wx::gl    - the OpenGL canvas with core and base, and OpenGL, for the mesh view
# The include directories are marked SYSTEM so that our -Werror does not apply
# to the library's own headers.

find_program(WX_CONFIG wx-config REQUIRED)

function(pakscope_wx_target name libs)
    execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs}
                    OUTPUT_VARIABLE cxxflags OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${WX_CONFIG} --libs ${libs}
                    OUTPUT_VARIABLE ldflags OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(cxxflags UNIX_COMMAND "${cxxflags}")
    separate_arguments(ldflags UNIX_COMMAND "${ldflags}")
    set(includes "")
    set(defines "")
    set(options "")
    foreach(flag IN LISTS cxxflags)
        if(flag MATCHES "^-I(.*)")
            list(APPEND includes "${CMAKE_MATCH_1}")
        elseif(flag STREQUAL "-DwxUSE_GUI=0")
            # Set on our wxBase library alone (see the top-level CMakeLists.txt):
            # programs that link it may well use the GUI too.
        elseif(flag MATCHES "^-D(.*)")
            list(APPEND defines "${CMAKE_MATCH_1}")
        else()
            list(APPEND options "${flag}")
        endif()
    endforeach()
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${includes}"
        INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${includes}"
        INTERFACE_COMPILE_DEFINITIONS "${defines}"
        INTERFACE_COMPILE_OPTIONS "${options}"
        INTERFACE_LINK_LIBRARIES "${ldflags}")
endfunction()

pakscope_wx_target(wx::base "base")
pakscope_wx_target(wx::gui "core,base")
pakscope_wx_target(wx::stc "stc,core,base")

if(PAKSCOPE_GUI)
    pakscope_wx_target(wx::gl "gl,core,base")
    find_package(OpenGL REQUIRED)
    set_property(TARGET wx::gl APPEND PROPERTY INTERFACE_LINK_LIBRARIES OpenGL::GL)
endif()
