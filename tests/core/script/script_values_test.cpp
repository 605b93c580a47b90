// Values that must keep their value and type wherever they travel: constants of every type, Single and
// Currency storage, dynamic arrays shared by reference, ordinals at their type's bounds, Variants meeting
// Booleans, text, Null and Unassigned; and names that scripts may reuse. Each script's procedure Run prints
// what it computed; the expected lines are what a Pascal programmer expects of the same code.
#include <gtest/gtest.h>

#include "script_test_util.h"

namespace {

// One script and the exact text it must print. The test compiles the script, calls its Run
// procedure and compares the collected lines, so a case checks values only through what the script
// turns into text.
struct Case {
    // Becomes the last part of the test's name through CaseName, so it must be unique within its
    // array and hold only letters, digits and underscores, as GoogleTest demands of parameter
    // names.
    const char* name;
    // Engine::Compile splits it at each \n. Run takes no parameters, because Engine::Call passes
    // none, and Print is the host routine that the Engine registers.
    const char* script;  // declares procedure Run
    // One element per Print call, in call order. The vectors are compared whole, so an extra,
    // missing or reordered line fails the case.
    std::vector<std::string> printed;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as Case. Without it, a failure would show the parameter as raw bytes instead of its
// name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Holds no state: each test builds an Engine of its own, so cases cannot influence each other. One
// fixture serves all the Case arrays, and the prefix given at instantiation (Constants, Singles
// and so on) keeps their tests apart.
class ScriptValues : public ::testing::TestWithParam<Case> {};

TEST_P(ScriptValues, PrintsWhatItShould) {
    const Case& c = GetParam();
    script_test::Engine e;
    // ASSERT rather than EXPECT, since there is no point in calling Run after a failed
    // compilation. The first compiler message goes into the failure text.
    ASSERT_TRUE(e.Compile(c.script)) << e.FirstMessage();
    // The returned value is ignored, as Run reports through Print. A run-time error in the script
    // leaves Call as an exception and fails the test before the lines are compared.
    e.Call("Run");
    EXPECT_EQ(e.printed, c.printed);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// Untyped and typed constants: the value and the type of the expression that declares them.
const Case kConstants[] = {
    {"FloatsKeepTheirValue",
     "const Half = 0.5; Big = 1.5E300; Neg = -Half; Sum = Half + 2; Ratio = 7 / 2; Local = 3;\n"
     "procedure Run;\n"
     "const Inner = Half * Local;\n"
     "var D: Double;\n"
     "begin\n"
     "  D := Half; Print(FloatToStr(D) + ' ' + FloatToStr(Big) + ' ' + FloatToStr(Neg));\n"
     "  Print(FloatToStr(Sum) + ' ' + FloatToStr(Ratio) + ' ' + FloatToStr(Inner));\n"
     "  if (Half > 0.4) and (Neg < 0) then Print('compared');\n"
     "  Print(IntToStr(Round(Sum * 4)));\n"
     "end;\n",
     {"0.5 1.5E300 -0.5", "2.5 3.5 1.5", "compared", "10"}},
    {"OrdinalsAndTextKeepTheirType",
     "type TE = (ea, eb, ec);\n"
     "const Huge = 9000000000000; Card = 4000000000; Last = ec; Ch = 'x'; Code = #65; Text = 'ab' + 'cd';\n"
     "  Both = Huge + Card; Yes = not False;\n"
     "procedure Run;\n"
     "var I: Int64; C: Cardinal; E: TE; X: Char;\n"
     "begin\n"
     "  I := Huge; C := Card; E := Last; X := Ch;\n"
     "  Print(IntToStr(I) + ' ' + IntToStr(C) + ' ' + IntToStr(Ord(E)) + ' ' + X + Code + ' ' + Text);\n"
     "  Print(IntToStr(Both) + ' ' + IntToStr(Card * 2));\n"
     "  if Yes and (Last = ec) and (Succ(eb) = Last) then Print('typed');\n"
     "end;\n",
     {"9000000000000 4000000000 2 xA abcd", "9004000000000 8000000000", "typed"}},
    {"TypedConstantsTakeTheirDeclaredType",
     "const S: Single = 0.1; C: Currency = 1.23456; B: Byte = 200; D: Double = 1;\n"
     "procedure Run;\n"
     "begin\n"
     "  Print(FloatToStr(S) + ' ' + FloatToStr(C) + ' ' + IntToStr(B + 100) + ' ' + FloatToStr(D / 4));\n"
     "end;\n",
     {"0.100000001490116 1.2346 300 0.25"}},
};

// Both is 9000000000000 + 4000000000 = 9004000000000 and Card * 2 is 8000000000, so folding must
// not wrap at 32 bits. Inner shows a local constant built from global ones: 0.5 * 3 = 1.5. B + 100
// gives 300, because the sum is wider than the Byte that holds 200. The typed constants are
// converted when declared: 1.23456 becomes 1.2346 as Currency, and 0.1 as Single shows its
// rounding error once printed with 15 digits.
INSTANTIATE_TEST_SUITE_P(Constants, ScriptValues, ::testing::ValuesIn(kConstants), CaseName);

// A Single holds 24 bits of mantissa wherever it is stored; arithmetic among Singles and integers stays
// Single, a Double taking part makes it Double.
const Case kSingles[] = {
    {"RoundedWhereverStored",
     "type TR = record S: Single; end;\n"
     "var G: Single;\n"
     "function Half(X: Single): Single; begin Result := X / 2; end;\n"
     "procedure SetIt(var S: Single); begin S := 0.2; end;\n"
     "procedure Run;\n"
     "var S: Single; A: array[0..1] of Single; D: array of Single; R: TR; V: Variant;\n"
     "begin\n"
     "  A[1] := 0.1; SetArrayLength(D, 1); D[0] := 0.1; R.S := 0.1; G := 0.1;\n"
     "  Print(FloatToStr(A[1]) + ' ' + FloatToStr(D[0]) + ' ' + FloatToStr(R.S) + ' ' + FloatToStr(G));\n"
     "  Print(FloatToStr(Half(0.3)));\n"
     "  SetIt(S); Print(FloatToStr(S));\n"
     "  V := 0.1; S := V; Print(FloatToStr(S) + ' ' + IntToStr(VarType(V)));\n"
     "  V := S; Print(IntToStr(VarType(V)));\n"
     "  S := StrToFloat('0.1'); Print(FloatToStr(-S));\n"
     "end;\n",
     {"0.100000001490116 0.100000001490116 0.100000001490116 0.100000001490116", "0.150000005960464",
      "0.200000002980232", "0.100000001490116 5", "4", "-0.100000001490116"}},
    {"ArithmeticStaysSingleUntilADoubleJoins",
     "procedure Run;\n"
     "var S, T: Single; D: Double; I: Integer;\n"
     "begin\n"
     "  S := 0.1; T := 0.2; D := 0.2; I := 16777217;\n"
     "  Print(FloatToStr(S + T) + ' ' + FloatToStr(S + D));\n"
     "  Print(FloatToStr(S * 0 + I) + ' ' + FloatToStr(I / 1));\n"
     "  if S = 0.1 then Print('equal') else Print('compared as Double');\n"
     "end;\n",
     {"0.300000011920929 0.300000001490116", "16777216 16777217", "compared as Double"}},
};

INSTANTIATE_TEST_SUITE_P(Singles, ScriptValues, ::testing::ValuesIn(kSingles), CaseName);

// Currency is fixed point with four decimals: every conversion and every operation rounds half to even;
// a Double converts as the decimal number it stands for, so 0.00015 (a double just below it) is a tie.
const Case kCurrencies[] = {
    {"RoundsEveryOperationToFourDecimals",
     "procedure Run;\n"
     "var C, K: Currency; I: Int64;\n"
     "begin\n"
     "  C := 0.00005; K := 0.00015; Print(FloatToStr(C) + ' ' + FloatToStr(K) + ' ' + FloatToStr(-K));\n"
     "  C := 2; K := 3; Print(FloatToStr(C / K * 3) + ' ' + FloatToStr(C / K * K));\n"
     "  C := 10; I := 3; Print(FloatToStr(C * I) + ' ' + FloatToStr(C / I) + ' ' + FloatToStr(I / C));\n"
     "  C := 0.0001; K := 0.5; Print(FloatToStr(C * C) + ' ' + FloatToStr(C * K));\n"
     "  K := 1.5; Print(FloatToStr(C * K) + ' ' + FloatToStr(C * 1.5));\n"  // the second in Double
     "  C := 900000000000000.5; Print(IntToStr(Trunc(C)));\n"
     "end;\n",
     {"0 0.0002 -0.0002", "2.0001 2.0001", "30 3.3333 0.3", "0 0", "0.0002 0.00015", "900000000000000"}},
    {"ComparesAndConvertsExactly",
     "type TR = record C: Currency; end;\n"
     "procedure Run;\n"
     "var C: Currency; R: TR; V: Variant; D: Double;\n"
     "begin\n"
     "  C := 10; if (C > 9.99995) and (C = 10) and (C < 10.00001) then Print('compared');\n"
     "  C := 2.5; Print(IntToStr(Round(C)) + ' ' + IntToStr(Trunc(C)));\n"
     "  C := -C; Print(FloatToStr(C) + ' ' + FloatToStr(Abs(C)));\n"
     "  R.C := 1.23456; V := R.C; C := V; Print(FloatToStr(C) + ' ' + IntToStr(VarType(V)));\n"
     "  V := 0.33335; C := V; D := C; Print(FloatToStr(D));\n"  // the double just below it reads as a tie
     "  V := 0.33334999; C := V; D := C; Print(FloatToStr(D));\n"
     "end;\n",
     {"compared", "2 2", "-2.5 2.5", "1.2346 6", "0.3334", "0.3333"}},
};

INSTANTIATE_TEST_SUITE_P(Currencies, ScriptValues, ::testing::ValuesIn(kCurrencies), CaseName);

// Dynamic arrays are references; static arrays and records are values that hold them.
const Case kArrays[] = {
    {"DynamicArraysShare",
     "type TA = array of Integer; TR = record N: Integer; end; TM = array of TA;\n"
     "function Make(N: Integer): TA; begin SetArrayLength(Result, N); end;\n"
     "procedure Poke(A: TA); begin A[0] := 7; end;\n"
     "procedure Grow(var A: TA); begin SetArrayLength(A, 3); A[2] := 9; end;\n"
     "procedure Run;\n"
     "var A, B: TA; R: array of TR; Q: array of TR; M, M2: TM;\n"
     "begin\n"
     "  A := Make(2); B := A; B[1] := 5; Poke(B); Print(IntToStr(A[0]) + ' ' + IntToStr(A[1]));\n"
     "  Grow(B); Print(IntToStr(GetArrayLength(A)) + ' ' + IntToStr(GetArrayLength(B)) + ' ' + IntToStr(B[2]));\n"
     "  SetArrayLength(R, 1); Q := R; Q[0].N := 4; Print(IntToStr(R[0].N));\n"
     "  SetArrayLength(M, 1); M[0] := A; M2 := M; M2[0][1] := 8; Print(IntToStr(A[1]) + ' ' + IntToStr(M[0][1]));\n"
     "end;\n",
     {"7 5", "2 3 9", "4", "8 8"}},
    {"ResizingASharedArrayGivesItItsOwnElements",
     "procedure Run;\n"
     "var A, B: array of String;\n"
     "begin\n"
     "  SetArrayLength(A, 2); A[0] := 'a'; B := A;\n"
     "  SetArrayLength(B, 3); B[0] := 'b'; B[2] := 'c';\n"
     "  Print(A[0] + IntToStr(GetArrayLength(A)) + ' ' + B[0] + IntToStr(GetArrayLength(B)) + B[2]);\n"
     "  A := B; SetArrayLength(A, 1); A[0] := 'x'; Print(A[0] + ' ' + B[0]);\n"
     "  SetLength(B, 2); B[1] := 'y'; Print(B[0] + B[1]);\n"
     "end;\n",
     {"a2 b3c", "x b", "by"}},
    {"StaticArraysAndRecordsStayValues",
     "type TS = array[1..2] of Integer; TR = record S: TS; D: array of Integer; end;\n"
     "procedure Run;\n"
     "var X, Y: TS; P, Q: TR; W: array[0..1] of array of Integer;\n"
     "begin\n"
     "  X[1] := 1; Y := X; Y[1] := 2; Print(IntToStr(X[1]) + ' ' + IntToStr(Y[1]));\n"
     "  SetArrayLength(P.D, 1); P.S := X; Q := P; Q.S[1] := 3; Q.D[0] := 4;\n"
     "  Print(IntToStr(P.S[1]) + ' ' + IntToStr(P.D[0]));\n"
     "  SetArrayLength(W[0], 1); X[2] := 0; W[1] := W[0]; W[1][0] := 6; Print(IntToStr(W[0][0]));\n"
     "end;\n",
     {"1 2", "1 4", "6"}},
    {"StaticArraysPassToOpenArrayParameters",
     "function Sum(const A: array of Integer): Integer; var I: Integer;\n"
     "begin Result := 0; for I := Low(A) to High(A) do Result := Result + A[I] * (I + 1); end;\n"
     "procedure Clear(A: array of Integer); begin A[0] := 0; end;\n"
     "type TR = record V: array[5..6] of Integer; end;\n"
     "procedure Run;\n"
     "var S: array[-1..1] of Integer; R: TR;\n"
     "begin\n"
     "  S[-1] := 1; S[0] := 2; S[1] := 3; Print(IntToStr(Sum(S)));\n"
     "  Clear(S); Print(IntToStr(S[-1]));\n"
     "  R.V[5] := 4; R.V[6] := 5; Print(IntToStr(Sum(R.V)));\n"
     "end;\n",
     {"14", "1", "14"}},
};

// Poke takes its array by value and still changes A[0], since only the reference is copied; Grow
// resizes B alone, so A stays at length 2. Copying record P to Q separates the static S (P.S[1]
// stays 1) but shares the dynamic D (P.D[0] becomes 4). An open array parameter counts from 0
// whatever the bounds of the argument: S[-1..1] sums to 1*1 + 2*2 + 3*3 = 14. Clear works on a
// copy of the static array, so S[-1] stays 1.
INSTANTIATE_TEST_SUITE_P(Arrays, ScriptValues, ::testing::ValuesIn(kArrays), CaseName);

// Ordinals at the ends of their types: a for loop that reached the type's last (first) value leaves its
// variable there; Pred and Succ wrap within the argument's type.
const Case kBounds[] = {
    {"ForLoopsEndingAtTheTypeBound",
     "type TE = (e0, e1, e2);\n"
     "var GB: Byte;\n"
     "procedure Run;\n"
     "var B: Byte; L: Int64; C: Char; F: Boolean; E: TE; SI: SmallInt; I: Integer; S: String;\n"
     "begin\n"
     "  for GB := 254 to 255 do ; for L := 9223372036854775806 to 9223372036854775807 do ;\n"
     "  S := IntToStr(GB) + ' ' + IntToStr(L);\n"
     "  for L := Low(Int64) + 1 downto Low(Int64) do ; S := S + ' ' + IntToStr(L);\n"
     "  for C := #250 to #255 do ; for F := False to True do ; for E := e2 downto e0 do ;\n"
     "  for SI := -32767 downto -32768 do ; S := S + ' ' + IntToStr(Ord(C)) + ' ' + IntToStr(Ord(F)) + ' ' + IntToStr(Ord(E)) + ' ' + IntToStr(SI);\n"
     "  Print(S);\n"
     "  for B := 250 to 255 do if B = 252 then Break; for I := 5 to 4 do ; for E := e0 to e1 do ;\n"
     "  Print(IntToStr(B) + ' ' + IntToStr(I) + ' ' + IntToStr(Ord(E)));\n"
     "end;\n",
     {"255 9223372036854775807 -9223372036854775808 255 1 0 -32768", "252 5 2"}},
    {"PredAndSuccWrapInTheirType",
     "type TE = (e0, e1, e2);\n"
     "procedure Run;\n"
     "var B: Byte; SI: ShortInt; W: Word; I: Integer; L: Int64; C: Char; E: TE;\n"
     "begin\n"
     "  B := 255; SI := -128; W := 0; I := 2147483647; L := Low(Int64); C := #255;\n"
     "  Print(IntToStr(Succ(B)) + ' ' + IntToStr(Pred(SI)) + ' ' + IntToStr(Pred(W)) + ' ' + IntToStr(Succ(I)) + ' ' + IntToStr(Pred(L)));\n"
     "  Print(IntToStr(Ord(Succ(C))) + ' ' + IntToStr(Ord(Succ(e1))) + ' ' + IntToStr(Ord(Pred(e0))));\n"
     "  E := e2; Inc(E); Print(IntToStr(Ord(E)) + ' ' + IntToStr(Succ(B) + 1));\n"
     "end;\n",
     {"0 127 65535 -2147483648 9223372036854775807", "0 2 255", "3 1"}},
};

// A loop ending at its type's bound has to stop before stepping: 255 + 1 in a Byte would wrap to 0
// and the loop would never end. With room left, the variable ends one past the limit, so e0 to e1
// leaves 2; 5 to 4 runs no pass and leaves 5; Break leaves 252. Enumerations wrap as bytes, not at
// their last name: Pred(e0) is 255, and Inc on e2 gives 3.
INSTANTIATE_TEST_SUITE_P(Bounds, ScriptValues, ::testing::ValuesIn(kBounds), CaseName);

// Variants: True is -1 as a number, text in arithmetic is a Double, Null is below every other value and
// Unassigned is the empty string beside text.
const Case kVariants[] = {
    {"TrueIsMinusOne",
     "procedure Run;\n"
     "var V, W: Variant; L: Int64; D: Double; C: Currency;\n"
     "begin\n"
     "  V := True; L := V; D := V; C := V; W := V; Inc(W);\n"
     "  Print(IntToStr(L) + ' ' + FloatToStr(D) + ' ' + FloatToStr(C) + ' ' + IntToStr(W));\n"
     "  W := 2.5; W := V * W; Print(FloatToStr(W));\n"
     "  W := True; if V = W then Print('true = true');\n"
     "  W := False; L := W; if V <> W then Print('true <> false ' + IntToStr(L));\n"
     "end;\n",
     {"-1 -1 -1 0", "-2.5", "true = true", "true <> false 0"}},
    {"TextInArithmeticIsADouble",
     "procedure Run;\n"
     "var V, W, U: Variant;\n"
     "begin\n"
     "  V := '10'; W := '4'; U := V - W; Print(IntToStr(VarType(U)) + ' ' + FloatToStr(U));\n"
     "  U := V + W; Print(IntToStr(VarType(U)) + ' ' + U);\n"
     "  U := V div 3; Print(IntToStr(VarType(U)) + ' ' + IntToStr(U));\n"
     "  U := 1; U := U + '1.5'; Print(IntToStr(VarType(U)) + ' ' + FloatToStr(U));\n"
     "  if V > 9 then Print('10 > 9');\n"
     "end;\n",
     {"5 6", "256 104", "3 3", "5 2.5", "10 > 9"}},
    {"NullAndUnassignedInComparisons",
     "procedure Run;\n"
     "var N, M, E, X: Variant; S: String;\n"
     "begin\n"
     "  N := Null; M := Null; X := -1000; S := '';\n"
     "  if (N >= M) and (N <= M) and not (N < M) then S := S + 'a';\n"
     "  if (N < X) and (N <= X) and not (N > X) and (X > N) and (X <> N) then S := S + 'b';\n"
     "  if (N < E) and (E > N) then S := S + 'c';\n"
     "  X := ''; if (E <> X) and (E < X) and (X > E) then S := S + 'd';\n"  // Unassigned is below every value
     "  X := 'a'; if (E < X) and not (E = X) then S := S + 'e';\n"
     "  X := 0; if (E <> X) and (E < X) and (X >= E) then S := S + 'f';\n"
     "  X := -1000; if (E < X) and (E <= X) and not (E >= X) then S := S + 'g';\n"
     "  X := False; if (E < X) and (E <> X) then S := S + 'h';\n"
     "  X := Unassigned; if (E = X) and (E <= X) and (E >= X) then S := S + 'i';\n"
     "  if E = M then S := S + 'x';\n"
     "  Print(S);\n"
     "end;\n",
     {"abcdefghi"}},
};

// Minus on '10' and '4' gives the Double 6, but plus joins the texts to '104' (VarType 256), and
// div gives an Integer. '10' > 9 holds only as numbers, because as text '10' sorts before '9'. In
// the last script each passed condition adds its letter, so a gap in abcdefghi names the failed
// line, and an x would mean that Unassigned equals Null. The order tested is Null, then
// Unassigned, then the other values, even the empty string.
INSTANTIATE_TEST_SUITE_P(Variants, ScriptValues, ::testing::ValuesIn(kVariants), CaseName);

// Names: built-in types and routines may name variables, parameters and fields, which hide them.
const Case kNames[] = {
    {"BuiltinTypesAndRoutinesAsNames",
     "type TR = record Length: Integer; Word: String; end;\n"
     "var Cardinal: String; Trim: Integer;\n"
     "function Twice(Copy: Integer; Single: String): String; begin Result := IntToStr(Copy * 2) + Single; end;\n"
     "procedure Run;\n"
     "var Currency, Pi, Length: Integer; Round: Double; Null: Boolean; R: TR;\n"
     "begin\n"
     "  Cardinal := 'c'; Trim := 2; Currency := 3; Pi := 4; Length := 5; Round := 0.5; Null := True;\n"
     "  R.Length := 6; R.Word := 'w';\n"
     "  Print(Cardinal + IntToStr(Trim + Currency + Pi + Length) + FloatToStr(Round) + R.Word + IntToStr(R.Length));\n"
     "  if Null then Print(Twice(7, 's'));\n"
     "end;\n",
     {"c140.5w6", "14s"}},
    {"CaseOnCharExpressions",
     "const K = 'x';\n"
     "procedure Run;\n"
     "var S: String;\n"
     "begin\n"
     "  S := 'hello';\n"
     "  case S[1] of 'a'..'m': S := S + '1'; 'n'..'z': S := S + '2'; end;\n"
     "  case 'q' of 'a'..'m': S := S + '3'; 'n'..'z': S := S + '4'; end;\n"
     "  case K of 'a'..'w': S := S + '5'; else S := S + '6'; end;\n"
     "  case Chr(66) of 'A', 'C'..'Z': S := S + '7'; 'B': S := S + '8'; end;\n"
     "  case UpperCase(S)[2] of 'E': S := S + '9'; end;\n"
     "  Print(S);\n"
     "end;\n",
     {"hello14689"}},
    // A parameter may be named like a built-in constant and hides it in its routine; elsewhere the
    // constant keeps its meaning. A variable may not take such a name (see the rejected names).
    {"BuiltinConstantsAsParameters",
     "function Pick(True: Integer; varInteger: String; erCustomError: Boolean): String;\n"
     "begin\n"
     "  if erCustomError then Result := IntToStr(True) + varInteger else Result := 'no';\n"
     "end;\n"
     "procedure MaxIntToo(const MaxInt: Double); begin Print(FloatToStr(MaxInt / 2)); end;\n"
     "procedure Run;\n"
     "begin\n"
     "  Print(Pick(3, 'x', True) + ' ' + IntToStr(varInteger) + ' ' + IntToStr(erCustomError));\n"
     "  MaxIntToo(5); Print(IntToStr(MaxInt));\n"
     "end;\n",
     {"3x 3 24", "2.5", "2147483647"}},
};

INSTANTIATE_TEST_SUITE_P(Names, ScriptValues, ::testing::ValuesIn(kNames), CaseName);

// Scripts that must not compile, each with the line of the first error.
struct Rejected {
    const char* name;
    // Must fail to compile; it is never run, so it needs no Run procedure.
    const char* script;
    // Counted from 1 over the lines that \n separates.
    int line;
};

void PrintTo(const Rejected& c, std::ostream* os) { *os << c.name; }

const Rejected kRejectedNames[] = {
    {"BuiltinConstantAsGlobal", "var\n  X: Integer;\n  True: Integer;\n", 3},
    {"BuiltinConstantAsLocalConstant", "procedure P;\nconst\n  MaxInt = 5;\nbegin\nend;\n", 3},
    {"BuiltinConstantAsRoutine", "procedure Run;\nbegin\nend;\nfunction erException: Integer;\nbegin\nend;\n", 4},
    {"NilAsGlobal", "var\n  A: Integer;\n  Nil: Integer;\n", 3},
    {"NilAsParameter", "procedure P(A: Integer;\n  Nil: Integer);\nbegin\nend;\n", 2},
    {"NilAsField", "type\n  TR = record\n    Nil: Integer;\n  end;\n", 3},
    {"NilInAnExpression", "procedure P;\nvar I: Integer;\nbegin\n  I := Nil;\nend;\n", 4},
};

// A fixture of its own, because the parameter type is part of the fixture and GetParam must return
// a Rejected here.
class ScriptValuesRejects : public ::testing::TestWithParam<Rejected> {};

TEST_P(ScriptValuesRejects, AtTheLineOfTheMistake) {
    const Rejected& c = GetParam();
    script_test::Engine e;
    // Stops if the script compiles, since the message checked below is expected only from a failed
    // compilation.
    ASSERT_FALSE(e.Compile(c.script));
    std::string message = e.FirstMessage();
    EXPECT_EQ(message.rfind("[Error] (" + std::to_string(c.line) + ":", 0), 0u) << message;
}

// The prefix Names is used above too, but the suite name differs, so the full test names do not
// clash. CaseName cannot be reused, as it takes the parameter info of a Case.
INSTANTIATE_TEST_SUITE_P(Names, ScriptValuesRejects, ::testing::ValuesIn(kRejectedNames),
                         [](const ::testing::TestParamInfo<Rejected>& info) { return std::string(info.param.name); });

// Each routine must end with a run-time error.
TEST(ScriptValuesErrors, RealOverflowsAreRuntimeErrors) {
    // Compiled once and shared by all the calls below, so the engine must also remain usable after
    // a routine has ended with an error.
    script_test::Engine e;
    // Currency is a 64-bit integer scaled by 10000, so its largest value is 922337203685477.5807:
    // adding 1 to 922337203685477 passes it, and so does the Int64 922337203685478. A Single ends
    // near 3.4E38, which 1e39 and 1e30 * 1e30 exceed. SingleOverflow goes through the variable D
    // because a constant that is too large would already be refused by the compiler.
    // CurrencyByZero never assigns K and relies on locals starting at zero.
    ASSERT_TRUE(e.Compile("procedure SingleOverflow; var S: Single; D: Double; begin D := 1e39; S := D; end;\n"
                          "procedure SingleProduct; var S: Single; begin S := 1e30; S := S * S; end;\n"
                          "procedure CurrencySum; var C: Currency; begin C := 922337203685477; C := C + 1; end;\n"
                          "procedure CurrencyFromInt64; var C: Currency; I: Int64; begin I := 922337203685478; C := I; end;\n"
                          "procedure CurrencyByZero; var C, K: Currency; begin C := 1; C := C / K; end;\n"
                          "procedure CurrencyProduct; var C: Currency; begin C := 1e10; C := C * C; end;\n"))
        << e.FirstMessage();
    // These names must match the procedures declared above, since Call throws std::runtime_error
    // for a name it cannot find.
    for (const char* name : {"SingleOverflow", "SingleProduct", "CurrencySum", "CurrencyFromInt64", "CurrencyByZero",
                             "CurrencyProduct"}) {
        EXPECT_THROW(e.Call(name), script::RuntimeError) << name;
    }
}

TEST(ScriptValuesErrors, RealConstantOverflowsAreCompileErrors) {
    // 1e15 scaled by 10000 is 1e19, above the 64-bit limit of about 9.22e18. In the third script C
    // itself fits, as 9e18, and only the folded C * 2 is too large, so the overflow has to be
    // noticed while computing D.
    for (const char* script : {"const S: Single = 1e39;\n", "const C: Currency = 1e15;\n",
                               "const C: Currency = 900000000000000; D = C * 2;\n"}) {
        // A new engine for each script, so the first message belongs to this script and not to the
        // one before.
        script_test::Engine e;
        EXPECT_FALSE(e.Compile(script)) << script;
        EXPECT_EQ(e.FirstMessage().rfind("[Error] (1:", 0), 0u) << e.FirstMessage();
    }
}

}  // namespace
