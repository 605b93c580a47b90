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

# The engine's own headers: every header of src/core/script but engine.h. Any folder may be the one that
# names them ("core/script/lexer.h", "../script/lexer.h"), so only the last two parts are matched.
file(GLOB SETUP_ENGINE_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/core/script/*.h)
list(REMOVE_ITEM SETUP_ENGINE_HEADERS ${PROJECT_SOURCE_DIR}/src/core/script/engine.h)
set(SETUP_ENGINE_INTERNAL "")
foreach(header ${SETUP_ENGINE_HEADERS})
  get_filename_component(name ${header} NAME_WE)
  list(APPEND SETUP_ENGINE_INTERNAL ${name})
endforeach()
list(JOIN SETUP_ENGINE_INTERNAL "|" SETUP_ENGINE_INTERNAL)
set(SETUP_ENGINE_FORBIDDEN "[<\"]([^<>\"]*/)?script/(${SETUP_ENGINE_INTERNAL})\\.h[>\"]")
# Everything outside the engine that may include a header of it; the layer-rule fixtures break rules on
# purpose and the vendored test framework is not ours.
set(SETUP_ENGINE_OUTSIDE src tools tests fuzz benchmarks)
set(SETUP_ENGINE_EXEMPT src/core/script tests/core/layer_rule tests/googletest)
# The same as the check takes them: absolute folders joined by '|'.
set(SETUP_ENGINE_SEAL_DIRS "")
foreach(dir ${SETUP_ENGINE_OUTSIDE})
  if(EXISTS ${PROJECT_SOURCE_DIR}/${dir})
    list(APPEND SETUP_ENGINE_SEAL_DIRS ${PROJECT_SOURCE_DIR}/${dir})
  endif()
endforeach()
set(SETUP_ENGINE_SEAL_EXEMPT "")
foreach(dir ${SETUP_ENGINE_EXEMPT})
  list(APPEND SETUP_ENGINE_SEAL_EXEMPT ${PROJECT_SOURCE_DIR}/${dir})
endforeach()
list(JOIN SETUP_ENGINE_SEAL_DIRS "|" SETUP_ENGINE_SEAL_DIRS)
list(JOIN SETUP_ENGINE_SEAL_EXEMPT "|" SETUP_ENGINE_SEAL_EXEMPT)

# The engine is sealed: a source anywhere outside src/core/script that includes one of the engine's
# own headers fails the build of the engine, and with it everything that uses it.
function(setup_check_engine_seal target)
  set(sources "")
  foreach(dir ${SETUP_ENGINE_OUTSIDE})
    if(EXISTS ${PROJECT_SOURCE_DIR}/${dir})
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.h ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
      list(APPEND sources ${found})
    endif()
  endforeach()
  list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/(src/core/script|tests/googletest)/")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.seal-checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=engine-outside "-DSOURCE_DIR=${SETUP_ENGINE_SEAL_DIRS}"
            "-DEXCLUDE=${SETUP_ENGINE_SEAL_EXEMPT}"
            "-DFORBIDDEN=${SETUP_ENGINE_FORBIDDEN}" -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking that nothing outside the engine includes its own headers" VERBATIM)
  add_custom_target(${target}_seal_check DEPENDS ${stamp})
  add_dependencies(${target} ${target}_seal_check)
endfunction()

# The core links no library of the system: checked once the whole tree is configured, so that a later
# target_link_libraries anywhere cannot slip one in.
function(setup_check_core_links)
  foreach(target setup_core setup_script setup_core_base)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib ${links} ${interface})
      if(lib MATCHES "^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|uuid|winmm|ws2_32|version)$"
         OR lib MATCHES "^setup_(platform|gui|app)$")
        message(FATAL_ERROR "${target} links the Windows library ${lib}; the core is portable.")
      endif()
    endforeach()
  endforeach()
endfunction()
