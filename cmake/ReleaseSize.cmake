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
# No run-time type information: the type names and descriptions of every class with virtual functions,
# every lambda kept in a std::function among them, and the library's cast routines would weigh about
# 10 KB. Exceptions still carry their types; the code asks a control what it is (IsWinControl, IsForm)
# where it would cast.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)
add_link_options(-Wl,--gc-sections)
add_compile_options($<$<AND:$<CONFIG:MinSizeRel>,$<COMPILE_LANGUAGE:CXX>>:-fno-threadsafe-statics>)
# -Oz rather than CMake's -Os: the size build picks the shorter instruction where the two differ (about
# 2 KB of the release program); its scripts are a menu's conditions and clicks, not loops.
add_compile_options($<$<AND:$<CONFIG:MinSizeRel>,$<COMPILE_LANGUAGE:C,CXX>>:-Oz>)
add_link_options($<$<CONFIG:MinSizeRel>:-Oz>)
# Link-time optimisation of the program (setup_link_time_optimise): the objects carry the compiler's
# intermediate form beside their code (fat, so that the test programs link the code as it is, quickly), and
# the program's link optimises the whole. Only there do unused functions go: the linker itself keeps
# every object's unwind tables, and with them every function of a linked object. One partition:
# this GCC fails with an internal error when it splits this program for the link.
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-flto> $<$<COMPILE_LANGUAGE:C,CXX>:-ffat-lto-objects>)
# Every other link takes the objects' code as it is (the later -flto of the program wins).
add_link_options(-fno-lto)
# The size build links its programs stripped: the Setup.exe of the win32 tree is the file a medium ships,
# and debug symbols would triple it.
add_link_options($<$<CONFIG:MinSizeRel>:-s>)

# The most that the stripped 32-bit program may weigh: 400 KiB, the aim, so that growth past it fails
# (docs/release-size.md says what each step saved and what brings bytes back).
set(SETUP_RELEASE_SIZE_LIMIT 409600)

function(setup_link_time_optimise target)
  target_link_options(${target} PRIVATE -flto -flto-partition=one)
endfunction()

# setup_add_size_check(TARGET): a test labelled "nowine" that fails when the stripped program file is
# larger than SETUP_RELEASE_SIZE_LIMIT. It runs on the build machine, without Wine.
function(setup_add_size_check target)
  add_test(NAME ${target}_release_size
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DSTRIP=${CMAKE_STRIP}
      -DLIMIT=${SETUP_RELEASE_SIZE_LIMIT} -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/${target}-stripped.exe
      -P ${PROJECT_SOURCE_DIR}/cmake/CheckProgramSize.cmake)
  set_tests_properties(${target}_release_size PROPERTIES LABELS nowine)
endfunction()
