# Layers as build targets: a library whose sources include a header of a layer above it, or a Windows
# header where none may be, fails the build. The check runs before the library compiles and again
# whenever one of its sources changes.
function(setup_check_layer target)
  cmake_parse_arguments(ARG "" "DIR;FORBIDDEN" "" ${ARGN})
  set(dir ${ARG_DIR})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.cpp)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layer-checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${target} -DSOURCE_DIR=${dir} "-DFORBIDDEN=${ARG_FORBIDDEN}"
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking the layer rule of ${target}" VERBATIM)
  add_custom_target(${target}_layer_check DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layer_check)
endfunction()

# What each layer may not include. The core is portable: no Windows header and nothing of the layers
# above. Platform code never uses the control layer or the program; the control layer never uses
# the program.
set(SETUP_WINDOWS_HEADERS "windows|winbase|winuser|wingdi|winreg|winnt|windef")
string(APPEND SETUP_WINDOWS_HEADERS "|shellapi|shlobj|shlwapi|commctrl|objbase|ole2|tchar")
set(SETUP_CORE_FORBIDDEN "[<\"](${SETUP_WINDOWS_HEADERS})\\.h[>\"]|[<\"](win|app)/")
set(SETUP_PLATFORM_FORBIDDEN "[<\"](win/gui|app)/")
set(SETUP_GUI_FORBIDDEN "[<\"]app/")

# The core links no library of the system: checked once the whole tree is configured, so that a later
# target_link_libraries anywhere cannot slip one in.
function(setup_check_core_links)
  get_target_property(links setup_core LINK_LIBRARIES)
  get_target_property(interface setup_core INTERFACE_LINK_LIBRARIES)
  foreach(lib ${links} ${interface})
    if(lib MATCHES "^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|uuid|winmm|ws2_32|version)$"
       OR lib MATCHES "^setup_(platform|gui|app)$")
      message(FATAL_ERROR "setup_core links the Windows library ${lib}; the core is portable.")
    endif()
  endforeach()
endfunction()
