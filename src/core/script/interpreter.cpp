/*
 * Runs compiled script code: a loop reads 32-bit instruction words and works on an operand stack
 * of slots, with L and G giving the locals and globals. Numbers, float bits and currency sit in a
 * slot's i, counted objects in its o, and a handler that consumes an object moves or releases it
 * and clears the slot. Script calls do not recurse in C++: Call pushes a frame, Ret pops it, and
 * the loop ends when the depth is back at its entry. The loop's ip and sp are local copies,
 * written to the frame before work that may need them there.
 */
#include "core/script/interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "core/script/builtins.h"
#include "core/script/currency.h"
#include "core/script/variant.h"

namespace script {
namespace {

Slot* Deref(const Slot& ref) { return DerefSlot(ref); }

// The byte that a wide character becomes in the code page (0 when it becomes nothing).
std::int64_t CharInCodePage(const text::CodePage& codePage, char16_t c) {
    // Only the first byte of the conversion counts; the unsigned cast keeps bytes from 0x80 up as
    // 128 to 255 instead of negative numbers.
    std::string b = codePage.FromWide(std::u16string_view(&c, 1));
    return b.empty() ? 0 : static_cast<std::uint8_t>(b[0]);
}

// Stores the object of `from` into `to` (releasing what `to` held) and empties `from`.
inline void MoveObj(Slot& to, Slot& from) {
    // The old object is released last, when the slot already holds the new one, so whatever the
    // release sets off finds no dangling pointer here.
    Obj* old = to.o;
    to.o = from.o;
    from.o = nullptr;
    Release(old);
}

// A reference has two forms. This one has a null o and the address of a slot in i; Index and
// FieldAddr make the other, with the aggregate in o and the element number in i.
Slot DirectRef(Slot* p) {
    Slot s;
    s.i = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(p));
    return s;
}

template <typename S>
int CompareStrings(const S& a, const S& b) {
    // Reduces the result to -1, 0 or 1. For std::string the bytes compare as unsigned, so 0x80
    // sorts after "z".
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Takes the value modulo 2^32 and sign-extends it: 2147483647 + 1 becomes -2147483648. The
// unsigned parameter lets callers overflow without undefined behaviour.
std::int64_t Wrap32(std::uint64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace

// Saves ip first, since the frame's copy is stale while the loop runs. The handlers go on to use
// the checked value, so they count on Fault not returning.
#define FAULT_AT(code, msg)  \
    do {                     \
        fr->ip = ip;         \
        Fault(code, msg);    \
    } while (0)

// One counted step; the budget is INT64_MAX when there is no limit, so this is one decrement and a branch.
#define COUNT_STEP()                                                                    \
    do {                                                                                \
        if (--stepsLeft_ < 0) FAULT_AT(ErrorCode::CustomError, kStepLimitMessage);      \
    } while (0)

// Charges `n` characters or elements of string or array work under a limit; without one it is a single
// branch, and the charge itself stays out of line so that the loop keeps its shape.
#define CHARGE_WORK(n)                       \
    do {                                     \
        if (charging_) {                     \
            fr->ip = ip;                     \
            ChargeWork(n);                   \
        }                                    \
    } while (0)

// Runs the top frame until the frame stack has shrunk to `entry`, then returns that frame's
// result. The frame must be complete beforehand, its ip included, as the loop starts from the
// saved values.
Slot Machine::Execute(std::size_t entry) {
    Frame* fr = &frames_.back();
    const std::int32_t* ip = fr->ip;
    Slot* L = fr->base;
    Slot* sp = fr->sp;
    // Read once for the whole run, so globals_ must not be resized while the loop is active.
    Slot* G = globals_.data();
    // The running routine's code, which jump targets are offsets into; it changes with the frame only.
    const std::int32_t* code = fr->fn->code.data();

    // Threaded dispatch where the compiler has label addresses; a plain switch elsewhere.
#if defined(__GNUC__)
#define SCRIPT_LABEL(name, n, stack, effect) &&L_##name,
    // Indexed by opcode, so the list must give the instructions in the numeric order of Op.
    static void* const kLabels[] = {SCRIPT_OPCODES(SCRIPT_LABEL)};
#undef SCRIPT_LABEL
// Each handler is both a case and a label: the switch starts the first instruction, and from then
// on the handlers jump directly to one another.
#define CASE(name) L_##name: case Op::name
#define NEXT                                                \
    do {                                                    \
        goto* kLabels[*ip++];                               \
    } while (0)
#else
#define CASE(name) case Op::name
// Here NEXT must leave the switch, so it cannot stand inside an inner loop or switch of a handler.
#define NEXT break
#endif
    // The handlers shared by several instructions tell them apart by the opcode just read, ip[-1]: a
    // variable of the loop for it would take a register from the hot path.
#define THIS_OP const Op op = static_cast<Op>(ip[-1])
    for (;;) {
        switch (static_cast<Op>(*ip++)) {
            CASE(Nop): NEXT;
            // Writes i only and relies on o being null above sp. A handler that popped an object
            // without clearing o would turn the next number into an owner of it.
            CASE(PushInt): sp->i = *ip++; ++sp; NEXT;
            // The low word comes first. It is cast to unsigned so that its sign does not spread
            // into the high half: the words -1 and 0 give 4294967295.
            CASE(PushInt64):
                sp->i = static_cast<std::int64_t>(static_cast<std::uint32_t>(ip[0]) |
                                                  (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ip[1])) << 32));
                ip += 2;
                ++sp;
                NEXT;
            CASE(PushConst): {
                Obj* o = program_.constants[*ip++];
                // The constant table keeps its own count; this one belongs to the stack slot and
                // is given up by whatever consumes it.
                Retain(o);
                sp->o = o;
                ++sp;
                NEXT;
            }
            // The object part is already null, which is how an empty string or an empty set is
            // held.
            CASE(PushNull): sp->i = 0; ++sp; NEXT;
            CASE(Pop): --sp; if (sp->o) { Release(sp->o); sp->o = nullptr; } NEXT;
            CASE(LoadL): sp->i = L[*ip++].i; ++sp; NEXT;
            CASE(LoadLO): { Obj* o = L[*ip++].o; Retain(o); sp->o = o; ++sp; NEXT; }
            // Goes through CloneAgg, not Retain: element references write in place without
            // unsharing, so on a shared object a write through one variable would show in the
            // other.
            CASE(LoadLA): sp->o = CloneAgg(static_cast<AggObj*>(L[*ip++].o)); ++sp; NEXT;
            CASE(StoreL): --sp; L[*ip++].i = sp->i; NEXT;
            // The operand's count passes to the variable, so there is no Retain here, and sp->o is
            // left null.
            CASE(StoreLO): --sp; MoveObj(L[*ip++], *sp); NEXT;
            CASE(LoadG): sp->i = G[*ip++].i; ++sp; NEXT;
            CASE(LoadGO): { Obj* o = G[*ip++].o; Retain(o); sp->o = o; ++sp; NEXT; }
            CASE(LoadGA): sp->o = CloneAgg(static_cast<AggObj*>(G[*ip++].o)); ++sp; NEXT;
            CASE(StoreG): --sp; G[*ip++].i = sp->i; NEXT;
            CASE(StoreGO): --sp; MoveObj(G[*ip++], *sp); NEXT;
            CASE(AddrL): *sp++ = DirectRef(&L[*ip++]); NEXT;
            CASE(AddrG): *sp++ = DirectRef(&G[*ip++]); NEXT;
            // Copies a reference held by a local. The extra count keeps the aggregate it points
            // into alive for as long as the copy is used.
            CASE(LoadRef): { const Slot& r = L[*ip++]; Retain(r.o); *sp++ = r; NEXT; }
            // Replaces an array reference and an index by a reference to the element: o becomes
            // the array and i the zero-based position.
            CASE(Index): {
                fr->ip = ip;
                Slot* arr = Deref(sp[-2]);
                auto* a = static_cast<AggObj*>(arr->o);
                std::int64_t idx = sp[-1].i;
                std::int64_t k;
                // A static array counts from its declared low bound: with low = 3 and count = 4,
                // index 5 gives position 2 and index 7 gives 4, which faults. Dynamic arrays start
                // at 0 and are checked against their current size.
                if (a->type->kind == TypeKind::StaticArray) {
                    k = idx - a->type->low;
                    if (k < 0 || k >= a->type->count) IndexFault(true, k, a->type->count);
                } else {
                    k = idx;
                    if (k < 0 || static_cast<std::uint64_t>(k) >= a->elems.size()) {
                        IndexFault(false, k, static_cast<std::int64_t>(a->elems.size()));
                    }
                }
                // Retain comes first: the reference being dropped may be the last owner of an
                // outer aggregate that holds this array.
                Retain(a);
                Release(sp[-2].o);
                sp[-2].o = a;
                sp[-2].i = k;
                --sp;
                NEXT;
            }
            // Like Index for a record, but the field number comes from the instruction and is not
            // checked against the record.
            CASE(FieldAddr): {
                fr->ip = ip;
                Slot* rec = Deref(sp[-1]);
                auto* a = static_cast<AggObj*>(rec->o);
                Retain(a);
                Release(sp[-1].o);
                sp[-1].o = a;
                sp[-1].i = *ip++;
                NEXT;
            }
            CASE(LoadI): {
                fr->ip = ip;
                // Read the value before the release, which may free the aggregate that the slot is
                // part of.
                std::int64_t v = Deref(sp[-1])->i;
                Release(sp[-1].o);
                sp[-1].o = nullptr;
                sp[-1].i = v;
                NEXT;
            }
            CASE(LoadIO): {
                fr->ip = ip;
                Obj* o = Deref(sp[-1])->o;
                // The object gets its own count before the reference goes, since releasing the
                // reference may free the aggregate that owned it.
                Retain(o);
                Release(sp[-1].o);
                sp[-1].o = o;
                NEXT;
            }
            CASE(LoadIA): {
                fr->ip = ip;
                AggObj* c = CloneAgg(static_cast<AggObj*>(Deref(sp[-1])->o));
                Release(sp[-1].o);
                sp[-1].o = c;
                NEXT;
            }
            // The reference is on top and the value below it.
            CASE(StoreI): {
                fr->ip = ip;
                Deref(sp[-1])->i = sp[-2].i;
                Release(sp[-1].o);
                sp[-1].o = nullptr;
                sp -= 2;
                NEXT;
            }
            CASE(StoreIO): {
                fr->ip = ip;
                // The store precedes the release because the reference may be all that keeps the
                // target slot alive.
                MoveObj(*Deref(sp[-1]), sp[-2]);
                Release(sp[-1].o);
                sp[-1].o = nullptr;
                sp -= 2;
                NEXT;
            }
            // Replaces a string and a one-based index by the byte there: "abc" with 2 gives 98. An
            // empty string faults for every index.
            CASE(StrChar): {
                const std::string& s = StrOf(sp[-2]);
                std::int64_t i = sp[-1].i;
                if (i < 1 || static_cast<std::uint64_t>(i) > s.size()) FAULT_AT(ErrorCode::OutOfRange, "Out of string range");
                // Copied out now, as s refers into the object released next.
                std::int64_t c = static_cast<std::uint8_t>(s[static_cast<std::size_t>(i - 1)]);
                Release(sp[-2].o);
                sp[-2].o = nullptr;
                sp[-2].i = c;
                --sp;
                NEXT;
            }
            CASE(WStrChar): {
                const std::u16string& s = WStrOf(sp[-2]);
                std::int64_t i = sp[-1].i;
                if (i < 1 || static_cast<std::uint64_t>(i) > s.size()) FAULT_AT(ErrorCode::OutOfRange, "Out of string range");
                // A script Char is one byte, so the wide character is converted to the code page;
                // it yields 0 when nothing comes out.
                std::int64_t c = CharInCodePage(codePage_, s[static_cast<std::size_t>(i - 1)]);
                Release(sp[-2].o);
                sp[-2].o = nullptr;
                sp[-2].i = c;
                --sp;
                NEXT;
            }
            // From the top down the stack holds the reference to the string variable, the
            // one-based index and the character.
            CASE(StrSetChar):
            CASE(WStrSetChar): {
                THIS_OP;
                // Saved once here, so the range checks below can call Fault directly.
                fr->ip = ip;
                Slot* t = Deref(sp[-1]);
                std::int64_t i = sp[-2].i;
                std::int64_t c = sp[-3].i;
                if (op == Op::StrSetChar) {
                    std::size_t n = StrOf(*t).size();
                    if (i < 1 || static_cast<std::uint64_t>(i) > n) Fault(ErrorCode::OutOfRange, "Out of string range");
                    // The object may be shared with other variables or with the constant table, so
                    // the slot needs its own copy before a byte is changed in place.
                    UniqueStr(*t)->s[static_cast<std::size_t>(i - 1)] = static_cast<char>(c);
                } else {
                    std::size_t n = WStrOf(*t).size();
                    if (i < 1 || static_cast<std::uint64_t>(i) > n) Fault(ErrorCode::OutOfRange, "Out of string range");
                    const char b = static_cast<char>(c);
                    // The string w stays inside this inner block so that its destructor runs
                    // before NEXT jumps away. A byte with no wide form is stored as a question
                    // mark.
                    std::u16string w = codePage_.ToWide(std::string_view(&b, 1));
                    UniqueWStr(*t)->s[static_cast<std::size_t>(i - 1)] = w.empty() ? u'?' : w[0];
                }
                Release(sp[-1].o);
                sp[-1].o = nullptr;
                sp -= 3;
                NEXT;
            }
            // Appends to a variable in place, so building a long text piece by piece does not
            // first load the whole text. The three forms differ in where the target is: a local, a
            // global or behind a reference.
            CASE(AppendLS):
            CASE(AppendGS):
            CASE(AppendIS): {
                THIS_OP;
                Slot* t;
                Slot* value;
                if (op == Op::AppendIS) {
                    fr->ip = ip;
                    t = Deref(sp[-1]);
                    value = &sp[-2];
                } else {
                    t = op == Op::AppendLS ? &L[*ip++] : &G[*ip++];
                    value = &sp[-1];
                }
                // A null object is an empty string, and appending it changes nothing.
                if (value->o) {
                    CHARGE_WORK(StrOf(*value).size());
                    // Checked before the target is touched, so a string that would grow too long
                    // keeps its old text.
                    if (t->o && StrOf(*t).size() + StrOf(*value).size() > kMaxStringLength) {
                        FAULT_AT(ErrorCode::OutOfMemory, "Out of memory: string too long");
                    }
                    // An empty target takes over the operand's object together with its count,
                    // without copying characters.
                    if (!t->o) {
                        t->o = value->o;
                        value->o = nullptr;
                    } else {
                        fr->ip = ip;
                        AppendStr(*t, static_cast<StrObj*>(value->o)->s);
                        Release(value->o);
                        value->o = nullptr;
                    }
                }
                if (op == Op::AppendIS) {
                    Release(sp[-1].o);
                    sp[-1].o = nullptr;
                    sp -= 2;
                } else {
                    --sp;
                }
                NEXT;
            }
// The right operand is on top and the result replaces the left one. Sums, products and shifts use
// the unsigned copies because signed overflow is undefined in C++; the void casts quiet warnings
// where an expression does not use them.
#define BINOP(name, expr)                                  \
    CASE(name): {                                          \
        std::int64_t a = sp[-2].i, b = sp[-1].i;           \
        std::uint64_t ua = static_cast<std::uint64_t>(a);  \
        std::uint64_t ub = static_cast<std::uint64_t>(b);  \
        (void)ua;                                          \
        (void)ub;                                          \
        sp[-2].i = (expr);                                 \
        --sp;                                              \
        NEXT;                                              \
    }
            // Signed 32-bit results are kept sign-extended and unsigned ones zero-extended, so the
            // comparisons below can look at all 64 bits. AddU of 4294967295 and 1 gives 0. Shift
            // counts are masked, so Shl32 by 33 shifts by 1, and right shifts fill with zeros:
            // Shr32 of -8 by 1 gives 2147483644.
            BINOP(Add32, Wrap32(ua + ub))
            BINOP(Sub32, Wrap32(ua - ub))
            BINOP(Mul32, Wrap32(ua * ub))
            BINOP(AddU, static_cast<std::uint32_t>(ua + ub))
            BINOP(SubU, static_cast<std::uint32_t>(ua - ub))
            BINOP(MulU, static_cast<std::uint32_t>(ua * ub))
            BINOP(Add64, static_cast<std::int64_t>(ua + ub))
            BINOP(Sub64, static_cast<std::int64_t>(ua - ub))
            BINOP(Mul64, static_cast<std::int64_t>(ua * ub))
            BINOP(Shl32, Wrap32(static_cast<std::uint32_t>(ua) << (b & 31)))
            BINOP(Shr32, Wrap32(static_cast<std::uint32_t>(ua) >> (b & 31)))
            BINOP(ShlU, static_cast<std::uint32_t>(static_cast<std::uint32_t>(ua) << (b & 31)))
            BINOP(ShrU, static_cast<std::uint32_t>(static_cast<std::uint32_t>(ua) >> (b & 31)))
            BINOP(Shl64, static_cast<std::int64_t>(ua << (b & 63)))
            BINOP(Shr64, static_cast<std::int64_t>(ua >> (b & 63)))
            BINOP(BitAnd, a & b)
            BINOP(BitOr, a | b)
            BINOP(BitXor, a ^ b)
            BINOP(Eq, a == b)
            BINOP(Ne, a != b)
            BINOP(Lt, a < b)
            BINOP(Le, a <= b)
            BINOP(Gt, a > b)
            BINOP(Ge, a >= b)
#undef BINOP
            CASE(Div32): CASE(Mod32): CASE(DivU): CASE(ModU): CASE(Div64): CASE(Mod64): {
                THIS_OP;
                std::int64_t a = sp[-2].i, b = sp[-1].i;
                if (b == 0) FAULT_AT(ErrorCode::DivideByZero, "Division by zero");
                std::int64_t r;
                bool isDiv = op == Op::Div32 || op == Op::DivU || op == Op::Div64;
                // The smallest Int64 divided by -1 overflows and can trap the processor, so -1 is
                // handled by an unsigned negation, with remainder 0. Other divisions round toward
                // zero: -7 and 2 give -3 with remainder -1.
                if (b == -1) r = isDiv ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a)) : 0;
                else r = isDiv ? a / b : a % b;
                // Brings the result back to its width: -2147483648 divided by -1 is 2147483648
                // before this and -2147483648 after it.
                if (op == Op::Div32 || op == Op::Mod32) r = Wrap32(static_cast<std::uint64_t>(r));
                else if (op == Op::DivU || op == Op::ModU) r = static_cast<std::uint32_t>(r);
                sp[-2].i = r;
                --sp;
                NEXT;
            }
            // Negating through unsigned leaves the smallest value unchanged, since its positive
            // counterpart does not fit.
            CASE(Neg32): sp[-1].i = Wrap32(0 - static_cast<std::uint64_t>(sp[-1].i)); NEXT;
            CASE(Neg64): sp[-1].i = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(sp[-1].i)); NEXT;
            CASE(BitNot): sp[-1].i = ~sp[-1].i; NEXT;
            // The cast clears the upper half that the complement sets: 0 becomes 4294967295, not
            // -1.
            CASE(BitNotU): sp[-1].i = static_cast<std::uint32_t>(~sp[-1].i); NEXT;
            CASE(BoolNot): sp[-1].i = !sp[-1].i; NEXT;
            // The target kind is stored in the instruction.
            CASE(Norm): sp[-1].i = Normalize(static_cast<TypeKind>(*ip++), sp[-1].i); NEXT;
            CASE(CmpS): {
                const std::string& x = StrOf(sp[-2]);
                const std::string& y = StrOf(sp[-1]);
                auto rel = static_cast<Tok>(*ip++);
                // Only the sign of c counts. For unequal lengths 1 is enough, as the relation is
                // then = or <> and no order is asked for.
                int c;
                // The same object (a variable set from the same literal) or, for = and <>, another length
                // decide without reading the characters.
                if (sp[-2].o == sp[-1].o) c = 0;
                else if ((rel == Tok::Eq || rel == Tok::Ne) && x.size() != y.size()) c = 1;
                else {
                    // The shorter length bounds the characters a comparison can read, so that much
                    // is charged.
                    CHARGE_WORK(std::min(x.size(), y.size()));
                    c = CompareStrings(x, y);
                }
                // Decided before the releases, since x and y refer into the operands.
                bool r = RelationHolds(rel, c);
                Release(sp[-2].o);
                Release(sp[-1].o);
                sp[-2].o = sp[-1].o = nullptr;
                sp[-2].i = r;
                --sp;
                NEXT;
            }
            // Compares a local with a constant without pushing either, so no count changes. The
            // words are the local, the constant and the relation; a negative constant index stands
            // for the empty string.
            CASE(CmpSLK): {
                const Slot& xs = L[ip[0]];
                Slot ys;
                // Borrowed from the constant table without a count, so ys must not be released.
                if (ip[1] >= 0) ys.o = program_.constants[ip[1]];
                auto rel = static_cast<Tok>(ip[2]);
                ip += 3;
                const std::string& x = StrOf(xs);
                const std::string& y = StrOf(ys);
                int c;
                if (xs.o == ys.o) c = 0;
                else if ((rel == Tok::Eq || rel == Tok::Ne) && x.size() != y.size()) c = 1;
                else {
                    CHARGE_WORK(std::min(x.size(), y.size()));
                    c = CompareStrings(x, y);
                }
                sp->i = RelationHolds(rel, c);
                ++sp;
                NEXT;
            }
            CASE(CmpW): {
                CHARGE_WORK(std::min(WStrOf(sp[-2]).size(), WStrOf(sp[-1]).size()));
                bool r = RelationHolds(static_cast<Tok>(*ip++), CompareStrings(WStrOf(sp[-2]), WStrOf(sp[-1])));
                Release(sp[-2].o);
                Release(sp[-1].o);
                sp[-2].o = sp[-1].o = nullptr;
                sp[-2].i = r;
                --sp;
                NEXT;
            }
            CASE(AddS):
            CASE(AddW): {
                THIS_OP;
                Slot& a = sp[-2];
                Slot& b = sp[-1];
                // With an empty left side the right operand's object moves over; with an empty
                // right side the left one simply stays. Characters are joined only when both have
                // an object.
                if (!a.o) {
                    a.o = b.o;
                    b.o = nullptr;
                } else if (b.o) {
                    std::size_t n = op == Op::AddS ? StrOf(a).size() + StrOf(b).size() : WStrOf(a).size() + WStrOf(b).size();
                    // The limit is on characters, not bytes, and is checked before anything is
                    // appended.
                    if (n > kMaxStringLength) FAULT_AT(ErrorCode::OutOfMemory, "Out of memory: string too long");
                    CHARGE_WORK(n);
                    fr->ip = ip;
                    if (op == Op::AddS) AppendStr(a, static_cast<StrObj*>(b.o)->s);
                    else AppendWStr(a, static_cast<WStrObj*>(b.o)->s);
                    Release(b.o);
                    b.o = nullptr;
                }
                --sp;
                NEXT;
            }
            // An empty string has no object and stays null, so no wide object is made for it.
            CASE(S2W): {
                CHARGE_WORK(StrOf(sp[-1]).size());
                fr->ip = ip;
                // Asks for room for the wide text before the conversion allocates it.
                EnsureMemory(WStrBytes(StrOf(sp[-1]).size()));
                Obj* o = sp[-1].o;
                // The slot keeps the old object while the conversion reads it; the saved pointer
                // then allows its release.
                sp[-1].o = o ? NewWStr(codePage_.ToWide(StrOf(sp[-1]))) : nullptr;
                Release(o);
                NEXT;
            }
            CASE(W2S): {
                CHARGE_WORK(WStrOf(sp[-1]).size());
                fr->ip = ip;
                Obj* o = sp[-1].o;
                sp[-1].o = o ? NewStr(codePage_.FromWide(WStrOf(sp[-1]))) : nullptr;
                Release(o);
                NEXT;
            }
            // i is cleared so that the character's number does not stay beside the new object.
            CASE(C2S): sp[-1].o = NewStr(std::string(1, static_cast<char>(sp[-1].i))); sp[-1].i = 0; NEXT;
            CASE(C2W): {
                const char b = static_cast<char>(sp[-1].i);
                sp[-1].o = NewWStr(codePage_.ToWide(std::string_view(&b, 1)));
                sp[-1].i = 0;
                NEXT;
            }
            // A float is kept as its bit pattern in i. Integers beyond 2^53 may be rounded:
            // 9007199254740993 becomes 9007199254740992.
            CASE(I2F): sp[-1].i = FloatBits(static_cast<double>(sp[-1].i)); NEXT;
// A result that is infinite or not a number faults instead of being stored. Any DivF by zero, 0 /
// 0 included, gets the division text, while 1e308 * 10 gets the other one. Negative zero is stored
// as plain zero.
#define FLOATOP(name, expr)                                                              \
    CASE(name): {                                                                        \
        THIS_OP;                                                                         \
        double a = FloatOf(sp[-2]), b = FloatOf(sp[-1]);                                 \
        double r = (expr);                                                               \
        if (!std::isfinite(r)) {                                                         \
            FAULT_AT(ErrorCode::MathError, b == 0 && op == Op::DivF                      \
                                               ? "Floating point division by zero"       \
                                               : "Invalid floating point operation");    \
        }                                                                                \
        sp[-2].i = FloatBits(r == 0 ? 0.0 : r);                                          \
        --sp;                                                                            \
        NEXT;                                                                            \
    }
            FLOATOP(AddF, a + b)
            FLOATOP(SubF, a - b)
            FLOATOP(MulF, a * b)
            FLOATOP(DivF, a / b)
#undef FLOATOP
            CASE(NegF): { double a = FloatOf(sp[-1]); sp[-1].i = FloatBits(a == 0 ? 0.0 : -a); NEXT; }
// The values are decoded first: as integers, the bit patterns of negative doubles sort in reverse.
#define FLOATCMP(name, rel)                                      \
    CASE(name): {                                                \
        bool r = FloatOf(sp[-2]) rel FloatOf(sp[-1]);            \
        sp[-2].i = r;                                            \
        --sp;                                                    \
        NEXT;                                                    \
    }
            FLOATCMP(EqF, ==)
            FLOATCMP(NeF, !=)
            FLOATCMP(LtF, <)
            FLOATCMP(LeF, <=)
            FLOATCMP(GtF, >)
            FLOATCMP(GeF, >=)
#undef FLOATCMP
            CASE(F2S): {
                double r;
                if (!RoundToSingle(FloatOf(sp[-1]), &r)) FAULT_AT(ErrorCode::MathError, "Floating point overflow");
                // The rounded value is stored as a double again, so single and double operands
                // share the same float instructions.
                sp[-1].i = FloatBits(r);
                NEXT;
            }
            CASE(I2C):
                if (!CurrencyFromInt(sp[-1].i, &sp[-1].i)) FAULT_AT(ErrorCode::MathError, "Floating point overflow");
                NEXT;
            CASE(F2C):
                if (!CurrencyFromDouble(FloatOf(sp[-1]), &sp[-1].i)) FAULT_AT(ErrorCode::MathError, "Floating point overflow");
                NEXT;
            CASE(C2F): sp[-1].i = FloatBits(CurrencyToDouble(sp[-1].i)); NEXT;
            CASE(AddC):
            CASE(SubC):
            CASE(MulC):
            CASE(DivC): {
                THIS_OP;
                // Both operands are copied out, since the result is written straight over the left
                // one.
                std::int64_t a = sp[-2].i, b = sp[-1].i;
                bool ok;
                if (op == Op::AddC) ok = CurrencyAdd(a, b, &sp[-2].i);
                else if (op == Op::SubC) ok = CurrencySub(a, b, &sp[-2].i);
                else if (op == Op::MulC) ok = CurrencyMul(a, b, &sp[-2].i);
                else if (b == 0) FAULT_AT(ErrorCode::MathError, "Floating point division by zero");
                else ok = CurrencyDiv(a, b, &sp[-2].i);
                // A false result from any of the four operations is reported as overflow; division
                // by zero was sorted out above with its own text.
                if (!ok) FAULT_AT(ErrorCode::MathError, "Floating point overflow");
                --sp;
                NEXT;
            }
            CASE(SetAdd): {
                std::int64_t x = sp[-1].i;
                // A set is 256 bits in four words: 70 goes to word 1, bit 6. Values outside 0 to
                // 255 are ignored. UniqueSet precedes the write, so a set that is shared is not
                // changed for its other holders.
                if (x >= 0 && x <= 255) UniqueSet(sp[-2])->bits[x >> 6] |= std::uint64_t(1) << (x & 63);
                --sp;
                NEXT;
            }
            CASE(SetAddRange): {
                // The range is cut to 0..255, so -5..300 adds every element. A reversed range, or
                // one wholly outside, adds nothing.
                std::int64_t lo = sp[-2].i < 0 ? 0 : sp[-2].i, hi = sp[-1].i > 255 ? 255 : sp[-1].i;
                if (lo <= hi) {
                    SetObj* set = UniqueSet(sp[-3]);
                    for (std::int64_t x = lo; x <= hi; ++x) set->bits[x >> 6] |= std::uint64_t(1) << (x & 63);
                }
                sp -= 2;
                NEXT;
            }
            CASE(SetIn): {
                std::int64_t x = sp[-2].i;
                // The range test must come first: a larger x would index past the four words.
                bool r = x >= 0 && x <= 255 && (SetBitsOf(sp[-1])[x >> 6] >> (x & 63)) & 1;
                Release(sp[-1].o);
                sp[-1].o = nullptr;
                sp[-2].i = r;
                --sp;
                NEXT;
            }
            CASE(SetUnion):
            CASE(SetDiff):
            CASE(SetInter): {
                THIS_OP;
                const std::uint64_t* a = SetBitsOf(sp[-2]);
                const std::uint64_t* b = SetBitsOf(sp[-1]);
                // Collected in a local array because a and b point into operands that are released
                // before the result is stored.
                std::uint64_t r[4];
                bool any = false;
                for (int k = 0; k < 4; ++k) {
                    r[k] = op == Op::SetUnion ? (a[k] | b[k]) : op == Op::SetDiff ? (a[k] & ~b[k]) : (a[k] & b[k]);
                    any = any || r[k];
                }
                Release(sp[-2].o);
                Release(sp[-1].o);
                sp[-1].o = nullptr;
                sp[-2].o = nullptr;
                // An empty result is stored as a null object, which saves an allocation.
                if (any) {
                    fr->ip = ip;
                    SetObj* set = NewSet();
                    std::memcpy(set->bits, r, sizeof r);
                    sp[-2].o = set;
                }
                --sp;
                NEXT;
            }
            CASE(SetEq):
            CASE(SetLe): {
                THIS_OP;
                const std::uint64_t* a = SetBitsOf(sp[-2]);
                const std::uint64_t* b = SetBitsOf(sp[-1]);
                bool r = true;
                // SetLe asks whether a is a subset of b, that is, whether a has no element that b
                // lacks: [1] <= [1, 2] holds, the reverse does not.
                for (int k = 0; k < 4; ++k) r = r && (op == Op::SetEq ? a[k] == b[k] : (a[k] & ~b[k]) == 0);
                Release(sp[-2].o);
                Release(sp[-1].o);
                sp[-1].o = nullptr;
                sp[-2].o = nullptr;
                sp[-2].i = r;
                --sp;
                NEXT;
            }
            // The words are the element count and the type index. The topmost n operands become
            // the elements in the order they were pushed.
            CASE(MakeArray): {
                std::int32_t n = ip[0];
                fr->ip = ip;
                AggObj* arr = NewAgg(program_.typeRefs[static_cast<std::size_t>(ip[1])], static_cast<std::size_t>(n));
                ip += 2;
                std::copy(sp - n, sp, arr->elems.begin());
                // The elements took over the objects with their counts, so the old slots are
                // blanked, not released; otherwise each object would have two owners on one count.
                for (Slot* s = sp - n; s < sp; ++s) *s = Slot{};
                sp -= n;
                sp->i = 0;
                sp->o = arr;
                ++sp;
                NEXT;
            }
            CASE(ToDynArray): {
                // The type is changed on the object itself, so the slot must first hold one of its
                // own.
                AggObj* a = UniqueAgg(sp[-1]);
                a->type = program_.typeRefs[static_cast<std::size_t>(*ip++)];
                NEXT;
            }
            // Copies the whole slot, where StoreL writes only i and StoreLO only o. A reference to
            // an element needs both its aggregate and its position.
            CASE(StoreLR): {
                --sp;
                Slot& d = L[*ip++];
                Obj* old = d.o;
                d = *sp;
                sp->o = nullptr;
                Release(old);
                NEXT;
            }
            // Variant text is charged like string work: a loop that doubles a Variant's text must meet
            // the budget as one that doubles a String does.
            CASE(ToVar): {
                // The operand stays in its slot until the variant exists, and is released only
                // afterwards.
                Obj* v = ToVariant(static_cast<TypeKind>(*ip++), sp[-1], codePage_);
                Release(sp[-1].o);
                sp[-1].o = v;
                sp[-1].i = 0;
                CHARGE_WORK(VariantTextSize(v));
                NEXT;
            }
            CASE(FromVar): {
                fr->ip = ip;
                // Charged before the conversion, as the text is already there to measure; ToVar
                // and VarOp charge afterwards, when the result is known.
                CHARGE_WORK(VariantTextSize(sp[-1].o));
                Slot r = FromVariant(static_cast<TypeKind>(*ip++), sp[-1], codePage_);
                Release(sp[-1].o);
                sp[-1] = r;
                NEXT;
            }
            CASE(VarOp): {
                fr->ip = ip;
                Slot r = VariantBinary(static_cast<Tok>(*ip++), sp[-2], sp[-1], codePage_);
                // The operands go only after the result is complete, so an error in the operation
                // leaves both still on the stack.
                Release(sp[-2].o);
                Release(sp[-1].o);
                sp[-1].o = nullptr;
                sp[-2] = r;
                --sp;
                CHARGE_WORK(VariantTextSize(r.o));
                NEXT;
            }
            CASE(VarNeg):
            CASE(VarNot): {
                THIS_OP;
                fr->ip = ip;
                Slot r = op == Op::VarNeg ? VariantNegate(sp[-1], codePage_) : VariantNot(sp[-1], codePage_);
                Release(sp[-1].o);
                sp[-1] = r;
                NEXT;
            }
            // Jumps use offsets from the start of the routine. Counting them keeps a loop closed
            // by Jmp within the budget: a budget of 1 lets one step pass and faults on the next.
            CASE(Jmp): COUNT_STEP(); ip = code + *ip; NEXT;
            CASE(Step): COUNT_STEP(); NEXT;
            // Takes the jump on zero, otherwise steps over the target word. Neither this nor Jnz
            // counts a step.
            CASE(Jz): --sp; ip = sp->i ? ip + 1 : code + *ip; NEXT;
            CASE(Jnz): --sp; ip = sp->i ? code + *ip : ip + 1; NEXT;
            // Serves a short-circuit "and": a false left side stays on the stack as the result and
            // the right side is skipped, while a true one is popped to make way for the right
            // side.
            CASE(JzKeep):
                if (!sp[-1].i) ip = code + *ip;
                else { --sp; ++ip; }
                NEXT;
            // The mirror case, for "or": a true left side is kept as the result.
            CASE(JnzKeep):
                if (sp[-1].i) ip = code + *ip;
                else { --sp; ++ip; }
                NEXT;
// Compares a local with a constant or another local without using the stack. When the relation
// holds, execution falls through; when it fails, it jumps to the third word.
#define IFOP(name, rhs, rel)                                                        \
    CASE(name):                                                                     \
        ip = L[ip[0]].i rel (rhs) ? ip + 3 : code + ip[2];           \
        NEXT;
            IFOP(IfEqLK, ip[1], ==)
            IFOP(IfNeLK, ip[1], !=)
            IFOP(IfLtLK, ip[1], <)
            IFOP(IfLeLK, ip[1], <=)
            IFOP(IfGtLK, ip[1], >)
            IFOP(IfGeLK, ip[1], >=)
            IFOP(IfEqLL, L[ip[1]].i, ==)
            IFOP(IfNeLL, L[ip[1]].i, !=)
            IFOP(IfLtLL, L[ip[1]].i, <)
            IFOP(IfLeLL, L[ip[1]].i, <=)
            IFOP(IfGtLL, L[ip[1]].i, >)
            IFOP(IfGeLL, L[ip[1]].i, >=)
#undef IFOP
#define IFKOP(name, rel)                                                \
    CASE(name):                                                         \
        --sp;                                                           \
        ip = sp->i rel ip[0] ? ip + 2 : code + ip[1];                   \
        NEXT;
            IFKOP(IfEqK, ==)
            IFKOP(IfNeK, !=)
            IFKOP(IfLtK, <)
            IFKOP(IfLeK, <=)
            IFKOP(IfGtK, >)
            IFKOP(IfGeK, >=)
#undef IFKOP
            CASE(Switch): {
                // The words are the local, the lowest case, the number of entries, the default
                // target and then the table. With lowest 10 and 3 entries, 12 gives k = 2 and the
                // target in ip[6]; 9 wraps to a huge k, so one unsigned test catches both ends.
                auto k = static_cast<std::uint64_t>(L[ip[0]].i) - static_cast<std::uint64_t>(static_cast<std::int64_t>(ip[1]));
                ip = code + ip[3 + (k < static_cast<std::uint32_t>(ip[2]) ? 1 + k : 0)];
                NEXT;
            }
            // The constant is sign-extended before the unsigned sum, so a negative one subtracts.
            CASE(AddK32):
                sp[-1].i = Wrap32(static_cast<std::uint64_t>(sp[-1].i) + static_cast<std::uint64_t>(static_cast<std::int64_t>(*ip++)));
                NEXT;
            CASE(MulK32):
                sp[-1].i = Wrap32(static_cast<std::uint64_t>(sp[-1].i) * static_cast<std::uint64_t>(static_cast<std::int64_t>(*ip++)));
                NEXT;
            // Integer operands: the 32-bit division is the faster one, and n is neither 0 nor -1.
            CASE(DivK32): sp[-1].i = static_cast<std::int32_t>(sp[-1].i) / *ip++; NEXT;
            // The remainder takes the sign of the left operand: -7 mod 3 is -1.
            CASE(ModK32): sp[-1].i = static_cast<std::int32_t>(sp[-1].i) % *ip++; NEXT;
            // Loads a local and adds the constant in one instruction, leaving the local itself
            // unchanged.
            CASE(AddLK32):
                sp->i = Wrap32(static_cast<std::uint64_t>(L[ip[0]].i) + static_cast<std::uint64_t>(static_cast<std::int64_t>(ip[1])));
                ++sp;
                ip += 2;
                NEXT;
            CASE(MulLK32):
                sp->i = Wrap32(static_cast<std::uint64_t>(L[ip[0]].i) * static_cast<std::uint64_t>(static_cast<std::int64_t>(ip[1])));
                ++sp;
                ip += 2;
                NEXT;
            CASE(DivLK32): sp->i = static_cast<std::int32_t>(L[ip[0]].i) / ip[1]; ++sp; ip += 2; NEXT;
            CASE(ModLK32): sp->i = static_cast<std::int32_t>(L[ip[0]].i) % ip[1]; ++sp; ip += 2; NEXT;
            // Works from local to local without the stack. Source and destination may be the same,
            // as in i := i + 1, because the sum is formed before it is stored.
            CASE(AddLKL32):
                L[ip[2]].i = Wrap32(static_cast<std::uint64_t>(L[ip[0]].i) + static_cast<std::uint64_t>(static_cast<std::int64_t>(ip[1])));
                ip += 3;
                NEXT;
            // Closes a counting loop whose limit is in another local. The test uses the value
            // before the increment, so a loop up to the largest Int64 still ends. After 1 to 3 the
            // variable is left at 4.
            CASE(ForUp): {
                COUNT_STEP();
                Slot& v = L[ip[0]];
                std::int64_t old = v.i;
                v.i = static_cast<std::int64_t>(static_cast<std::uint64_t>(old) + 1);  // wraps past Int64's end
                ip = old < L[ip[1]].i ? code + ip[2] : ip + 3;
                NEXT;
            }
            // The same downward: from 3 down to 1 the variable ends at 0.
            CASE(ForDown): {
                COUNT_STEP();
                Slot& v = L[ip[0]];
                std::int64_t old = v.i;
                v.i = static_cast<std::int64_t>(static_cast<std::uint64_t>(old) - 1);
                ip = old > L[ip[1]].i ? code + ip[2] : ip + 3;
                NEXT;
            }
            CASE(Call): {
                COUNT_STEP();
                const Function& f = program_.functions[*ip++];
                auto argc = static_cast<std::uint32_t>(f.sig.params.size());
                // The arguments already on the caller's stack become the first locals of the
                // callee, so they are not copied.
                Slot* nb = sp - argc;
                fr->ip = ip;
                // The caller resumes with its stack cut to below the arguments, which is where Ret
                // pushes the result.
                fr->sp = nb;
                Slot* top = nb + f.slotCount + f.maxStack;
                // The short way needs locals without aggregates to create, a free place in frames_
                // so that it does not reallocate, and a stack block with room for the callee's
                // slots and deepest operands.
                if (f.aggregateSlots.empty() && frames_.size() < frames_.capacity() && top <= fr->blockEnd) {
                    // The common case, without the checks and moves of EnterFrame.
                    for (Slot* s = nb + argc; s < nb + f.slotCount; ++s) s->i = 0;
                    std::uint32_t block = fr->block;
                    Frame& nf = frames_.grow();
                    nf.fn = &f;
                    nf.ip = nullptr;
                    nf.base = nb;
                    nf.sp = nb + f.slotCount;
                    nf.top = top;
                    nf.blockEnd = fr->blockEnd;
                    nf.block = block;
                    // Records the heights of the three error stacks, so that Ret can tell whether
                    // the routine left entries of its own.
                    nf.handlers = static_cast<std::uint32_t>(handlers_.size());
                    nf.handled = static_cast<std::uint32_t>(handled_.size());
                    nf.pending = static_cast<std::uint32_t>(pending_.size());
                } else {
                    EnterFrame(f, nb, fr->block, argc);
                }
                // Taken again because EnterFrame may have moved the frames, which leaves the old
                // pointer invalid.
                fr = &frames_.back();
                ip = code = f.code.data();
                L = fr->base;
                sp = fr->sp;
                NEXT;
            }
            CASE(Ret): {
                // Refers to the function, not the frame, so f can still be used after the frame is
                // popped below.
                const Function& f = *fr->fn;
                Slot result;
                if (f.sig.result) {
                    result = L[f.resultSlot];
                    // Blanked so that the loop below does not release the object being returned.
                    L[f.resultSlot] = Slot{};
                }
                // Left the normal way, the frame's operand stack is empty: only its variables may hold
                // objects, and a frame of numbers only holds none.
                if (f.objectSlots) {
                    // Covers the arguments too, as they are the first of these slots. Clearing o
                    // keeps the promise that later pushes find it null.
                    for (Slot* v = L; v < L + f.slotCount; ++v) {
                        if (v->o) {
                            Release(v->o);
                            v->o = nullptr;
                        }
                    }
                }
                // Equal heights mean no error entries of this routine are left and a plain pop
                // will do; otherwise PopFrame takes over.
                if (handlers_.size() == fr->handlers && handled_.size() == fr->handled && pending_.size() == fr->pending) {
                    frames_.pop_back();
                } else {
                    PopFrame();
                }
                // Checked before the caller's state is loaded: at this depth the frame below, if
                // there is one, does not belong to this run.
                if (frames_.size() == entry) return result;
                fr = &frames_.back();
                ip = fr->ip;
                code = fr->fn->code.data();
                L = fr->base;
                sp = fr->sp;
                if (f.sig.result) *sp++ = result;
                NEXT;
            }
            CASE(CallHost): {
                const HostRoutine& h = program_.hosts[*ip++];
                auto argc = static_cast<std::uint32_t>(h.sig.params.size());
                Slot* args = sp - argc;
                fr->ip = ip;
                fr->sp = args;
                CallHost(h, args);  // leaves the result in args[0] and releases the arguments
                // Fetched anew in case frames_ was reallocated during the host call.
                fr = &frames_.back();
                sp = args + (h.sig.result ? 1 : 0);
                NEXT;
            }
            CASE(CallBuiltin): {
                std::int32_t id = *ip++;
                // The low byte is the number of arguments and 0x100 flags a result: 0x102 means
                // two arguments and a result.
                int argc = *ip & 0xFF;
                bool hasResult = (*ip++ & 0x100) != 0;
                fr->ip = ip;
                Slot* args = sp - argc;
                // Work is charged in two parts, from the arguments before the call and from the
                // result after it. Both read the arguments, so these are released only later.
                if (charging_) ChargeBuiltinBefore(static_cast<Bi>(id & 0xFFFF), args);
                Slot r = Builtin(id, args);
                if (charging_) ChargeBuiltin(static_cast<Bi>(id & 0xFFFF), args, r);
                for (Slot* s = args; s < sp; ++s) {
                    if (s->o) {
                        Release(s->o);
                        s->o = nullptr;
                    }
                }
                sp = args;
                // Pushed only after the arguments are cleared, because the result goes into the
                // slot of the first one.
                if (hasResult) *sp++ = r;
                NEXT;
            }
            CASE(TryExcept):
            CASE(TryFinally): {
                THIS_OP;
                // Records the frame, the handler's code offset, sp and the heights of the handled
                // and pending stacks, all as they were on entering the block.
                handlers_.push_back(Handler{static_cast<std::uint32_t>(frames_.size() - 1), static_cast<std::uint32_t>(*ip++),
                                            sp, op == Op::TryFinally, static_cast<std::uint32_t>(handled_.size()),
                                            static_cast<std::uint32_t>(pending_.size())});
                NEXT;
            }
            // Reached when the protected part has ended, so its handler, the innermost one, no
            // longer applies.
            CASE(PopTry): handlers_.pop_back(); NEXT;
            CASE(EndExcept): if (!handled_.empty()) handled_.pop_back(); NEXT;
            // A null entry means the finally part was entered without an error, so the same code
            // can serve both ways in and EndFinally tells them apart.
            CASE(FinallyNormal): pending_.push_back(nullptr); NEXT;
            CASE(EndFinally): {
                // The threaded dispatch leaves a scope without running destructors, so nothing with
                // one may be alive at NEXT: the pending error is taken inside a block of its own.
                if (!pending_.empty() && pending_.back()) {
                    std::exception_ptr p = std::move(pending_.back());
                    // Removed before it is raised again, so the error is not left pending while it
                    // travels outward.
                    pending_.pop_back();
                    fr->ip = ip;
                    fr->sp = sp;
                    std::rethrow_exception(p);
                }
                // What is left here is the null marker from FinallyNormal, and execution goes on
                // after the block.
                if (!pending_.empty()) pending_.pop_back();
                NEXT;
            }
            // Removes the entry without raising it again, even when it holds an error.
            CASE(DropPending): if (!pending_.empty()) pending_.pop_back(); NEXT;
        }
    }
#undef CASE
#undef NEXT
#undef THIS_OP
}
#undef CHARGE_WORK

}  // namespace script
