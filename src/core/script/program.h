// The compiled program: routines as bytecode, the types they use, host routine signatures and bindings,
// string constants and the layout of the global variables.
//
// A Program is built by the emitter and never changed afterwards; the interpreter reads it while any
// number of calls (nested through host routines) run. Global variables live in the engine, not here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/hash_map.h"
#include "core/script/bytecode.h"
#include "core/script/engine.h"
#include "core/script/lexer.h"
#include "core/script/types.h"
#include "core/script/value.h"

namespace script {

struct Param {
    std::string name;
    const Type* type = nullptr;
    bool byRef = false;   // var
    bool isConst = false;
};

struct Signature {
    std::string name;
    std::string upper;
    std::vector<Param> params;
    const Type* result = nullptr;  // nullptr for procedures
};

struct Function {
    Signature sig;
    Pos pos;
    bool defined = false;            // has a body (not only a forward declaration)
    std::vector<std::int32_t> code;
    std::vector<std::pair<std::uint32_t, Pos>> positions;  // pc -> source position, ascending pc
    std::uint32_t slotCount = 0;     // parameters, Result, locals and temporaries
    std::uint32_t maxStack = 0;      // operand stack depth
    std::uint32_t resultSlot = 0;    // valid for functions
    std::vector<std::pair<std::uint32_t, const Type*>> aggregateSlots;  // locals that start as a default aggregate
    // Whether a slot of the frame may hold an object (a string, set, Variant, aggregate or reference),
    // which leaving the frame must release; a frame of numbers only is left without looking at its slots.
    bool objectSlots = false;

    Pos PosAt(std::uint32_t pc) const;
};

struct HostRoutine {
    Signature sig;
    HostFunction fn;
};

class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    std::vector<std::unique_ptr<Type>> types;
    std::vector<Function> functions;
    std::vector<HostRoutine> hosts;
    std::vector<Obj*> constants;  // String and WideString objects, one reference each
    std::vector<const Type*> globals;
    // Types that instructions name by index (MakeArray).
    std::vector<const Type*> typeRefs;

    // The routines that FindRoutine can find, by upper-case name.
    std::vector<Routine> routines;
    core::HashMap<std::string, std::uint32_t> routineIndex;

    const Type* NewType(Type t) {
        types.push_back(std::make_unique<Type>(std::move(t)));
        return types.back().get();
    }
};

}  // namespace script
