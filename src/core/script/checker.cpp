// The checker's scopes and declarations, names and calls, and the rules of statements (conditions,
// assignable targets, with).
#include "core/script/checker.h"

#include "core/script/variant.h"

namespace script {
// Resolves the names and declarations of a script and turns parsed expressions into bound, typed
// ones. Declarations fill two symbol tables: globals_, and locals_ while function_ is not
// negative. Check dispatches on the kind of a node, binds its operands, and looks names up through
// Find. BeginBody must run before the locals of a routine are declared and EndBody after its last
// statement, because slots_ counts the frame slots between the two and becomes the routine's
// slotCount. An error leaves by a throw, so each step may rely on the checks before it.
void Checker::Mismatch(Pos at) const { ThrowCompileError(at, "Type mismatch"); }

// Locals are searched first, so a local hides a global of the same name; outside a body only
// globals_ counts. Null means that neither table has the name, and callers then try the built-ins.
// The key must already be upper case.
const Checker::Symbol* Checker::Find(const std::string& upper) const {
    if (function_ >= 0) {
        if (const Symbol* local = locals_.Find(upper)) return local;
    }
    return globals_.Find(upper);
}

bool Checker::IsBuiltinConstant(const std::string& upper) {
    std::int32_t v;
    return upper == "TRUE" || upper == "FALSE" || upper == "MAXINT" || FindErrorConstant(upper, &v) ||
           FindVarTypeConstant(upper, &v);
}

void Checker::CheckNotDuplicate(const std::string& name, const std::string& upper, Pos pos, bool local,
                                bool variable) const {
    auto dup = [&] { ThrowNameError(pos, "Duplicate identifier", name); };
    if (IsBuiltinConstant(upper)) dup();
    if (local) {
        if (locals_.Contains(upper)) dup();
        // A local may reuse the name of a global variable, but not that of a global constant,
        // type, script routine or host routine.
        const Symbol* g = globals_.Find(upper);
        if (g && g->kind != SymKind::GlobalVar) dup();
        Bi id;
        // Local constants, types and enumeration values are also kept off the names of built-in
        // routines and types, which a local variable may hide.
        if (!variable && (FindBuiltin(upper, &id) || FindBuiltinType(upper))) dup();
        return;
    }
    const Symbol* g = globals_.Find(upper);
    // A global declaration may take over the name of a host routine, and its symbol then replaces
    // the host's in globals_. Any other global of that name is a duplicate.
    if (g && g->kind != SymKind::Host) dup();
    // Only built-in types are refused here, so a script routine may be named like a built-in
    // routine. BindCall then picks the script's one, because it asks Find before FindBuiltin.
    if (!variable && FindBuiltinType(upper)) dup();
}

void Checker::DeclareConst(const std::string& name, Pos pos, ExprPtr value, Pos after) {
    std::string upper = AsciiUpper(name);
    CheckNotDuplicate(name, upper, pos, function_ >= 0);
    // The value is checked before the name enters the table, so the name inside its own value
    // finds only what was declared earlier, never the constant itself.
    value = Check(std::move(value), after);
    if (value->k != EK::Const) ThrowCompileError(after, "Constant expression expected");
    Symbol s{SymKind::Const};
    // The type tells which of the three values counts, so all are copied without a test. BindName
    // copies them back into the node at each use.
    s.type = value->type;
    s.ival = value->ival;
    s.fval = value->fval;
    s.sval = value->sval;
    (function_ >= 0 ? locals_ : globals_)[upper] = std::move(s);
}

void Checker::DeclareEnumValue(const std::string& name, Pos pos, const Type* type, std::int64_t value) {
    std::string upper = AsciiUpper(name);
    CheckNotDuplicate(name, upper, pos, function_ >= 0);
    Symbol s{SymKind::Const, type};
    // The ordinal is stored as a constant's value, so BindName replaces a use of the name by this
    // number, typed as the enumeration.
    s.ival = value;
    (function_ >= 0 ? locals_ : globals_)[upper] = std::move(s);
}

std::int32_t Checker::BeginWith(const Expr& record, Pos at) {
    if (record.type->kind != TypeKind::Record) ThrowCompileError(at, "Class type expected");
    // The slot will refer to the record, so the record must be rooted in a variable; the result of
    // a call is refused.
    RequireAssignable(record, at);
    // Needs an open body, as function_ indexes the functions below. EndWith does not give the slot
    // back: with slots_ at 3, one with statement gets slot 3 and the next one slot 4, even when
    // the first has ended.
    auto slot = static_cast<std::int32_t>(slots_++);
    program_.functions[function_].objectSlots = true;  // the slot holds a reference
    withs_.push_back(With{record.type, slot});
    return slot;
}

// Drops the innermost records, so one call can close several opened together. The count must not
// exceed the number still open.
void Checker::EndWith(std::size_t count) { withs_.resize(withs_.size() - count); }

ExprPtr Checker::ConstOfType(ExprPtr e, const Type* t, Pos at) {
    // Conversion comes before the constant test, so a literal of another type passes if Coerce can
    // fold it, while a conversion left for run time is refused.
    e = Coerce(Check(std::move(e), at), t, at);
    if (e->k != EK::Const) ThrowCompileError(at, "Constant expression expected");
    return e;
}

const Type* Checker::TypeNameOf(const Expr& e) const {
    if (e.k != EK::Name) return nullptr;
    const Symbol* s = Find(e.upper);
    // A declared name that is not a type gives null without a look at the built-ins, so a variable
    // named like a built-in type counts as the variable.
    if (s) return s->kind == SymKind::Type ? s->type : nullptr;
    return FindBuiltinType(e.upper);
}

void Checker::DeclareVar(const std::string& name, Pos pos, const Type* type) {
    std::string upper = AsciiUpper(name);
    CheckNotDuplicate(name, upper, pos, function_ >= 0, true);
    if (function_ >= 0) {
        Symbol s{SymKind::LocalVar, type, static_cast<std::int32_t>(slots_)};
        Function& f = program_.functions[function_];
        if (type->IsAggregate()) f.aggregateSlots.emplace_back(slots_, type);
        // One such local sets the flag for the whole routine; it stays set until BeginBody clears
        // it.
        if (type->IsShared() || type->IsAggregate()) f.objectSlots = true;
        ++slots_;
        locals_[upper] = s;
    } else {
        // The index is the position the type is about to take in program_.globals, so the size has
        // to be read before the push.
        Symbol s{SymKind::GlobalVar, type, static_cast<std::int32_t>(program_.globals.size())};
        program_.globals.push_back(type);
        globals_[upper] = s;
    }
}

void Checker::DeclareType(const std::string& name, Pos pos, const Type* type) {
    std::string upper = AsciiUpper(name);
    CheckNotDuplicate(name, upper, pos, function_ >= 0);
    (function_ >= 0 ? locals_ : globals_)[upper] = Symbol{SymKind::Type, type};
}

const Type* Checker::LookupType(const std::string& name, Pos pos) const {
    std::string upper = AsciiUpper(name);
    const Symbol* s = Find(upper);
    if (s && s->kind == SymKind::Type) return s->type;
    // Built-in types are tried only for undeclared names. If a variable is called Byte, the name
    // Byte used as a type ends in the error below.
    if (!s) {
        if (const Type* t = FindBuiltinType(upper)) return t;
    }
    ThrowNameError(pos, "Unknown type", name);
}

void Checker::DeclareHost(Signature sig, HostFunction fn) {
    // The index is read before the push, and sig is moved last because its result and upper-case
    // name are needed first. A second host routine of the same name takes over the entry in
    // globals_, while the earlier one keeps its place in program_.hosts, so stored indexes stay
    // valid.
    Symbol s{SymKind::Host, sig.result, static_cast<std::int32_t>(program_.hosts.size())};
    globals_[sig.upper] = s;
    program_.hosts.push_back(HostRoutine{std::move(sig), std::move(fn)});
}

std::uint32_t Checker::DeclareRoutine(Signature sig, Pos pos, bool forward) {
    const Symbol* declared = globals_.Find(sig.upper);
    if (declared && declared->kind == SymKind::Function && !forward) {
        Function& f = program_.functions[declared->index];
        // A body that follows its forward header gets the index of that header, and the signature
        // stored with the header stays in use. If a condition fails, the name is still taken by a
        // script routine, so CheckNotDuplicate below throws.
        if (!f.defined && f.code.empty() && f.sig.params.size() == sig.params.size()) {
            return static_cast<std::uint32_t>(declared->index);
        }
    }
    CheckNotDuplicate(sig.name, sig.upper, pos, false);
    auto index = static_cast<std::uint32_t>(program_.functions.size());
    // Both vectors get room in the same step, for at least twice the present size plus 32: an
    // empty list gets room for 32, and a full one of 32 gets room for 96.
    if (program_.functions.capacity() == program_.functions.size()) {
        program_.functions.reserve(program_.functions.size() * 2 + 32);
        program_.routines.reserve(program_.functions.size() * 2 + 32);
    }
    Routine r;
    r.Name = sig.name;
    r.ParamCount = sig.params.size();
    r.Index = index;
    r.Line = pos.line;
    r.Column = pos.col;
    if (!sig.result) r.Result = ResultKind::None;
    else {
        switch (sig.result->kind) {
            case TypeKind::Boolean: r.Result = ResultKind::Boolean; break;
            case TypeKind::String: r.Result = ResultKind::String; break;
            case TypeKind::WideString: r.Result = ResultKind::WideString; break;
            case TypeKind::Char: r.Result = ResultKind::Char; break;
            // Whatever IsInteger accepts shares one kind; the rest, such as a record, becomes
            // Other.
            default: r.Result = sig.result->IsInteger() ? ResultKind::Integer : ResultKind::Other;
        }
    }
    // This index counts routines and not functions. The two can differ, since DeclareMain adds a
    // function without a routine; r.Index leads from the routine to its function.
    program_.routineIndex[sig.upper] = static_cast<std::uint32_t>(program_.routines.size());
    program_.routines.push_back(r);
    Symbol s{SymKind::Function, sig.result, static_cast<std::int32_t>(index)};
    globals_[sig.upper] = s;
    Function f;
    f.sig = std::move(sig);
    f.pos = pos;
    program_.functions.push_back(std::move(f));
    return index;
}

std::uint32_t Checker::DeclareMain(Pos pos) {
    Function f;
    // The parentheses cannot occur in a script identifier, so this name is unique.
    // UndefinedForward relies on it to pass over the main block.
    f.sig.name = "(main)";
    f.pos = pos;
    program_.functions.push_back(std::move(f));
    return static_cast<std::uint32_t>(program_.functions.size() - 1);
}

const Function* Checker::UndefinedForward() const {
    for (const Function& f : program_.functions) {
        if (!f.defined && f.sig.name != "(main)") return &f;
    }
    return nullptr;
}

// Lays out the frame: parameters from slot 0 in order, then the result if there is one, then what
// DeclareVar and BeginWith add. With two parameters and a result, the parameters are 0 and 1,
// RESULT is 2 and the first local is 3.
void Checker::BeginBody(std::uint32_t function) {
    function_ = static_cast<std::int32_t>(function);
    locals_.Clear();
    Function& f = program_.functions[function];
    f.aggregateSlots.clear();
    f.objectSlots = false;
    slots_ = 0;
    for (const Param& p : f.sig.params) {
        // A by-reference parameter sets the flag whatever its type is, since its slot holds a
        // reference.
        if (p.byRef || p.type->IsShared() || p.type->IsAggregate()) f.objectSlots = true;
        std::string upper = AsciiUpper(p.name);
        Symbol s{SymKind::LocalVar, p.type, static_cast<std::int32_t>(slots_++), p.byRef};
        locals_[upper] = s;
    }
    if (f.sig.result) {
        if (f.sig.result->IsShared() || f.sig.result->IsAggregate()) f.objectSlots = true;
        f.resultSlot = slots_;
        // Entered like a declared local, so the script reads and assigns Result through the usual
        // name lookup, and declaring a local of that name is a duplicate.
        locals_["RESULT"] = Symbol{SymKind::LocalVar, f.sig.result, static_cast<std::int32_t>(slots_)};
        if (f.sig.result->IsAggregate()) f.aggregateSlots.emplace_back(slots_, f.sig.result);
        ++slots_;
    }
}

void Checker::EndBody() {
    withs_.clear();
    // The count is final only now, because each local and each with record raised slots_. It must
    // be stored before function_ becomes -1, which also sends later declarations to globals_.
    program_.functions[function_].slotCount = slots_;
    function_ = -1;
    locals_.Clear();
}

ExprPtr Checker::MakeConst(Pos pos, const Type* t, std::int64_t ival, std::string sval) const {
    auto c = arena_.NewExpr(EK::Const, pos);
    c->type = t;
    c->ival = ival;
    c->sval = std::move(sval);
    return c;
}

ExprPtr Checker::Condition(ExprPtr e, Pos at) {
    // The null test lets an expression without a type reach RequireBoolean, which reports it as a
    // mismatch.
    if (e->type && e->type->kind == TypeKind::Variant) e = Coerce(std::move(e), BuiltinType(TypeKind::Boolean), at);
    RequireBoolean(*e, at);
    return e;
}

void Checker::RequireBoolean(const Expr& e, Pos at) const {
    if (!e.type || e.type->kind != TypeKind::Boolean) Mismatch(at);
}

// Follows an access down to its base: r.items[2] goes from the element to the field to the
// variable r. A call, a constant or a conversion at the base ends in the error.
void Checker::RequireAssignable(const Expr& t, Pos at) const {
    switch (t.k) {
        case EK::Local:
        case EK::Global: return;
        case EK::ElemIndex:
        case EK::FieldOf:
        case EK::StrIndex: RequireAssignable(*t.a, at); return;
        default: ThrowCompileError(at, "Variable Expected");
    }
}

// Expects an expression that went through Check. A built-in call that was folded, such as Chr(65),
// is a constant by then and is refused.
void Checker::RequireCall(const Expr& e, Pos at) const {
    if (e.k != EK::CallScript && e.k != EK::CallHost && e.k != EK::CallBuiltin) {
        ThrowCompileError(at, "Identifier expected");
    }
}

std::int64_t Checker::ConstOrdinal(ExprPtr e, const Type* want, Pos at) {
    e = Check(std::move(e), at);
    // Without a wanted type the constant keeps its own, which must be ordinal. Check types a
    // string literal as String, so it passes only if the wanted type makes Coerce turn it into an
    // ordinal.
    if (want) e = Coerce(std::move(e), want, at);
    if (e->k != EK::Const || !e->type->IsOrdinal()) ThrowCompileError(at, "Constant expression expected");
    return e->ival;
}

ExprPtr Checker::Check(ExprPtr e, Pos after) {
    switch (e->k) {
        case EK::Int:
            e->k = EK::Const;
            // The value picks the type: 2147483647 is an Integer, 2147483648 an Int64.
            e->type = BuiltinType(e->ival >= INT32_MIN && e->ival <= INT32_MAX ? TypeKind::Integer : TypeKind::Int64);
            return e;
        case EK::Str:
            e->k = EK::Const;
            e->type = BuiltinType(TypeKind::String);
            return e;
        case EK::Float:
            e->k = EK::Const;
            e->type = BuiltinType(TypeKind::Float);
            return e;
        case EK::Brackets: return BindBrackets(std::move(e), after);
        case EK::Name: return BindName(std::move(e), after);
        case EK::Call: return BindCall(std::move(e), after);
        case EK::Index: {
            e->a = Check(std::move(e->a), after);
            const Type* bt = e->a->type;
            // The index is widened to Int64 for strings and arrays alike. The low bound of an
            // array is not subtracted here.
            e->b = Coerce(Check(std::move(e->b), after), BuiltinType(TypeKind::Int64), after);
            if (bt->IsString()) {
                e->k = EK::StrIndex;
                e->type = BuiltinType(TypeKind::Char);
            } else if (bt->IsArray()) {
                e->k = EK::ElemIndex;
                e->type = bt->elem;
            } else {
                ThrowCompileError(after, "Array type expected");
            }
            return e;
        }
        case EK::Field: {
            e->a = Check(std::move(e->a), after);
            const Type* bt = e->a->type;
            if (bt->kind != TypeKind::Record) ThrowCompileError(e->pos, "Record type expected");
            for (size_t i = 0; i < bt->fields.size(); ++i) {
                if (bt->fields[i].upper == e->upper) {
                    // The name gives way to the field's position, so the second field of a record
                    // gets index 1. BindName builds the same kind of node for a field found
                    // through a with statement.
                    e->k = EK::FieldOf;
                    e->index = static_cast<std::int32_t>(i);
                    e->type = bt->fields[i].type;
                    return e;
                }
            }
            ThrowNameError(e->pos, "Unknown identifier", e->sval);
        }
        case EK::Unary: return BindUnary(std::move(e), after);
        case EK::Binary: return BindBinary(std::move(e), after);
        default: return e;  // already bound
    }
}

ExprPtr Checker::BindName(ExprPtr e, Pos after) {
    // Fields of the records of enclosing with statements come first, innermost first.
    for (std::size_t w = withs_.size(); w-- > 0;) {
        const Type* rt = withs_[w].record;
        for (std::size_t i = 0; i < rt->fields.size(); ++i) {
            if (rt->fields[i].upper != e->upper) continue;
            // The record is reached through the slot BeginWith reserved, so a bare field name
            // becomes the same node as an explicit record.field. isRef marks the slot as holding a
            // reference and not the record itself.
            auto ref = arena_.NewExpr(EK::Local, e->pos);
            ref->index = withs_[w].slot;
            ref->isRef = true;
            ref->type = rt;
            e->k = EK::FieldOf;
            e->a = std::move(ref);
            e->index = static_cast<std::int32_t>(i);
            e->type = rt->fields[i].type;
            return e;
        }
    }
    const Symbol* s = Find(e->upper);
    if (!s) {
        // Built-in names are tried only after Find has failed, which is what lets a parameter or
        // variable hide them.
        std::int32_t v;
        if (e->upper == "TRUE" || e->upper == "FALSE")
            return MakeConst(e->pos, BuiltinType(TypeKind::Boolean), e->upper == "TRUE", "");
        if (e->upper == "MAXINT") return MakeConst(e->pos, BuiltinType(TypeKind::Integer), INT32_MAX, "");
        if (FindErrorConstant(e->upper, &v) || FindVarTypeConstant(e->upper, &v)) {
            return MakeConst(e->pos, BuiltinType(TypeKind::Integer), v, "");
        }
        Bi id;
        if (FindBuiltin(e->upper, &id)) {
            e->k = EK::Call;
            return BindCall(std::move(e), after);
        }
        ThrowNameError(e->pos, "Unknown identifier", e->sval);
    }
    switch (s->kind) {
        case SymKind::Const:
            e->k = EK::Const;
            e->type = s->type;
            e->ival = s->ival;
            e->fval = s->fval;
            e->sval = s->sval;
            return e;
        case SymKind::LocalVar:
            e->k = EK::Local;
            e->index = s->index;
            e->isRef = s->isRef;
            e->type = s->type;
            return e;
        case SymKind::GlobalVar:
            e->k = EK::Global;
            e->index = s->index;
            e->type = s->type;
            return e;
        case SymKind::Function:
        case SymKind::Host:
            // A routine named without parentheses is a call with no arguments, so one that has
            // parameters fails on their count in BindArgs.
            e->k = EK::Call;
            return BindCall(std::move(e), after);
        // A type name alone is no value and ends in the error below. BoundOrLength accepts one
        // because it asks TypeNameOf before it calls Check.
        case SymKind::Type: break;
    }
    ThrowNameError(e->pos, "Unknown identifier", e->sval);
}

void Checker::BindArgs(Expr& call, const Signature& sig, Pos after) {
    if (call.args.size() != sig.params.size()) ThrowCompileError(after, "Invalid number of parameters");
    call.byRef.assign(call.args.size(), false);
    for (size_t i = 0; i < call.args.size(); ++i) {
        const Param& p = sig.params[i];
        ExprPtr a = Check(std::move(call.args[i]), after);
        if (p.byRef) {
            RequireAssignable(*a, after);
            // The routine works on the caller's variable itself, so no conversion can be put in
            // between and the types must be the same.
            if (!SameType(a->type, p.type)) Mismatch(after);
            call.byRef[i] = true;
        } else if (p.type->kind == TypeKind::DynArray && a->type->kind == TypeKind::StaticArray &&
                   SameType(a->type->elem, p.type->elem)) {
            // A static array for an open array parameter: a copy of its elements, indexed from 0.
            auto c = arena_.NewExpr(EK::Conv, a->pos);
            c->type = p.type;
            c->a = std::move(a);
            a = std::move(c);
        } else {
            a = Coerce(std::move(a), p.type, after);
        }
        call.args[i] = std::move(a);
    }
    // A procedure has no result type; Void keeps the type of a bound call from being null.
    call.type = sig.result ? sig.result : BuiltinType(TypeKind::Void);
}

ExprPtr Checker::BindCall(ExprPtr e, Pos after) {
    const Symbol* s = Find(e->upper);
    if (s && s->kind == SymKind::Function) {
        e->k = EK::CallScript;
        e->index = s->index;
        // Only the signature is needed, so a routine declared forward can be called before its
        // body has been read.
        BindArgs(*e, program_.functions[s->index].sig, after);
        return e;
    }
    if (s && s->kind == SymKind::Host) {
        e->k = EK::CallHost;
        e->index = s->index;
        BindArgs(*e, program_.hosts[s->index].sig, after);
        return e;
    }
    // A type name in call position is a cast. Built-in types count only for undeclared names, so
    // with a variable called Byte, Byte(x) is an error and not a cast.
    const Type* cast = s ? (s->kind == SymKind::Type ? s->type : nullptr) : FindBuiltinType(e->upper);
    if (cast) return BindCast(std::move(e), cast, after);
    Bi id;
    if (!s && FindBuiltin(e->upper, &id)) return BindBuiltin(std::move(e), id, after);
    if (!s) ThrowNameError(e->pos, "Unknown identifier", e->sval);
    // What is left are declared constants and variables, which cannot be called.
    ThrowCompileError(after, "Identifier expected");
}

}  // namespace script
