// Checker: the binder and type checker of the compiler.
//
// The parser calls it as soon as a declaration or a whole expression has been read, so errors come out in
// text order, as from a single-pass compiler, and the first one ends the compilation (CompileError).
// It keeps the scopes (the standard unit, host routines, the script's globals, the current routine's
// parameters and locals), binds every name to a slot, a global, a constant or a routine, gives every
// expression its type, inserts the implicit conversions (Char to String, String to and from WideString
// through the code page, integer truncation) and folds constant expressions. Type errors are reported at
// the token after the expression, unknown names at the name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hash_map.h"
#include "core/script/ast.h"
#include "core/script/builtins.h"
#include "core/script/program.h"

namespace script {

class Checker {
public:
    explicit Checker(Program& program) : program_(program) {
        globals_.Reserve(256);
        program_.routineIndex.Reserve(256);
    }

    // Declarations; `pos` is the position of the declared name.
    void DeclareConst(const std::string& name, Pos pos, ExprPtr value, Pos after);
    void DeclareVar(const std::string& name, Pos pos, const Type* type);
    // A value of an enumeration, declared as a constant of that type.
    void DeclareEnumValue(const std::string& name, Pos pos, const Type* type, std::int64_t value);
    // The record of a with statement: its fields are found by name until EndWith; returns the slot
    // that holds a reference to it.
    std::int32_t BeginWith(const Expr& record, Pos at);
    void EndWith(std::size_t count);
    // A constant of type t (a case label of a string selector).
    ExprPtr ConstOfType(ExprPtr e, const Type* t, Pos at);
    void DeclareType(const std::string& name, Pos pos, const Type* type);
    const Type* LookupType(const std::string& name, Pos pos) const;
    void DeclareHost(Signature sig, HostFunction fn);
    // A script routine header; returns its function index. A body for a forward declaration reuses it.
    std::uint32_t DeclareRoutine(Signature sig, Pos pos, bool forward);
    // The main block: a routine that nothing can find or call.
    std::uint32_t DeclareMain(Pos pos);
    // The first routine declared forward and never defined, if any.
    const Function* UndefinedForward() const;

    NodeArena& arena() { return arena_; }

    void BeginBody(std::uint32_t function);
    void EndBody();

    // Binds and types a whole expression read by the parser.
    ExprPtr Check(ExprPtr e, Pos after);
    // Implicit conversion to `to`, or "Type mismatch" at `at`.
    ExprPtr Coerce(ExprPtr e, const Type* to, Pos at);
    void RequireBoolean(const Expr& e, Pos at) const;
    // The condition of if, while and repeat: a Boolean, or a Variant read as one.
    ExprPtr Condition(ExprPtr e, Pos at);
    void RequireAssignable(const Expr& target, Pos at) const;
    void RequireCall(const Expr& e, Pos at) const;
    std::int64_t ConstOrdinal(ExprPtr e, const Type* want, Pos at);
    // True, False, MaxInt, the error kinds (erCustomError, ...) and the VarType codes (varInteger, ...).
    static bool IsBuiltinConstant(const std::string& upper);

private:
    enum class SymKind : std::uint8_t { Const, GlobalVar, LocalVar, Function, Host, Type };
    struct Symbol {
        Symbol() = default;
        Symbol(SymKind k, const Type* t = nullptr, std::int32_t i = 0, bool ref = false)
            : kind(k), type(t), index(i), isRef(ref) {}
        SymKind kind = SymKind::Const;
        const Type* type = nullptr;
        std::int32_t index = 0;
        bool isRef = false;
        std::int64_t ival = 0;
        double fval = 0;  // Float constants
        std::string sval;
    };

    const Symbol* Find(const std::string& upper) const;
    // A variable may take the name of a built-in type or routine (it hides it); no declared name may be a
    // built-in constant's. Parameters are not declared here: a parameter may take any name but another
    // parameter's, and hides what it is named like (a built-in constant such as True too).
    void CheckNotDuplicate(const std::string& name, const std::string& upper, Pos pos, bool local,
                           bool variable = false) const;
    ExprPtr BindName(ExprPtr e, Pos after);
    ExprPtr BindCall(ExprPtr e, Pos after);
    ExprPtr BindBuiltin(ExprPtr e, Bi id, Pos after);
    // Typing of built-in calls, one function per signature kind (checker_builtins.cpp).
    void BuiltinArgs(Expr& e, std::size_t n, Pos after);
    const Type* StringArg(ExprPtr& a, Pos after);
    void IntegerArg(ExprPtr& a, const Type* t, Pos after);
    void TwoStringArgs(Expr& e, Pos after);
    // Each takes the row's result type (builtins.h); BindBuiltin calls the one its row's kind names.
    ExprPtr TypeSameString(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeOneString(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeCopy(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeTwoStrings(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeDelete(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeInsert(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeCharCount(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypePad(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeIntegerToText(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeIntToHex(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeTextToInteger(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeTextToIntegerDef(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeChr(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeOrd(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeSucc(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypePred(ExprPtr e, const Type* result, Pos after);
    ExprPtr OrdinalStep(ExprPtr e, Pos after);
    ExprPtr TypeAbs(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeOdd(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeInc(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeDec(ExprPtr e, const Type* result, Pos after);
    ExprPtr OrdinalStepInPlace(ExprPtr e, const Type* result, Pos after);
    enum class Measure { Length, ArrayLength, Low, High };
    ExprPtr BoundOrLength(ExprPtr e, Measure m, const Type* result, Pos after);
    ExprPtr TypeLengthOf(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeArrayLengthOf(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeLowOf(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeHighOf(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeSetArrayLength(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeSetLength(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeRaiseException(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeNoArguments(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypePi(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeExceptionToString(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeFloatToText(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeTextToFloat(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeFloatToInteger(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeFloatFunction(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeIncludeExclude(ExprPtr e, const Type* result, Pos after);
    ExprPtr TypeVariantQuery(ExprPtr e, const Type* result, Pos after);
    ExprPtr BindUnary(ExprPtr e, Pos after);
    ExprPtr BindCast(ExprPtr e, const Type* to, Pos after);
    ExprPtr BindBrackets(ExprPtr e, Pos after);
    ExprPtr CoerceBrackets(ExprPtr e, const Type* to, Pos at);
    ExprPtr BindIn(ExprPtr e, Pos after);
    ExprPtr BindSetOp(ExprPtr e, Pos after);
    bool FitsSet(const Expr& x, const Type* elem) const;
    ExprPtr SetElement(ExprPtr x, const Type* elem, Pos at);
    const Type* SetTypeOf(const Type* elem);
    const Type* TypeNameOf(const Expr& e) const;
    // A Float constant of type t (Double when null; a Single value must already be rounded).
    ExprPtr FloatConst(Pos pos, double v, const Type* t = nullptr) const;
    // A number as Double, Single or Currency; constants are converted here.
    ExprPtr CoerceReal(ExprPtr e, const Type* to, Pos at);
    ExprPtr BindBinary(ExprPtr e, Pos after);
    ExprPtr Fold(ExprPtr e, Pos after);
    void BindArgs(Expr& call, const Signature& sig, Pos after);
    ExprPtr MakeConst(Pos pos, const Type* t, std::int64_t ival, std::string sval) const;
    [[noreturn]] void Mismatch(Pos at) const;

    Program& program_;
    mutable NodeArena arena_;  // allocation only; MakeConst is const
    core::HashMap<std::string, Symbol> globals_;
    core::HashMap<std::string, Symbol> locals_;
    struct With {
        const Type* record;
        std::int32_t slot;
    };
    std::vector<With> withs_;
    core::HashMap<const Type*, const Type*> setTypes_;  // element type -> set type (nullptr: [])
    std::int32_t function_ = -1;
    std::uint32_t slots_ = 0;
};

}  // namespace script
