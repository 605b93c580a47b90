# Size of the Windows programs. The release program is read from optical drives and slow sticks and
# scanned before it runs, so every kilobyte counts; docs/release-size.md records what each setting
# saved.
#
# Every Windows build: each function and datum in a section of its own, so that the linker drops
# what nothing references. The size build (MinSizeRel, the win32 preset) adds -Os, CMake's default
# for it, and leaves out the locks around function-local statics: the program has one thread, and
# the locks link a whole threads library.
if(NOT WIN32)
  return()
endif()

add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections)
add_compile_options($<$<AND:$<CONFIG:MinSizeRel>,$<COMPILE_LANGUAGE:CXX>>:-fno-threadsafe-statics>)
# The size build links its programs stripped: the Setup.exe of the win32 tree is the file a medium ships,
# and debug symbols would triple it.
add_link_options($<$<CONFIG:MinSizeRel>:-s>)

# The most that the stripped 32-bit program may weigh. The aim is 400 KiB (409600); until the steps
# that docs/release-size.md lists as open are done, the limit holds the size reached (535 KiB
# after the -win32 thread model, the exceptions of our own and C++20) with a little room, so that the
# program cannot grow unnoticed. Lower it as steps land.
set(SETUP_RELEASE_SIZE_LIMIT 552960)

# setup_add_size_check(TARGET): a test labelled "size" that fails when the stripped program file is
# larger than SETUP_RELEASE_SIZE_LIMIT. It runs on the build machine, without Wine.
function(setup_add_size_check target)
  add_test(NAME ${target}_release_size
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DSTRIP=${CMAKE_STRIP}
      -DLIMIT=${SETUP_RELEASE_SIZE_LIMIT} -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/${target}-stripped.exe
      -P ${PROJECT_SOURCE_DIR}/cmake/CheckProgramSize.cmake)
  set_tests_properties(${target}_release_size PROPERTIES LABELS size)
endfunction()
