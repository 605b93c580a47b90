// A library placed beside the test program, where a hardened program must not look for libraries.
#include <windows.h>

extern "C" __declspec(dllexport) int PlantedLibraryMarker() { return 42; }
