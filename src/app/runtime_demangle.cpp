// The standard library's last words when an exception escapes name the exception's type, and to spell
// that name readably the library links its demangler and, through it, the C library's formatted
// printing: about 80 KB of the release program. This program has no console to print them to, so the
// runtime's demangling hook is answered with "not a mangled name", and the name stays as it is.
#include <cstddef>

extern "C" char* __cxa_demangle(const char*, char*, std::size_t*, int* status) {
    if (status) *status = -2;
    return nullptr;
}
