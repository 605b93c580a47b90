// The interpreter's calls and frames: entering and leaving frames in their slot blocks, the outermost
// call with its step budget, and unwinding to the script's try blocks after an error.
#include "core/script/interpreter.h"

#include <cstdlib>
#include <new>

namespace script {
namespace {

// Cuts a stack of the machine back to an earlier mark. Only ever shrinks (unwinding may already have
// taken entries off), and without resize, whose growing half no caller needs.
template <typename T>
void CutTo(std::vector<T>& v, std::size_t n) {
    if (v.size() > n) v.erase(v.begin() + static_cast<std::ptrdiff_t>(n), v.end());
}

}  // namespace

void Fault(ErrorCode code, const char* message) { throw ScriptFault{code, message}; }

void IndexFault(bool staticArray, std::int64_t index, std::int64_t length) {
    std::string text = staticArray ? "Static array index out of bounds (" : "Array index out of bounds (";
    text += std::to_string(index);
    text += "). Length is ";
    text += std::to_string(length);
    text += '.';
    Fault(ErrorCode::OutOfRange, std::move(text));
}

Slot* DerefSlot(const Slot& ref) {
    if (!ref.o) return reinterpret_cast<Slot*>(static_cast<std::intptr_t>(ref.i));
    auto* a = static_cast<AggObj*>(ref.o);
    if (static_cast<std::uint64_t>(ref.i) >= a->elems.size()) {
        IndexFault(false, ref.i, static_cast<std::int64_t>(a->elems.size()));
    }
    return &a->elems[static_cast<std::size_t>(ref.i)];
}

Pos Function::PosAt(std::uint32_t pc) const {
    Pos p = pos;
    for (const auto& e : positions) {
        if (e.first > pc) break;
        p = e.second;
    }
    return p;
}

Machine::Machine(const Program& program, std::vector<Slot>& globals, const text::CodePage& codePage, TPSScript& owner)
    : program_(program), globals_(globals), codePage_(codePage), owner_(owner) {}

Machine::~Machine() {
    while (!frames_.empty()) PopFrame();
    for (Block& b : blocks_) std::free(b.begin);
}

void Machine::EnterFrame(const Function& f, Slot* base, std::uint32_t block, std::uint32_t argCount) {
    if (frames_.size() >= kMaxFrames) Fault(ErrorCode::OutOfStackRange, "Out of stack range: recursion too deep");
    std::size_t need = f.slotCount + f.maxStack;
    if (block >= blocks_.size() || base + need > blocks_[block].end) {
        std::uint32_t next = block < blocks_.size() ? block + 1 : 0;
        if (next < blocks_.size() && static_cast<std::size_t>(blocks_[next].end - blocks_[next].begin) < need) {
            // Blocks above the top frame are unused; replace one that is too small.
            for (std::size_t i = next; i < blocks_.size(); ++i) {
                allocatedSlots_ -= static_cast<std::size_t>(blocks_[i].end - blocks_[i].begin);
                std::free(blocks_[i].begin);
            }
            blocks_.resize(next);
        }
        if (next >= blocks_.size()) {
            std::size_t size = need > kBlockSlots ? need : kBlockSlots;
            if (allocatedSlots_ + size > kStackSlots) {
                Fault(ErrorCode::OutOfStackRange, "Out of stack range: recursion too deep");
            }
            auto* mem = static_cast<Slot*>(std::calloc(size, sizeof(Slot)));
            if (!mem) throw std::bad_alloc();
            blocks_.push_back(Block{mem, mem + size});
            allocatedSlots_ += size;
        }
        Slot* nb = blocks_[next].begin;
        for (std::uint32_t i = 0; i < argCount; ++i) {
            nb[i] = base[i];
            base[i] = Slot{};
        }
        base = nb;
        block = next;
    }
    for (Slot* s = base + argCount; s < base + f.slotCount; ++s) s->i = 0;
    for (const auto& a : f.aggregateSlots) base[a.first] = MakeDefault(a.second);
    frames_.push_back(Frame{&f, f.code.data(), base, base + f.slotCount, base + need, blocks_[block].end, block,
                            static_cast<std::uint32_t>(handlers_.size()), static_cast<std::uint32_t>(handled_.size()),
                            static_cast<std::uint32_t>(pending_.size())});
}

void Machine::PopFrame() {
    Frame& f = frames_.back();
    for (Slot* s = f.base; s < f.top; ++s) {
        if (s->o) {
            Release(s->o);
            s->o = nullptr;
        }
    }
    // Only ever shrink: unwinding may already have taken the caller's handler off the stack, and
    // growing back to the entry size would invent an empty handler that points nowhere.
    CutTo(handlers_, f.handlers);
    CutTo(handled_, f.handled);
    CutTo(pending_, f.pending);
    frames_.pop_back();
}

Slot Machine::Call(const Function& f) {
    if (runs_ >= kMaxNestedRuns) {
        ThrowRuntimeError("Out of stack range: calls from host routines nested too deep", f.pos.line, f.pos.col,
                          ErrorCode::OutOfStackRange);
    }
    Slot* base = frames_.empty() ? nullptr : frames_.back().top;
    auto block = static_cast<std::uint32_t>(frames_.empty() ? blocks_.size() : frames_.back().block);
    if (frames_.capacity() < 64) frames_.reserve(64);
    if (runs_ == 0) {
        stepsLeft_ = stepLimit_ == 0 || stepLimit_ > INT64_MAX ? INT64_MAX : static_cast<std::int64_t>(stepLimit_);
        charging_ = stepLimit_ != 0;
    }
    std::size_t entry = frames_.size();
    try {
        EnterFrame(f, base, block, 0);
    } catch (const ScriptFault& fault) {
        ThrowRuntimeError(fault.message, f.pos.line, f.pos.col, fault.code);
    } catch (const std::bad_alloc&) {
        ThrowRuntimeError(kOutOfMemoryMessage, f.pos.line, f.pos.col, ErrorCode::OutOfMemory);
    }
    struct RunCount {
        int& n;
        explicit RunCount(int& c) : n(c) { ++n; }
        ~RunCount() { --n; }
    } count(runs_);
    return Run(entry);
}

void Machine::ChargeWork(std::size_t n) {
    stepsLeft_ -= static_cast<std::int64_t>(n >> kCharsPerStepShift);
    if (stepsLeft_ < 0) Fault(ErrorCode::CustomError, kStepLimitMessage);
}

Slot Machine::Run(std::size_t entry) {
    for (;;) {
        try {
            return Execute(entry);
        } catch (...) {
            if (!Unwind(entry, std::current_exception())) throw;
        }
    }
}

bool Machine::Unwind(std::size_t entry, std::exception_ptr error) {
    Handled info{error, ErrorCode::Exception, std::string()};
    // A fault of this run gets the position of the failing instruction.
    auto located = [&](ErrorCode code, const std::string& message) {
        Pos pos;
        if (frames_.size() > entry) {
            const Frame& f = frames_.back();
            pos = f.fn->PosAt(static_cast<std::uint32_t>(f.ip - f.fn->code.data()) - 1);
        }
        info.error = std::make_exception_ptr(RuntimeError(message, pos.line, pos.col, code));
        info.code = code;
        info.param = message;
    };
    try {
        std::rethrow_exception(error);
    } catch (const ScriptFault& fault) {
        located(fault.code, fault.message);
    } catch (const std::bad_alloc&) {
        located(ErrorCode::OutOfMemory, kOutOfMemoryMessage);
    } catch (const RuntimeError& e) {
        info.code = static_cast<ErrorCode>(e.Code());
        info.param = e.Message();
    } catch (const std::exception& e) {
        info.param = e.what();
    } catch (...) {
        info.param = "Exception";
    }
    // A spent step budget ends the whole call: no handler of the script may run on.
    while (stepsLeft_ >= 0 && !handlers_.empty() && handlers_.back().frame >= entry) {
        Handler h = handlers_.back();
        while (frames_.size() - 1 > h.frame) PopFrame();
        handlers_.pop_back();
        Frame& f = frames_.back();
        for (Slot* s = h.sp; s < f.top; ++s) {
            if (s->o) {
                Release(s->o);
                s->o = nullptr;
            }
        }
        f.sp = h.sp;
        f.ip = f.fn->code.data() + h.target;
        // The handler's marks are never above the stacks' sizes while it is on the stack: the entries
        // below them were there before its try began and go only after it has ended.
        CutTo(handled_, h.handled);
        CutTo(pending_, h.pending);
        if (h.isFinally) pending_.push_back(info.error);
        else handled_.push_back(std::move(info));
        return true;
    }
    while (frames_.size() > entry) PopFrame();
    std::rethrow_exception(info.error);
}

}  // namespace script
