// Compile errors: a position in the script text and a message. The first error ends the compilation
// (every stage throws CompileError); TPSScript turns it into its one CompilerMessage (engine.h), the
// data that each caller words as it needs.
#pragma once

#include <string>

namespace script {

// A place in the script text, both counted from 1.
struct Pos {
    int line = 1;
    int col = 1;
};

struct CompileError {
    Pos pos;
    std::string message;
    // An error at the end of the text that a comment ran to: where that comment opened; line 0 otherwise.
    Pos opened{0, 0};
};

// Throws CompileError{pos, message}; out of line, so that each of the many places that reject a script
// is a call rather than a whole throw with its string.
[[noreturn]] void ThrowCompileError(Pos pos, const char* message);
// The same with where the construct that ran to pos opened (a comment that runs to the end of the text).
[[noreturn]] void ThrowCompileError(Pos pos, const char* message, Pos opened);
// The same for an error about a name: "<what> '<name>'".
[[noreturn]] void ThrowNameError(Pos pos, const char* what, const std::string& name);

}  // namespace script
