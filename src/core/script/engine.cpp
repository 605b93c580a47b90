/*
 * Takes a script from text to results. Compile lets one Parser feed a Checker and an Emitter that
 * fill a Program, then gives the globals their default values; Call runs a function of that
 * Program on a Machine, which the first call creates and later calls reuse. All of this hangs off
 * one State, which Compile clears before it builds and again when it returns false. Host routines
 * go through the same parser, but only while OnCompile runs. Errors of compilation end as stored
 * messages, errors of a run as exceptions.
 */
#include "core/script/engine.h"

#include "core/script/checker.h"
#include "core/script/emitter.h"
#include "core/script/interpreter.h"
#include "core/script/parser.h"
#include "core/script/program.h"

namespace script {

namespace {

// "Runtime error (line:column): message", appended into one string.
std::string RuntimeErrorText(int line, int column, const std::string& message) {
    std::string text = "Runtime error (";
    text += std::to_string(line);
    text += ':';
    text += std::to_string(column);
    text += "): ";
    text += message;
    return text;
}

}  // namespace

// The base is initialised before the members, so the full text is built before message is moved
// from.
RuntimeError::RuntimeError(std::string message, int line, int column, ErrorCode code)
    : core::Error(RuntimeErrorText(line, column, message)),
      message_(std::move(message)), line_(line), column_(column), code_(static_cast<int>(code)) {}

void ThrowRuntimeError(const char* message, int line, int column, ErrorCode code) {
    // The explicit std::string selects the other overload; passing the pointer on would call this
    // one again without end.
    ThrowRuntimeError(std::string(message), line, column, code);
}

void ThrowRuntimeError(const std::string& message, int line, int column, ErrorCode code) {
    throw RuntimeError(message, line, column, code);
}

Program::~Program() {
    for (Obj* o : constants) Release(o);
}

struct TPSScript::State {
    std::unique_ptr<Program> program;  // the program being built during Compile, then the compiled one
    bool compiled = false;
    std::vector<Slot> globals;
    std::unique_ptr<Machine> machine;
    std::vector<CompilerMessage> messages;
    Checker* compiling = nullptr;  // set while OnCompile runs
    // Set by AddFunction, so that Compile fails even when the OnCompile handler ignores the false
    // it got.
    bool hostError = false;
    std::uint64_t stepLimit = 0;
    MemoryAccount memory;

    State() { memory.SetLimit(kDefaultMemoryLimit); }
    // Leaves messages, hostError and stepLimit alone, so a failing Compile can record its message
    // first and reset afterwards. The machine goes first because it was built on the program and
    // the globals.
    void Reset() {
        MemoryScope none(nullptr);  // everything goes, and the program's constants were never charged
        machine.reset();
        for (Slot& g : globals) Release(g.o);
        globals.clear();
        program.reset();
        compiled = false;
        // The releases above ran without an account, so what the globals were charged is dropped
        // here in one go.
        memory.Clear();
    }
    ~State() { Reset(); }
};

TPSScript::TPSScript(const text::CodePage& codePage) : codePage_(codePage), state_(std::make_unique<State>()) {}

TPSScript::~TPSScript() = default;

namespace {

CompilerMessage ErrorMessage(const CompileError& e, std::string text) {
    return CompilerMessage{MessageKind::Error, e.pos.line, e.pos.col, std::move(text), e.opened.line, e.opened.col};
}

}  // namespace

const char* MessageKindName(MessageKind) { return "Error"; }

std::string FormatCompilerMessage(const CompilerMessage& message) {
    std::string text = "[";
    text += MessageKindName(message.kind);
    text += "] (";
    text += std::to_string(message.line);
    text += ':';
    text += std::to_string(message.column);
    text += "): ";
    text += message.text;
    return text;
}

bool TPSScript::Compile() {
    State& st = *state_;
    // Checked before Reset, which would destroy the machine, program and globals that the running
    // routine still uses.
    if (st.machine && st.machine->Running()) throw core::LogicError("Compile called while a script routine runs");
    st.Reset();
    st.messages.clear();
    st.hostError = false;
    st.program = std::make_unique<Program>();
    Checker checker(*st.program);
    Emitter emitter(*st.program, codePage_);
    try {
        if (OnCompile) {
            // Points at a local of this function, so both ways out of OnCompile must clear it;
            // AddFunction would otherwise reach a dead Checker on a later call.
            st.compiling = &checker;
            try {
                OnCompile(*this);
            } catch (...) {
                st.compiling = nullptr;
                st.Reset();
                throw;
            }
            st.compiling = nullptr;
        }
        if (st.hostError) {
            st.Reset();
            return false;
        }
        std::string text;
        std::size_t size = 0;
        // Two more bytes per line for CR LF: "begin" and "end." need 7 + 6 = 13, reserved at once.
        for (const std::string& line : Script) size += line.size() + 2;
        text.reserve(size);
        for (const std::string& line : Script) {
            text += line;
            text += "\r\n";
        }
        Parser parser(text, checker, &emitter);
        parser.ParseProgram();
        // Asked only after the whole text is read, since the body of a forward may stand anywhere
        // below it.
        if (const Function* f = checker.UndefinedForward()) {
            throw CompileError{f->pos, "Unsatisfied forward " + f->sig.name};
        }
        // Opened only now, so that the globals are charged to the script but the program's
        // constants are not, which Reset relies on.
        MemoryScope scope(&st.memory);
        st.globals.reserve(st.program->globals.size());
        for (const Type* t : st.program->globals) st.globals.push_back(MakeDefault(t));
    } catch (const CompileError& e) {
        st.messages.push_back(ErrorMessage(e, e.message));
        st.Reset();
        return false;
    } catch (const std::bad_alloc&) {
        // A failed allocation has no place in the script, so the message points at 1:1.
        st.messages.push_back(ErrorMessage(CompileError{Pos{1, 1}, kOutOfMemoryMessage}, kOutOfMemoryMessage));
        st.Reset();
        return false;
    }
    // Set last: FindRoutine, Routines and Call go by this flag and so never see a half-built
    // program.
    st.compiled = true;
    return true;
}

bool TPSScript::Compiled() const { return state_->compiled; }

std::size_t TPSScript::CompilerMessageCount() const { return state_->messages.size(); }

const std::vector<CompilerMessage>& TPSScript::CompilerMessages() const { return state_->messages; }

std::string TPSScript::CompilerMessageText(std::size_t i) const {
    return FormatCompilerMessage(state_->messages.at(i));
}

bool TPSScript::AddFunction(std::string_view declaration, HostFunction fn) {
    State& st = *state_;
    if (!st.compiling) return false;
    try {
        // No emitter is passed, as a host declaration has no body to turn into code. Error
        // positions count within the declaration, not within Script, which is why the message
        // below quotes it.
        Parser parser(declaration, *st.compiling, nullptr);
        Signature sig = parser.ParseHostDeclaration();
        st.compiling->DeclareHost(std::move(sig), std::move(fn));
        return true;
    } catch (const CompileError& e) {
        std::string text = "host declaration '";
        text += declaration;
        text += "': ";
        text += e.message;
        st.messages.push_back(ErrorMessage(e, std::move(text)));
        st.hostError = true;
        return false;
    }
}

const Routine* TPSScript::FindRoutine(std::string_view name) const {
    const State& st = *state_;
    if (!st.compiled) return nullptr;
    const std::uint32_t* index = st.program->routineIndex.Find(AsciiUpper(name));
    return index ? &st.program->routines[*index] : nullptr;
}

const std::vector<Routine>& TPSScript::Routines() const {
    // Gives the returned reference something lasting to refer to when there is no program.
    static const std::vector<Routine> kNone;
    const State& st = *state_;
    return st.compiled ? st.program->routines : kNone;
}

Value TPSScript::Call(const Routine& routine) {
    State& st = *state_;
    if (!st.compiled || routine.Index >= st.program->functions.size()) {
        ThrowRuntimeError("Routine not found", 0, 0, ErrorCode::OutOfProcRange);
    }
    // Index counts in functions, whereas the lookup in FindRoutine yields a position in routines;
    // the two must not be mixed.
    const Function& f = st.program->functions[routine.Index];
    if (!f.sig.params.empty()) {
        ThrowRuntimeError("Invalid number of parameters", f.pos.line, f.pos.col, ErrorCode::CouldNotCallProc);
    }
    MemoryScope scope(&st.memory);
    Slot r;
    try {
        // Kept for later calls, and a host routine that calls back into the script comes through
        // here to the same machine.
        if (!st.machine) st.machine = std::make_unique<Machine>(*st.program, st.globals, codePage_, *this);
        st.machine->SetStepLimit(st.stepLimit);
        r = st.machine->Call(f);
    } catch (const std::bad_alloc&) {
        ThrowRuntimeError(kOutOfMemoryMessage, f.pos.line, f.pos.col, ErrorCode::OutOfMemory);
    }
    Value v;
    // A result type not handled below leaves v as monostate, just as a procedure does.
    if (f.sig.result) {
        switch (f.sig.result->kind) {
            case TypeKind::Boolean: v = r.i != 0; break;
            case TypeKind::String: v = StrOf(r); break;
            case TypeKind::WideString: v = WStrOf(r); break;
            // The character code becomes a one-byte string: 65 gives "A".
            case TypeKind::Char: v = std::string(1, static_cast<char>(r.i)); break;
            default:
                if (f.sig.result->IsInteger()) v = r.i;
                break;
        }
    }
    // v owns its copy of the text by now, so the reference that came with the result can go.
    Release(r.o);
    return v;
}

void TPSScript::SetMemoryLimit(std::uint64_t bytes) { state_->memory.SetLimit(bytes); }
std::uint64_t TPSScript::MemoryLimit() const { return state_->memory.Limit(); }
std::uint64_t TPSScript::MemoryUsed() const { return state_->memory.Used(); }

// Only stored here and handed to the machine by the next Call, unlike the memory limit, which goes
// straight to the account.
void TPSScript::SetStepLimit(std::uint64_t steps) { state_->stepLimit = steps; }
std::uint64_t TPSScript::StepLimit() const { return state_->stepLimit; }

void TPSScript::CallProc(const Routine& routine) { Call(routine); }

bool TPSScript::CallBoolFunc(const Routine& routine) {
    // The result is checked after the run, so a routine of the wrong type has already had its
    // effects when the mismatch is thrown.
    Value v = Call(routine);
    if (auto* b = std::get_if<bool>(&v)) return *b;
    ThrowRuntimeError("Type mismatch: " + routine.Name + " is not a Boolean function", 0, 0, ErrorCode::TypeMismatch);
}

}  // namespace script
