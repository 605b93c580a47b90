// Interpreter: runs the bytecode of a Program.
//
// Script calls never recurse on the C++ stack: each call pushes a Frame on an explicit frame stack, and
// the locals and operand stacks of the frames live in blocks of Slots that never move (so references
// into them stay valid); a frame that does not fit in its caller's block starts the next block, taking
// its arguments along. Only a host routine that calls back into the script nests a second run of the
// loop on the C++ stack; it continues on the same frame stack above the suspended caller, and such
// nesting is bounded too. More than kMaxFrames script frames, kStackSlots slots or kMaxNestedRuns
// nested runs is a run-time error, never a crash.
//
// Errors: instructions and built-ins throw ScriptFault (no position); the loop turns it into a
// RuntimeError carrying the position of the failing instruction, and looks for a try block of the script.
// std::bad_alloc, from a full memory account or a failed allocation, becomes the run-time error "Out of
// memory" the same way.
// Any other C++ exception (from a host routine) is handled the same way, and when no try block of this
// run catches it, the very same exception object is rethrown to the caller.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/script/builtins.h"
#include "core/script/engine.h"
#include "core/script/program.h"
#include "core/text/codepage.h"

namespace script {

// A run-time error raised inside the interpreter, before it has a position.
struct ScriptFault {
    ErrorCode code;
    std::string message;
};

[[noreturn]] inline void Fault(ErrorCode code, std::string message) { throw ScriptFault{code, std::move(message)}; }
// The same for a fixed message, out of line: the string is made there rather than at each of the many
// places that fail.
[[noreturn]] void Fault(ErrorCode code, const char* message);
// An index outside an array's elements, out of line for the same reason: the message names the index
// (counted from 0) and the length.
[[noreturn]] void IndexFault(bool staticArray, std::int64_t index, std::int64_t length);

// Throws a RuntimeError, out of line: the message and the exception are made there rather than at
// each place that fails.
[[noreturn]] void ThrowRuntimeError(const char* message, int line, int column, ErrorCode code);
[[noreturn]] void ThrowRuntimeError(const std::string& message, int line, int column, ErrorCode code);

// The slot that a reference refers to (checking an element index against its container's size).
Slot* DerefSlot(const Slot& ref);

class Machine {
public:
    static constexpr std::size_t kMaxFrames = 100000;
    // Slots of all frames together; they come in blocks, so a machine that runs small routines stays small.
    static constexpr std::size_t kStackSlots = 1u << 22;
    static constexpr std::size_t kBlockSlots = 1u << 13;
    // Calls into the script from inside a host routine, nested; each costs C++ stack.
    static constexpr int kMaxNestedRuns = 128;

    Machine(const Program& program, std::vector<Slot>& globals, const text::CodePage& codePage, TPSScript& owner);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Calls a parameterless routine and returns its result slot (owned by the caller).
    Slot Call(const Function& f);
    bool Running() const { return !frames_.empty(); }
    // The budget of counted steps of each outermost Call; 0 is no limit. Loop iterations and calls cost
    // a step each, and under a limit the characters and elements that string and array work produces
    // cost one step per kCharsPerStep, so a loop that grows a string cannot run long on few steps.
    void SetStepLimit(std::uint64_t steps) { stepLimit_ = steps; }
    static constexpr int kCharsPerStepShift = 6;
    static constexpr std::size_t kCharsPerStep = std::size_t(1) << kCharsPerStepShift;

    // An exception that an except block of the script is handling.
    struct Handled {
        std::exception_ptr error;
        ErrorCode code;
        std::string param;
    };
    // What the built-ins read of the machine: the code page of String, and the exception that the
    // innermost running except block handles (nullptr outside one).
    const text::CodePage& CodePage() const { return codePage_; }
    const Handled* HandledException() const { return handled_.empty() ? nullptr : &handled_.back(); }

private:
    struct Frame {
        const Function* fn;
        const std::int32_t* ip;
        Slot* base;
        Slot* sp;
        Slot* top;
        Slot* blockEnd;          // the end of that block, where a callee's frame must end too
        std::uint32_t block;     // the slot block that holds the frame
        std::uint32_t handlers;  // sizes of the handler stacks at entry
        std::uint32_t handled;
        std::uint32_t pending;
    };
    struct Handler {
        std::uint32_t frame;
        std::uint32_t target;
        Slot* sp;
        bool isFinally;
        std::uint32_t handled;
        std::uint32_t pending;
    };
    struct Block {
        Slot* begin;
        Slot* end;
    };

    // Pushes a frame at `base` in block `block`, or at the start of the next block when it does not fit
    // (the arguments move along).
    void EnterFrame(const Function& f, Slot* base, std::uint32_t block, std::uint32_t argCount);
    void PopFrame();
    Slot Run(std::size_t entry);
    Slot Execute(std::size_t entry);
    bool Unwind(std::size_t entry, std::exception_ptr error);
    // Runs the body of a built-in (builtins.h) on its arguments.
    Slot Builtin(std::int32_t id, Slot* args);
    // Charges `n` characters or elements of work against the budget (under a limit only).
    void ChargeWork(std::size_t n);
    // Charges the work of a built-in that has just run (under a limit only); the work of resizing is
    // charged before, since it is the allocation that the budget must prevent.
    void ChargeBuiltin(Bi b, Slot* args, Slot& result);
    void ChargeBuiltinBefore(Bi b, Slot* args);
    void CallHost(const HostRoutine& host, Slot* args);

    const Program& program_;
    std::vector<Slot>& globals_;
    const text::CodePage& codePage_;
    TPSScript& owner_;
    int runs_ = 0;
    std::uint64_t stepLimit_ = 0;
    // Counted down at every loop iteration and call; below zero the outermost call ends.
    std::int64_t stepsLeft_ = INT64_MAX;
    // Whether the current outermost Call has a limit, so that string work is charged at all.
    bool charging_ = false;
    std::vector<Block> blocks_;
    std::size_t allocatedSlots_ = 0;
    // A vector of frames whose push and pop stay inline in the interpreter loop.
    class FrameStack {
    public:
        bool empty() const { return size_ == 0; }
        std::size_t size() const { return size_; }
        std::size_t capacity() const { return capacity_; }
        Frame& back() { return data_[size_ - 1]; }
        const Frame& back() const { return data_[size_ - 1]; }
        void pop_back() { --size_; }
        // A new frame on top, its fields to be filled in; requires size() < capacity().
        Frame& grow() { return data_[size_++]; }
        // Never more than kMaxFrames, so that a frame that fits the capacity is within the limit.
        void push_back(const Frame& f) {
            if (size_ == capacity_) reserve(capacity_ ? std::min(capacity_ * 2, kMaxFrames) : 64);
            data_[size_++] = f;
        }
        void reserve(std::size_t n) {
            if (n <= capacity_) return;
            std::unique_ptr<Frame[]> d(new Frame[n]);
            for (std::size_t i = 0; i < size_; ++i) d[i] = data_[i];
            data_ = std::move(d);
            capacity_ = n;
        }

    private:
        std::unique_ptr<Frame[]> data_;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
    };

    FrameStack frames_;
    std::vector<Handler> handlers_;
    std::vector<Handled> handled_;
    std::vector<std::exception_ptr> pending_;
};

}  // namespace script
