// TPSScript: the public face of the script engine.
//
// A TPSScript holds script lines, compiles them into an immutable program and calls the program's
// top-level routines by name. Host routines are registered by their declaration in script syntax while
// OnCompile runs; the declaration is parsed once into a typed signature, and the bound C++ callable then
// receives typed arguments through a HostCall. Strings cross the boundary as 8-bit text (std::string,
// bytes of the engine's code page) or as UTF-16 (std::u16string); when a script passes one where the
// other is declared, the engine converts it with the code page given to the constructor.
//
// Calls run on the caller's thread. The compiled program is never changed by a call, so a host routine
// may call back into the same script while the outer call is suspended inside it (nested up to 128
// deep). Script calls do not recurse on the C++ stack; script recursion deeper than 100,000 frames is a
// RuntimeError, and so are the other limits (string and array sizes, memory), so no script can crash
// the host.
// Run-time errors of the script are RuntimeError; an exception thrown by a host routine reaches the
// caller of CallProc/CallBoolFunc/Call unchanged. No state is shared between engines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/delegate.h"
#include "core/error.h"
#include "core/text/codepage.h"

namespace script {

class TPSScript;

// The message of the RuntimeError that ends a call which has spent its step budget (SetStepLimit).
inline constexpr char kStepLimitMessage[] = "step limit exceeded";

// The message of the RuntimeError that an allocation past the memory ceiling (SetMemoryLimit) or a
// failed allocation gives; the script's try blocks catch it like any other run-time error.
inline constexpr char kOutOfMemoryMessage[] = "Out of memory";

// The memory ceiling that a new engine starts with: ample for any script of a menu, and well inside
// the address space of a 32-bit program.
inline constexpr std::uint64_t kDefaultMemoryLimit = sizeof(void*) == 4 ? std::uint64_t(256) << 20
                                                                        : std::uint64_t(1) << 30;

// The kinds of run-time error, each with its value and the name a script knows it by ("er" and the
// name: erDivideByZero). ExceptionType returns the value, RaiseException takes it, RuntimeError::Code
// reports it. Scripts compare against these numbers, so a value never changes once given.
#define SCRIPT_ERROR_CODES(X)      \
    X(NoError, 0)                  \
    X(CannotImport, 1)             \
    X(InvalidType, 2)              \
    X(InternalError, 3)            \
    X(InvalidHeader, 4)            \
    X(InvalidOpcode, 5)            \
    X(InvalidOpcodeParameter, 6)   \
    X(NoMainProc, 7)               \
    X(OutOfGlobalVarsRange, 8)     \
    X(OutOfProcRange, 9)           \
    X(OutOfRange, 10)              \
    X(OutOfStackRange, 11)         \
    X(TypeMismatch, 12)            \
    X(UnexpectedEof, 13)           \
    X(VersionError, 14)            \
    X(DivideByZero, 15)            \
    X(MathError, 16)               \
    X(CouldNotCallProc, 17)        \
    X(OutOfRecordRange, 18)        \
    X(OutOfMemory, 19)             \
    X(Exception, 20)               \
    X(NullPointerException, 21)    \
    X(NullVariantError, 22)        \
    X(InterfaceNotSupported, 23)   \
    X(CustomError, 24)

// RaiseException passes on whatever number the script gives, so a code may also hold a value without a name.
enum class ErrorCode : std::int32_t {
#define SCRIPT_ERROR_CODE_ENUM(name, value) name = value,
    SCRIPT_ERROR_CODES(SCRIPT_ERROR_CODE_ENUM)
#undef SCRIPT_ERROR_CODE_ENUM
};

// A run-time error of the script (division by zero, index out of range, RaiseException, recursion too
// deep, ...). what() is "Runtime error (LINE:COL): MESSAGE"; Message() is the bare message.
class RuntimeError : public core::Error {
public:
    RuntimeError(std::string message, int line, int column, ErrorCode code = ErrorCode::Exception);
    const std::string& Message() const { return message_; }
    int Line() const { return line_; }
    int Column() const { return column_; }
    // The error kind as ExceptionType reports it: a value of ErrorCode.
    int Code() const { return code_; }

private:
    std::string message_;
    int line_;
    int column_;
    int code_;
};

// The result of a general call: nothing (procedure), Boolean, an integer type (Integer, Cardinal,
// Int64, Byte, Word), String (8-bit), WideString (UTF-16), or Char (as a one-byte String).
using Value = std::variant<std::monostate, bool, std::int64_t, std::string, std::u16string>;

// What a routine returns, as far as a caller outside the script can tell.
enum class ResultKind { None, Boolean, Integer, String, WideString, Char, Other };

// A top-level routine of the compiled script. Valid until the next Compile or the engine's end.
struct Routine {
    std::string Name;         // as declared in the script
    std::size_t ParamCount = 0;
    ResultKind Result = ResultKind::None;  // None for procedures
    std::uint32_t Index = 0;  // engine-internal
    int Line = 0;             // where its name stands in the script, from 1
    int Column = 0;
};

// The arguments and result of one host-routine call. Indices count from 0 in declaration order. The
// getters convert between String and WideString through the engine's code page when asked for the
// other kind; asking for a kind of another family (an Integer as a String) throws core::LogicError.
class HostCall {
public:
    virtual ~HostCall() = default;
    virtual std::size_t ArgCount() const = 0;
    virtual std::string GetString(std::size_t i) const = 0;
    virtual std::u16string GetWideString(std::size_t i) const = 0;
    virtual std::int32_t GetInteger(std::size_t i) const = 0;
    virtual std::int64_t GetInt64(std::size_t i) const = 0;
    virtual bool GetBoolean(std::size_t i) const = 0;
    // var parameters of the declaration: write back to the caller's variable.
    virtual void SetString(std::size_t i, std::string_view value) = 0;
    virtual void SetWideString(std::size_t i, std::u16string_view value) = 0;
    virtual void SetInteger(std::size_t i, std::int64_t value) = 0;
    virtual void SetBoolean(std::size_t i, bool value) = 0;
    // The function result (ignored for procedures); converted to the declared result type.
    virtual void SetResultString(std::string_view value) = 0;
    virtual void SetResultWideString(std::u16string_view value) = 0;
    virtual void SetResultInteger(std::int64_t value) = 0;
    virtual void SetResultBoolean(bool value) = 0;
    // The engine that makes the call, so that a host routine can call back into the script.
    virtual TPSScript& Script() const = 0;
};

using HostFunction = core::Delegate<void(HostCall&)>;

class Program;  // the compiled form, engine-internal

// One message of a compilation: its kind, where it points in the script (LINE and COL from 1, counted
// in Script), and what it says. A compilation ends at its first error and gives no warnings or hints,
// so Error is the only kind; it stays a field so that the message reads as the engine shows it.
enum class MessageKind { Error };
struct CompilerMessage {
    MessageKind kind = MessageKind::Error;
    int line = 0;
    int column = 0;
    std::string text;
    // An error at the end of the script that a comment ran to ("Comment error"): where that comment
    // opened, which is what its author has to close; 0 for every other error.
    int openedLine = 0;
    int openedColumn = 0;
};

// "Error".
const char* MessageKindName(MessageKind kind);
// The message as the program shows it: "[Error] (LINE:COL): TEXT".
std::string FormatCompilerMessage(const CompilerMessage& message);

// A text read into tokens exactly as the compiler reads it, for tools that look at a snippet beyond
// compiling it (which calls name files, whether a word is used outside comments and strings). Reading
// goes on past what the compiler would refuse (a stray character, a malformed number: a Symbol of what
// was read), and ends where a comment or string opens that the text does not close.
struct ScannedToken {
    enum class Kind : std::uint8_t { Word, Number, String, Symbol };
    Kind kind = Kind::Symbol;
    std::string text;          // Word, Number, Symbol: as written; String: the value, quotes resolved
    int line = 1;              // where it starts, both from 1
    int column = 1;
    std::vector<int> columns;  // String: the column of each byte of the value (a doubled quote or a #code:
                               // where it starts); a string may run over several pieces ('a'#13'b')
};
struct ScannedText {
    std::vector<ScannedToken> tokens;
    int unclosedLine = 0;  // where a comment or string opens that runs to the end; 0: none
    int unclosedColumn = 0;
};
ScannedText ScanText(std::string_view text);

class TPSScript {
public:
    // The code page converts between String and WideString; it must outlive the engine.
    explicit TPSScript(const text::CodePage& codePage);
    ~TPSScript();
    TPSScript(const TPSScript&) = delete;
    TPSScript& operator=(const TPSScript&) = delete;

    // The script text, one line per item; Compile joins them with CR LF after every line.
    std::vector<std::string> Script;

    // Raised by Compile after the standard unit is set up and before the first declaration is read.
    // AddFunction works only while it runs.
    core::Delegate<void(TPSScript&)> OnCompile;

    // Discards the previous program and the global variables, then compiles Script; the first error
    // ends the compilation with one message. After a failure nothing is found. Throws core::LogicError
    // when called while a routine of this engine runs; what OnCompile throws passes through.
    bool Compile();
    bool Compiled() const;

    // The messages of the last compilation, in order.
    const std::vector<CompilerMessage>& CompilerMessages() const;
    std::size_t CompilerMessageCount() const;
    // FormatCompilerMessage of message i.
    std::string CompilerMessageText(std::size_t i) const;

    // Registers a host routine by its declaration, e.g.
    // "procedure ShellExec(const ACommandLine, AParameters: WideString; AWaitMode: Integer);".
    // Returns false when called outside OnCompile; when the declaration does not parse it records a
    // compiler message, returns false, and the compilation fails. A script routine of the same name
    // replaces the host routine for the code after it.
    bool AddFunction(std::string_view declaration, HostFunction fn);

    // The top-level script routine whose upper-cased name equals the upper-cased Name (ASCII letters
    // only); nullptr when there is none or nothing is compiled.
    const Routine* FindRoutine(std::string_view name) const;
    // Every top-level script routine in the order of declaration; empty when nothing is compiled. For
    // tools that tell where a routine was declared.
    const std::vector<Routine>& Routines() const;

    // Calls a parameterless routine. CallBoolFunc requires a Boolean function; Call returns whatever
    // the routine returns (monostate for a procedure). Throws RuntimeError, or what a host routine threw.
    void CallProc(const Routine& routine);
    bool CallBoolFunc(const Routine& routine);
    Value Call(const Routine& routine);

    // A work budget for one outermost call (CallProc, CallBoolFunc or Call, with every call back into
    // the script from its host routines): each loop iteration and routine call costs a step, and so do
    // every 64 characters or elements that string and array work handles (concatenation, comparison,
    // Variant text, the string built-ins such as Copy, UpperCase, StringOfChar and Pos, SetLength and
    // SetArrayLength), so a loop that grows a string is bounded by the budget as well. When more than
    // `steps` have been spent the call ends with the RuntimeError kStepLimitMessage, which no try
    // block of the script can catch, so an endless loop or recursion always ends. 0, the default, is no
    // limit and costs nothing extra. For tools that run untrusted scripts (psrun, fuzzing) and for the
    // setup script's conditions (setup_script.h); takes effect at the next call.
    void SetStepLimit(std::uint64_t steps);
    std::uint64_t StepLimit() const;

    // A ceiling for the memory that the script's values hold together: strings (a byte per character,
    // two for WideString), arrays and records (16 bytes per element or field), Variants and sets, each
    // with a small header; a string or dynamic array that several variables share counts once, and a
    // value stops counting when the last variable lets it go. Each allocation is charged before it is
    // made, and one that would pass the ceiling ends with the RuntimeError kOutOfMemoryMessage, which the
    // script's try blocks catch like other run-time errors; so does an allocation that the system
    // refuses. The process may need up to about twice the ceiling, for the reserve that growing strings
    // and arrays keep. 0 is no ceiling; the default is kDefaultMemoryLimit; takes effect at once.
    void SetMemoryLimit(std::uint64_t bytes);
    std::uint64_t MemoryLimit() const;
    // What the script's values hold now: the global variables, and during a call its values too.
    std::uint64_t MemoryUsed() const;

    const text::CodePage& CodePage() const { return codePage_; }

private:
    const text::CodePage& codePage_;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace script
