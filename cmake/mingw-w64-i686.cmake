# 32-bit Windows release build. Its tests run under the 32-bit wine (wine32:i386) where the kernel
# runs 32-bit code; scripts/run-wine-tests.sh checks that first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TOOLCHAIN_PREFIX i686-w64-mingw32)
# The -win32 thread model: the program and its tests use no threads, and the -posix runtime links a
# threads library (winpthread) that the unwinder and the exception allocator lock through.
set(TOOLCHAIN_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
