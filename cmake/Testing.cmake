# GoogleTest: the host's package natively, Debian's shipped sources for the cross builds.
if(NOT SETUP_BUILD_TESTS)
  return()
endif()
enable_testing()

if(CMAKE_CROSSCOMPILING)
  set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
  if(NOT EXISTS ${GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${GTEST_SOURCE_DIR}; run scripts/install-deps.sh")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # The -win32 thread model's C++ library has no std::mutex, from which GoogleTest builds its
  # Notification; ours comes ahead of every source that sees GoogleTest.
  if(TOOLCHAIN_THREADS STREQUAL "win32")
    set(notification ${PROJECT_SOURCE_DIR}/tests/googletest/win32_notification)
    target_sources(gtest PRIVATE ${notification}.cpp)
    target_compile_options(gtest PUBLIC $<$<COMPILE_LANGUAGE:CXX>:-include${notification}.h>)
  endif()
  # The sources define the GTest:: aliases themselves.
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# setup_add_test(NAME SOURCES... LIBS ...): one GoogleTest program.
# Natively every case is its own CTest test; under Wine the whole program is one CTest test,
# since a Wine process start costs far more than most cases.
function(setup_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # Each program leaves its case counts where scripts/run-wine-tests.sh sums them up; Wine shows
    # the Linux file system as drive Z:.
    string(REPLACE "/" "\\" report "Z:${CMAKE_BINARY_DIR}/test-results/${name}.xml")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "GTEST_OUTPUT=xml:${report}")
  else()
    gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# setup_add_script_test(NAME SCRIPT ARGS...): a shell script as one CTest test. Exit code 77 marks it
# skipped, for a script whose tool is missing (it says which and how to install it).
function(setup_add_script_test name script)
  add_test(NAME ${name} COMMAND sh ${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()
