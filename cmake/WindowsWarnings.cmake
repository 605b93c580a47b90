# Warnings for faults that only the 32-bit Windows build shows: callbacks cast to a function type of
# another calling convention or signature (stdcall and cdecl differ only on x86), and pointers squeezed
# into integers of another width or integers widened into pointers (LONG vs LONG_PTR, DWORD vs
# DWORD_PTR). Both Windows builds use them, so a fault shows in the 64-bit build's test runs too.
if(NOT WIN32)
  return()
endif()
add_compile_options(-Wcast-function-type -Wint-to-pointer-cast $<$<COMPILE_LANGUAGE:C>:-Wpointer-to-int-cast>)
