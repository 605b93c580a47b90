// The instruction set of the interpreter: one table, each instruction with its operands and its effect.
//
// Code is a vector of 32-bit words: the opcode, then its operands. The machine is a stack machine over
// Slots (value.h); "a" and "b" are the second and first value from the top, "ref" a reference (a direct
// Slot* in `i`, or a counted aggregate in `o` with the element index in `i`). L n is slot n of the frame,
// G n global n, K n constant n of the program. Jump targets are absolute word offsets in the routine.
// Instructions are typed by the checker, so none of them inspects a value's type at run time, except the
// Variant instructions (ToVar, FromVar, VarOp, VarNeg, VarNot), whose operands carry their type with them.
#pragma once

#include <cstdint>

namespace script {

// X(name, operand count, stack effect, what it does). The stack effect is the change of the operand stack
// depth; kVar marks the calls, whose effect follows from the callee (arguments off, a result on).
#define SCRIPT_OPCODES(X)                                                                   \
    X(Nop, 0, 0, "")                                                                           \
    X(PushInt, 1, 1, "push imm32")                                                             \
    X(PushInt64, 2, 1, "push lo,hi as a 64-bit integer")                                       \
    X(PushConst, 1, 1, "push K n (a string object), shared")                                   \
    X(PushNull, 0, 1, "push an empty slot (empty string, False, 0)")                           \
    X(Pop, 0, -1, "drop the top, releasing it")                                                \
    X(LoadL, 1, 1, "push L n (scalar)")                                                        \
    X(LoadLO, 1, 1, "push L n (string, shared)")                                               \
    X(LoadLA, 1, 1, "push a copy of L n (aggregate)")                                          \
    X(StoreL, 1, -1, "L n := pop (scalar)")                                                    \
    X(StoreLO, 1, -1, "L n := pop (string or aggregate; the old value is released)")           \
    X(LoadG, 1, 1, "push G n (scalar)")                                                        \
    X(LoadGO, 1, 1, "push G n (string, shared)")                                               \
    X(LoadGA, 1, 1, "push a copy of G n (aggregate)")                                          \
    X(StoreG, 1, -1, "G n := pop (scalar)")                                                    \
    X(StoreGO, 1, -1, "G n := pop (string or aggregate)")                                      \
    X(AddrL, 1, 1, "push a reference to L n")                                                  \
    X(AddrG, 1, 1, "push a reference to G n")                                                  \
    X(LoadRef, 1, 1, "push the reference held by var parameter L n")                           \
    X(Index, 0, -1, "ref := reference to element b of the array that ref a refers to")         \
    X(FieldAddr, 1, 0, "ref := reference to field n of the record that ref refers to")         \
    X(LoadI, 0, 0, "replace ref by the scalar it refers to")                                   \
    X(LoadIO, 0, 0, "replace ref by the string it refers to (shared)")                         \
    X(LoadIA, 0, 0, "replace ref by a copy of the aggregate it refers to")                     \
    X(StoreI, 0, -2, "*ref := a (scalar); pops both")                                          \
    X(StoreIO, 0, -2, "*ref := a (string or aggregate); pops both")                            \
    X(StrChar, 0, -1, "push Ord(a[b]) of a String; checks the index")                          \
    X(WStrChar, 0, -1, "push a[b] of a WideString, converted to a Char")                       \
    X(StrSetChar, 0, -3, "stack: char, index, ref to String: set the character")               \
    X(WStrSetChar, 0, -3, "stack: char, index, ref to WideString: set the character")          \
    X(AppendLS, 1, -1, "L n := L n + pop (String), in place when L n is not shared")           \
    X(AppendGS, 1, -1, "G n := G n + pop (String), in place when not shared")                  \
    X(AppendIS, 0, -2, "*ref := *ref + a (String); pops both")                                 \
    X(Add32, 0, -1, "a + b, 32-bit signed, wrapping")                                          \
    X(Sub32, 0, -1, "a - b, 32-bit signed")                                                    \
    X(Mul32, 0, -1, "a * b, 32-bit signed")                                                    \
    X(Div32, 0, -1, "a div b, 32-bit signed; b = 0 is an error")                               \
    X(Mod32, 0, -1, "a mod b, 32-bit signed")                                                  \
    X(AddU, 0, -1, "a + b, 32-bit unsigned")                                                   \
    X(SubU, 0, -1, "a - b, 32-bit unsigned")                                                   \
    X(MulU, 0, -1, "a * b, 32-bit unsigned")                                                   \
    X(DivU, 0, -1, "a div b, 32-bit unsigned")                                                 \
    X(ModU, 0, -1, "a mod b, 32-bit unsigned")                                                 \
    X(Add64, 0, -1, "a + b, 64-bit")                                                           \
    X(Sub64, 0, -1, "a - b, 64-bit")                                                           \
    X(Mul64, 0, -1, "a * b, 64-bit")                                                           \
    X(Div64, 0, -1, "a div b, 64-bit")                                                         \
    X(Mod64, 0, -1, "a mod b, 64-bit")                                                         \
    X(Shl32, 0, -1, "a shl b, 32-bit (b mod 32)")                                              \
    X(Shr32, 0, -1, "a shr b, 32-bit logical, the result an Integer (b mod 32)")               \
    X(ShlU, 0, -1, "a shl b, 32-bit unsigned")                                                 \
    X(ShrU, 0, -1, "a shr b, 32-bit unsigned")                                                 \
    X(Shl64, 0, -1, "a shl b, 64-bit (b mod 64)")                                              \
    X(Shr64, 0, -1, "a shr b, 64-bit logical (b mod 64)")                                      \
    X(BitAnd, 0, -1, "a and b (integers or Booleans)")                                         \
    X(BitOr, 0, -1, "a or b")                                                                  \
    X(BitXor, 0, -1, "a xor b")                                                                \
    X(Neg32, 0, 0, "-a, 32-bit")                                                               \
    X(Neg64, 0, 0, "-a, 64-bit")                                                               \
    X(BitNot, 0, 0, "not a, signed integers (Byte and Word: a Norm follows)")                  \
    X(BitNotU, 0, 0, "not a, 32-bit unsigned")                                                 \
    X(BoolNot, 0, 0, "not a, Boolean")                                                         \
    X(Norm, 1, 0, "truncate the top to integer kind n")                                        \
    X(Eq, 0, -1, "a = b, ordinals")                                                            \
    X(Ne, 0, -1, "a <> b")                                                                     \
    X(Lt, 0, -1, "a < b")                                                                      \
    X(Le, 0, -1, "a <= b")                                                                     \
    X(Gt, 0, -1, "a > b")                                                                      \
    X(Ge, 0, -1, "a >= b")                                                                     \
    X(CmpS, 1, -1, "compare Strings a and b with relation n (Tok), push the Boolean")          \
    X(CmpSLK, 3, 1, "push L n1 rel n3 K n2 for Strings (n2 = -1: the empty string), uncounted")  \
    X(CmpW, 1, -1, "compare WideStrings a and b with relation n")                              \
    X(AddS, 0, -1, "a + b, Strings")                                                           \
    X(AddW, 0, -1, "a + b, WideStrings")                                                       \
    X(S2W, 0, 0, "String to WideString through the code page")                                 \
    X(W2S, 0, 0, "WideString to String through the code page")                                 \
    X(C2S, 0, 0, "Char to String")                                                             \
    X(C2W, 0, 0, "Char to WideString")                                                         \
    X(I2F, 0, 0, "integer to Float")                                                         \
    X(AddF, 0, -1, "a + b, Float; a result that is not finite is an error")                  \
    X(SubF, 0, -1, "a - b, Float")                                                           \
    X(MulF, 0, -1, "a * b, Float")                                                           \
    X(DivF, 0, -1, "a / b, Float; b = 0 is an error")                                        \
    X(NegF, 0, 0, "-a, Float")                                                               \
    X(EqF, 0, -1, "a = b, Floats")                                                           \
    X(NeF, 0, -1, "a <> b, Floats")                                                          \
    X(LtF, 0, -1, "a < b, Floats")                                                           \
    X(LeF, 0, -1, "a <= b, Floats")                                                          \
    X(GtF, 0, -1, "a > b, Floats")                                                           \
    X(GeF, 0, -1, "a >= b, Floats")                                                          \
    X(F2S, 0, 0, "round the Float on top to a Single; beyond Single's range is an error")    \
    X(I2C, 0, 0, "integer to Currency (times 10000); overflow is an error")                  \
    X(F2C, 0, 0, "Float to Currency, rounded half to even to four decimals")                 \
    X(C2F, 0, 0, "Currency to Float")                                                        \
    X(AddC, 0, -1, "a + b, Currency; overflow is an error")                                  \
    X(SubC, 0, -1, "a - b, Currency")                                                        \
    X(MulC, 0, -1, "a * b, Currency, rounded to four decimals")                              \
    X(DivC, 0, -1, "a / b, Currency, rounded; b = 0 is an error")                            \
    X(SetAdd, 0, -1, "a := a + [b], sets; b outside 0..255 adds nothing")                    \
    X(SetAddRange, 0, -2, "stack: set, lo, hi: add lo..hi to the set")                       \
    X(SetIn, 0, -1, "a in b: ordinal a, set b")                                              \
    X(SetUnion, 0, -1, "a + b, sets")                                                        \
    X(SetDiff, 0, -1, "a - b, sets")                                                         \
    X(SetInter, 0, -1, "a * b, sets")                                                        \
    X(SetEq, 0, -1, "a = b, sets")                                                           \
    X(SetLe, 0, -1, "a <= b: a is a subset of b")                                            \
    X(MakeArray, 2, kVar, "replace the top n1 values by an open array of type n2 holding them") \
    X(ToDynArray, 1, 0, "the static array on top as a dynamic array of type n (its own copy)")\
    X(StoreLR, 1, -1, "L n := pop, a reference (with)")                                      \
    X(ToVar, 1, 0, "the top, of type kind n, as a Variant")                                  \
    X(FromVar, 1, 0, "the Variant on top as type kind n; Null or a bad value is an error")   \
    X(VarOp, 1, -1, "a op b for Variants, op n (Tok); relations give a Boolean")             \
    X(VarNeg, 0, 0, "-a, Variant")                                                           \
    X(VarNot, 0, 0, "not a, Variant: logical on a Boolean, bitwise on an integer")           \
    X(Jmp, 1, 0, "jump to n; counts a step")                                                   \
    X(Step, 0, 0, "count a step of a loop against the budget")                                 \
    X(Jz, 1, -1, "pop; jump to n when zero")                                                   \
    X(Jnz, 1, -1, "pop; jump to n when not zero")                                              \
    X(JzKeep, 1, -1, "jump to n keeping the top when it is zero, else pop it")                 \
    X(JnzKeep, 1, -1, "jump to n keeping the top when it is not zero, else pop it")            \
    X(IfEqLK, 3, 0, "go on when L n1 = n2, else jump to n3 (fused load, compare and Jz)")      \
    X(IfNeLK, 3, 0, "go on when L n1 <> n2, else jump to n3")                                  \
    X(IfLtLK, 3, 0, "go on when L n1 < n2, else jump to n3")                                   \
    X(IfLeLK, 3, 0, "go on when L n1 <= n2, else jump to n3")                                  \
    X(IfGtLK, 3, 0, "go on when L n1 > n2, else jump to n3")                                   \
    X(IfGeLK, 3, 0, "go on when L n1 >= n2, else jump to n3")                                  \
    X(IfEqLL, 3, 0, "go on when L n1 = L n2, else jump to n3")                                 \
    X(IfNeLL, 3, 0, "go on when L n1 <> L n2, else jump to n3")                                \
    X(IfLtLL, 3, 0, "go on when L n1 < L n2, else jump to n3")                                 \
    X(IfLeLL, 3, 0, "go on when L n1 <= L n2, else jump to n3")                                \
    X(IfGtLL, 3, 0, "go on when L n1 > L n2, else jump to n3")                                 \
    X(IfGeLL, 3, 0, "go on when L n1 >= L n2, else jump to n3")                                \
    X(IfEqK, 2, -1, "pop; go on when it = n1, else jump to n2")                                \
    X(IfNeK, 2, -1, "pop; go on when it <> n1, else jump to n2")                               \
    X(IfLtK, 2, -1, "pop; go on when it < n1, else jump to n2")                                \
    X(IfLeK, 2, -1, "pop; go on when it <= n1, else jump to n2")                               \
    X(IfGtK, 2, -1, "pop; go on when it > n1, else jump to n2")                                \
    X(IfGeK, 2, -1, "pop; go on when it >= n1, else jump to n2")                               \
    X(Switch, 3, 0, "jump to entry L n1 - n2 of the table after the operands when below n3, else to the \
                     table's first word (the else part); the n3 entries follow it")           \
    X(AddLK32, 2, 1, "push L n1 + n2, 32-bit signed, wrapping (fused load, push and add)")     \
    X(MulLK32, 2, 1, "push L n1 * n2, 32-bit signed, wrapping")                                \
    X(DivLK32, 2, 1, "push L n1 div n2, 32-bit signed, n2 not 0 or -1")                        \
    X(ModLK32, 2, 1, "push L n1 mod n2, 32-bit signed, n2 not 0 or -1")                        \
    X(AddLKL32, 3, 0, "L n3 := L n1 + n2, 32-bit signed, wrapping (AddLK32 and StoreL fused)")           \
    X(AddK32, 1, 0, "a + n, 32-bit signed (fused push and add)")                               \
    X(MulK32, 1, 0, "a * n, 32-bit signed")                                                    \
    X(DivK32, 1, 0, "a div n, 32-bit signed, n not 0 or -1")                                   \
    X(ModK32, 1, 0, "a mod n, 32-bit signed, n not 0 or -1")                                   \
    X(ForUp, 3, 0, "L n1 := L n1 + 1; jump to n3 when the old L n1 < L n2; counts a step")     \
    X(ForDown, 3, 0, "L n1 := L n1 - 1; jump to n3 when the old L n1 > L n2; counts a step")   \
    X(Call, 1, kVar, "call script routine n; its arguments are on the stack; counts a step")   \
    X(CallHost, 1, kVar, "call host routine n")                                                \
    X(CallBuiltin, 2, kVar, "call built-in n1 with n2 arguments")                              \
    X(Ret, 0, 0, "return from the routine")                                                    \
    X(TryExcept, 1, 0, "enter a try block whose except part starts at n")                      \
    X(TryFinally, 1, 0, "enter a try block whose finally part starts at n")                    \
    X(PopTry, 0, 0, "leave the innermost try block normally")                                  \
    X(EndExcept, 0, 0, "leave an except part: the handled exception is forgotten")             \
    X(FinallyNormal, 0, 0, "enter a finally part without a pending exception")                 \
    X(EndFinally, 0, 0, "leave a finally part: raise the pending exception again, if any")     \
    X(DropPending, 0, 0, "leave a finally part by a jump: the pending exception is dropped")

// A marker, not a depth: the fixed effects in the table run from -3 to 1, so 1000 cannot be
// mistaken for one. Code that adds up effects must test for it first and work out the change from
// the operands or the callee. MakeArray carries it too, though it is no call: it takes n1 values
// and leaves one, so n1 = 3 changes the depth by -2. The fixed effect of JzKeep and JnzKeep is
// that of going on; when they jump, the top stays and the depth at the target is one higher.
constexpr int kVar = 1000;

// An opcode's number is its place in the table: Nop is 0, PushInt 1, Pop 5. kStackEffect is built
// from the same rows in the same order, so the number also indexes it, and entry 5 is Pop's -1. A
// row put in the middle renumbers those after it, which matters to anything that holds the numbers
// themselves. An instruction takes one word plus its operands, so PushInt64 takes 3. Switch is
// longer than its operand count says: its else word and n3 entries follow, so with n3 = 4 it takes
// 1 + 3 + 1 + 4 = 9 words.
enum class Op : std::int32_t {
// Keeps the name of each row and drops the other three arguments, so the effect texts serve as
// documentation and produce no code here. The comma after each name separates the enumerators, and
// C++ allows the one left over at the end. An effect text may contain commas, as that of PushInt64
// does, because the quotes keep it a single macro argument.
#define SCRIPT_OP_ENUM(name, n, stack, effect) name,
    // Expands the whole table with the macro above, so a new instruction needs one new row and no
    // edit here. Its name must be a valid identifier not used by another row, or the enum will not
    // compile. The helper macro is undefined right afterwards, while SCRIPT_OPCODES stays defined,
    // so that the stack effects below, and other code that includes this header, can expand the
    // same rows in their own way.
    SCRIPT_OPCODES(SCRIPT_OP_ENUM)
#undef SCRIPT_OP_ENUM
};

// The stack effect of each instruction, from the table.
constexpr int kStackEffect[] = {
#define SCRIPT_OP_STACK(name, n, stack, effect) stack,
    SCRIPT_OPCODES(SCRIPT_OP_STACK)
#undef SCRIPT_OP_STACK
};

}  // namespace script
