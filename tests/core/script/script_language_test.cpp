// Language behaviour beyond the conformance corpus: each case is a script whose routine Run prints lines.
#include <gtest/gtest.h>

#include "script_test_util.h"

namespace {

// Runs small Pascal scripts through the script engine and compares the lines they print with the
// lines expected. The first test is parameterised over a table: each entry supplies a whole
// script, which is compiled, has its Run routine called, and is judged only by what the engine
// collected in printed. The second test writes its own script instead, pairing string values with
// literals under six relations, and works out the expected answers in C++ while it builds the
// source. Both tests make a fresh engine, so no script sees the globals or output of another.
struct Case {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    const char* script;
    // One entry for each Print call, in the order of the calls. The comparison is of the whole
    // list, so an extra, missing or reordered line fails the case.
    std::vector<std::string> printed;
};

// Each script must declare a routine Run without parameters. The expected text often glues values
// together: "p33 q310" is the name p3 with X 3, then the name q3 with X 10. In
// ForFinalValueIsEvaluatedOnce the first loop runs 5 times although N falls to 0, and 10 downto 3
// runs 8 times, so K is 13; a bound read again on each pass would stop the first loop after 3
// rounds.
const Case kCases[] = {
    {"BreakInsideTryFinallyLeavesTheLoop",
     "procedure Run;\nvar I: Integer;\nbegin\n  for I := 1 to 5 do\n  begin\n    try\n      if I = 3 then Break;\n"
     "      Print('body ' + IntToStr(I));\n    finally\n      Print('finally ' + IntToStr(I));\n    end;\n  end;\n"
     "  Print('after ' + IntToStr(I));\nend;\n",
     {"body 1", "finally 1", "body 2", "finally 2", "finally 3", "after 3"}},
    {"ContinueInsideTryExceptGoesOn",
     "procedure Run;\nvar I: Integer; S: String;\nbegin\n  S := '';\n  for I := 1 to 4 do\n    try\n"
     "      if I = 2 then Continue;\n      S := S + IntToStr(I);\n    except\n    end;\n  Print(S);\nend;\n",
     {"134"}},
    {"ExitRunsEveryFinally",
     "function F: Integer;\nbegin\n  Result := 1;\n  try\n    try\n      Result := 2;\n      Exit;\n    finally\n"
     "      Print('inner');\n    end;\n  finally\n    Print('outer');\n  end;\n  Result := 3;\nend;\n"
     "procedure Run;\nbegin\n  Print(IntToStr(F));\nend;\n",
     {"inner", "outer", "2"}},
    {"FinallyRunsWhenAnErrorPassesAndTheErrorGoesOn",
     "procedure Run;\nbegin\n  try\n    try\n      RaiseException(erCustomError, 'inner');\n    finally\n"
     "      Print('finally');\n    end;\n  except\n    Print('caught ' + ExceptionParam);\n  end;\nend;\n",
     {"finally", "caught inner"}},
    {"RecordsAreValues",
     "type\n  TPoint = record\n    X, Y: Integer;\n    Name: String;\n  end;\n"
     "function Make(X: Integer): TPoint;\nbegin\n  Result.X := X;\n  Result.Name := 'p' + IntToStr(X);\nend;\n"
     "procedure Run;\nvar P, Q: TPoint;\nbegin\n  P := Make(3);\n  Q := P;\n  Q.X := 10;\n  Q.Name[1] := 'q';\n"
     "  Print(P.Name + IntToStr(P.X) + ' ' + Q.Name + IntToStr(Q.X));\nend;\n",
     {"p33 q310"}},
    {"VarParameterOfAnArrayElement",
     "var A: array of Integer;\nprocedure Bump(var N: Integer);\nbegin\n  N := N + 1;\nend;\n"
     "procedure Run;\nbegin\n  SetArrayLength(A, 2);\n  A[1] := 5;\n  Bump(A[1]);\n  Bump(A[1]);\n"
     "  Print(IntToStr(A[1]));\nend;\n",
     {"7"}},
    // The element reference keeps the old elements alive: the array resized under it gets its own, and the
    // write lands in the old ones, never in freed memory.
    {"ResizingAnArrayUnderAVarParameterIsNoCrash",
     "var A: array of Integer;\nprocedure Shrink(var N: Integer);\nbegin\n  SetArrayLength(A, 0);\n  N := 1;\nend;\n"
     "procedure Run;\nbegin\n  SetArrayLength(A, 3);\n  try\n    Shrink(A[2]);\n  except\n    Print('caught');\n  end;\n"
     "  Print(IntToStr(GetArrayLength(A)));\nend;\n",
     {"0"}},
    {"IntegerKindsWrap",
     "procedure Run;\nvar B: Byte; W: Word; C: Cardinal; I: Integer; L: Int64;\nbegin\n  B := 255; B := B + 1;\n"
     "  W := 65535; Inc(W);\n  C := 0; C := C - 1;\n  I := 2147483647; I := I + 1;\n  L := 2147483647; L := L + 1;\n"
     "  Print(IntToStr(B) + ' ' + IntToStr(W) + ' ' + IntToStr(C) + ' ' + IntToStr(I) + ' ' + IntToStr(L));\nend;\n",
     {"0 0 4294967295 -2147483648 2147483648"}},
    {"CaseOnCharWithRangesAndElse",
     "procedure Run;\nvar C: Char;\nbegin\n  for C := 'a' to 'f' do\n    case C of\n      'a'..'b': Print('ab');\n"
     "      'd', 'f': Print('df');\n    else\n      Print('other');\n    end;\nend;\n",
     {"ab", "ab", "other", "df", "other", "df"}},
    {"StaticArraysOfTwoDimensions",
     "procedure Run;\nvar M: array[1..2, 0..1] of Integer; I, J: Integer; S: String;\nbegin\n"
     "  for I := 1 to 2 do for J := 0 to 1 do M[I][J] := I * 10 + J;\n  S := '';\n"
     "  for I := 1 to 2 do for J := 0 to 1 do S := S + IntToStr(M[I, J]) + ' ';\n  Print(S);\nend;\n",
     {"10 11 20 21 "}},
    {"AppendingToItselfReadsTheOldValue",
     "procedure Run;\nvar S: String;\nbegin\n  S := 'ab';\n  S := S + S + 'c';\n  Print(S);\nend;\n",
     {"ababc"}},
    {"AppendingThroughAVarParameter",
     "procedure Add(var S: String; const T: String);\nbegin\n  S := S + T + '.';\nend;\n"
     "procedure Run;\nvar X: String;\nbegin\n  X := 'ab';\n  Add(X, X);\n  Add(X, 'c');\n  Print(X);\nend;\n",
     {"abab.c."}},
    {"TypeAliasesAreTheSameType",
     "type\n  TRec = record\n    A: Integer;\n  end;\n  TAlias = TRec;\n  TArr = array of Integer;\n"
     "procedure Run;\nvar R: TRec; Q: TAlias; X: TArr; Y: array of Integer;\nbegin\n  R.A := 5;\n  Q := R;\n"
     "  SetArrayLength(X, 2);\n  Y := X;\n  Print(IntToStr(Q.A) + IntToStr(Length(Y)));\nend;\n",
     {"52"}},
    // Where the reference engine errs (tests/conformance/cases/README.md), what a Pascal programmer expects.
    {"ForFinalValueIsEvaluatedOnce",
     "function Limit(var Calls: Integer): Integer;\nbegin\n  Calls := Calls + 1;\n  Result := 3;\nend;\n"
     "procedure Run;\nvar N, I, K, Calls: Integer;\nbegin\n  N := 5; K := 0;\n  for I := 1 to N do begin N := N - 1; K := K + 1; end;\n"
     "  Calls := 0;\n  for I := 10 downto Limit(Calls) do K := K + 1;\n"
     "  Print(IntToStr(K) + ' ' + IntToStr(N) + ' ' + IntToStr(Calls));\nend;\n",
     {"13 0 1"}},
    {"CharactersAndCastsAboveTheAsciiRange",
     "procedure Run;\nvar I: Integer; S: String; C: Char;\nbegin\n  I := 200; S := Chr(I) + #233;\n"
     "  Print(IntToStr(Ord(Chr(I))) + ' ' + IntToStr(Length(S)) + ' ' + IntToStr(Ord(S[2])) + ' ' + IntToStr(Ord(Chr(233))));\n"
     "  I := 300; Print(IntToStr(Byte(I)) + ' ' + IntToStr(Byte(300)));\n"
     "  I := -1; Print(IntToStr(Cardinal(I)) + ' ' + IntToStr(Cardinal(-1)));\n"
     "  I := 65; C := Char(I); Print(C + Char(66) + ' ' + IntToStr(Integer(C)) + ' ' + IntToStr(Integer('A')));\nend;\n",
     {"200 2 233 233", "44 44", "4294967295 4294967295", "AB 65 65"}},
    {"BreakAndContinueInAnExceptHandlerLeaveTheLoop",
     "procedure Run;\nvar I, K: Integer; S: String;\nbegin\n  S := '';\n  for I := 1 to 10 do\n  begin\n    try\n"
     "      RaiseException(erCustomError, 'x');\n    except\n      S := S + IntToStr(I);\n      if I = 3 then Break;\n"
     "      Continue;\n    end;\n    S := S + 'never';\n  end;\n  K := 0;\n  while K < 10 do\n  begin\n    K := K + 1;\n"
     "    try\n      RaiseException(erCustomError, 'y');\n    except\n      if K = 2 then Break;\n    end;\n  end;\n"
     "  Print(S + ' ' + IntToStr(I) + ' ' + IntToStr(K));\nend;\n",
     {"123 3 2"}},
    {"DeepRecursionKeepsItsLocals",
     "function Sum(N: Integer): Integer;\nvar L: Integer; S: String;\nbegin\n  L := N; S := IntToStr(N);\n"
     "  if N = 0 then Result := 0 else Result := Sum(N - 1) + L;\n  if S <> IntToStr(L) then Result := -1;\nend;\n"
     "procedure Run;\nbegin\n  Print(IntToStr(Sum(100)) + ' ' + IntToStr(Sum(3000)));\nend;\n",
     {"5050 4501500"}},
    {"ARaisingFunctionLeavesItsTargetAlone",
     "var G: String;\nfunction Raiser: Integer;\nbegin\n  Result := 42;\n  RaiseException(erCustomError, 'boom');\nend;\n"
     "function RaiserS: String;\nbegin\n  Result := 'partial';\n  RaiseException(erCustomError, 'boom');\nend;\n"
     "procedure Run;\nvar X: Integer; A: array of Integer;\nbegin\n  X := 5; G := 'kept'; SetArrayLength(A, 1); A[0] := 7;\n"
     "  try X := Raiser; except end;\n  try G := RaiserS; except end;\n  try A[0] := Raiser; except end;\n"
     "  Print(IntToStr(X) + ' ' + G + ' ' + IntToStr(A[0]));\nend;\n",
     {"5 kept 7"}},
    {"VariantDivisionWithUnassigned",
     "procedure Run;\nvar V, E, U: Variant; S: String;\nbegin\n  V := 1; S := '';\n  U := V / 2; S := S + FloatToStr(U);\n"
     "  U := E / V; S := S + ' ' + FloatToStr(U);\n  U := E div V; S := S + ' ' + IntToStr(U);\n"
     "  try U := V / E; S := S + ' no'; except S := S + ' error'; end;\n"
     "  try U := V div E; S := S + ' no'; except S := S + ' error'; end;\n  Print(S);\nend;\n",
     {"0.5 0 0 error error"}},
    {"SinAndCosOfHugeArguments",
     "procedure Run;\nvar D: Double;\nbegin\n  D := 1E22; Print(FloatToStr(Sin(D)) + ' ' + FloatToStr(Cos(D)));\n"
     "  D := 1E10; Print(FloatToStr(Sin(D)) + ' ' + FloatToStr(Cos(D)));\n"
     "  D := -1E300; Print(FloatToStr(Sin(D)) + ' ' + FloatToStr(Cos(D)));\n"
     "  D := 3; Print(FloatToStr(Sin(D)) + ' ' + FloatToStr(Cos(D)));\nend;\n",
     {"-0.852200849767189 0.523214785395139", "-0.487506025087511 0.873119622676856",
      "0.817881912115909 -0.575386111957549", "0.141120008059867 -0.989992496600445"}},
    {"ScriptRoutineNamedLikeABuiltinIsCalled",
     "function Succ(X: Integer): Integer;\nbegin\n  Result := X + 100;\nend;\n"
     "procedure Run;\nbegin\n  Print(IntToStr(Succ(1)) + ' ' + IntToStr(Pred(1)));\nend;\n",
     {"101 0"}},
    {"LocalConstAndForwardDeclaration",
     "function Twice(N: Integer): Integer; forward;\nprocedure Run;\nconst K = 21;\nbegin\n  Print(IntToStr(Twice(K)));\nend;\n"
     "function Twice(N: Integer): Integer;\nbegin\n  Result := N * 2;\nend;\n",
     {"42"}},
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Case. Without it a failure would show the parameter as raw bytes instead of its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ScriptLanguage : public ::testing::TestWithParam<Case> {};

// The body is run once for each table entry, with GetParam giving the entry of the current run.
TEST_P(ScriptLanguage, PrintsWhatItShould) {
    const Case& c = GetParam();
    script_test::Engine e;
    // ASSERT ends the test here on a compile error, so Run is not looked for in a script that did
    // not compile, and the first compiler message is shown.
    ASSERT_TRUE(e.Compile(c.script)) << e.FirstMessage();
    // A run-time error that the script leaves uncaught comes out of Call as an exception, which
    // fails the test before the comparison.
    e.Call("Run");
    EXPECT_EQ(e.printed, c.printed);
}

// A new table entry becomes a test without further registration. The lambda names it after the
// entry; the default would be its index, which shifts when entries are inserted.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptLanguage, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A String variable compared with a literal takes a shorter path than two variables: both must agree
// with the byte order of the strings for every relation, the empty literal and a shared value included.
TEST(ScriptStringCompare, AVariableAgainstALiteralAgreesWithTwoVariables) {
    // The values cover the edges of an ordering: empty, equal, a prefix (D, DE, DEX), a difference
    // in the last character, another case, and a byte above 127 that would sort first if
    // characters were compared as signed.
    const std::vector<std::string> values = {"", "DE", "DF", "D", "DEX", "de", "\xC4"};
    const std::vector<std::string> literals = {"", "DE", "D", "\xC4"};
    // The order here is tied to the index tests on r in the inner loop; change both together.
    const char* relations[] = {"=", "<>", "<", "<=", ">", ">="};
    std::string source = "procedure Run;\nvar S, T: String;\nbegin\n";
    std::vector<std::string> expected;
    for (const std::string& v : values) {
        for (const std::string& k : literals) {
            // The text is put between quotes unescaped, so neither list may contain an apostrophe.
            source += "  S := '" + v + "';\n  T := '" + k + "';\n";
            // S := the literal itself shares the constant: the same object on both sides.
            if (v == k) source += "  S := '" + k + "';\n";
            for (int r = 0; r < 6; ++r) {
                // std::string compares characters as unsigned bytes and puts a prefix before the
                // longer string, so \xC4 comes after "de" and "D" before "DE".
                int c = v.compare(k);
                // For S = "D" and the literal "DE", c is negative, so the answers in the order of
                // relations are 0 1 1 1 0 0.
                bool holds = r == 0 ? c == 0 : r == 1 ? c != 0 : r == 2 ? c < 0 : r == 3 ? c <= 0 : r == 4 ? c > 0 : c >= 0;
                std::string rel = relations[r];
                source += "  if S " + rel + " '" + k + "' then Print('1') else Print('0');\n";
                source += "  if S " + rel + " T then Print('1') else Print('0');\n";
                // Pushed twice because the script prints two lines for each relation, the literal
                // form first and then the two variables.
                expected.push_back(holds ? "1" : "0");
                expected.push_back(holds ? "1" : "0");
            }
        }
    }
    source += "end;\n";
    script_test::Engine e;
    ASSERT_TRUE(e.Compile(source)) << e.FirstMessage();
    e.Call("Run");
    // The position of a mismatch identifies the comparison: an even index is the literal form, and
    // half the index counts relations, six to a pair. Index 50 gives 25, which is pair 4 and
    // relation 1: "DE" <> "" against the literal.
    EXPECT_EQ(e.printed, expected);
}

}  // namespace
