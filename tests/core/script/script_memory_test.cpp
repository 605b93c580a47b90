// The memory ceiling of the engine: every way a script can allocate is charged before the allocation,
// an allocation past the ceiling or one the system refuses is the run-time error "Out of memory" that
// try blocks catch, the values keep a valid state after it, and what dies is refunded exactly.
#include <gtest/gtest.h>

#include <new>

#include "script_test_util.h"

namespace {

using script_test::Engine;

constexpr std::uint64_t kCeiling = 4u << 20;

std::string ErrorOf(Engine& e, const std::string& routine) {
    try {
        e.Call(routine);
    } catch (const script::RuntimeError& err) {
        return err.Message() + " #" + std::to_string(err.Code());
    }
    return "returned";
}

// Each routine grows what it holds in locals along one allocation path until the ceiling stops it; the
// ceiling must end it (a path that is not charged would grow without end), and once its locals are gone
// the account is back where it was.
TEST(ScriptMemory, EveryAllocationPathMeetsTheCeilingAndIsRefunded) {
    struct Case {
        const char* name;
        const char* body;
    };
    const Case cases[] = {
        {"Concatenation", "var S: String;\nbegin\n  S := 'ab';\n  while True do S := S + S;\nend;"},
        {"Append", "var S: String;\nbegin\n  while True do S := S + 'abcdefghijklmnop';\nend;"},
        {"WideConcatenation", "var W: WideString;\nbegin\n  W := 'ab';\n  while True do W := W + W;\nend;"},
        {"StringToWide", "var S: String; W: array of WideString; I: Integer;\nbegin\n  S := StringOfChar('x', 100000);\n"
                         "  for I := 0 to MaxInt do begin\n    SetArrayLength(W, I + 1);\n    W[I] := S;\n  end;\nend;"},
        {"SetLengthOfAString", "var S: String; N: Integer;\nbegin\n  N := 1;\n"
                               "  while True do begin\n    N := N * 2;\n    SetLength(S, N);\n  end;\nend;"},
        {"InsertingItself", "var S: String;\nbegin\n  S := 'abc';\n  while True do Insert(S, S, 2);\nend;"},
        {"StringOfCharKept", "var A: array of String; I: Integer;\nbegin\n"
                             "  for I := 0 to MaxInt do begin\n    SetArrayLength(A, I + 1);\n"
                             "    A[I] := StringOfChar('x', 1000);\n  end;\nend;"},
        {"CopiesKept", "var A: array of String; S: String; I: Integer;\nbegin\n  S := StringOfChar('y', 5000);\n"
                       "  for I := 0 to MaxInt do begin\n    SetArrayLength(A, I + 1);\n"
                       "    A[I] := UpperCase(Copy(S, 1, 4000));\n  end;\nend;"},
        {"CharacterWritesCloneShared", "var A: array of String; S: String; I: Integer;\nbegin\n"
                                       "  S := StringOfChar('z', 3000);\n  for I := 0 to MaxInt do begin\n"
                                       "    SetArrayLength(A, I + 1);\n    A[I] := S;\n    A[I][1] := 'a';\n  end;\nend;"},
        {"DynamicArrayDoubling", "var A: array of Integer; N: Integer;\nbegin\n  N := 1;\n"
                                 "  while True do begin\n    N := N * 2;\n    SetArrayLength(A, N);\n  end;\nend;"},
        {"ArrayOfStaticArrays", "type TBlock = array[0..999] of Integer;\nvar B: array of TBlock;\nbegin\n"
                                "  SetArrayLength(B, 1000);\nend;"},
        {"RecordsWithArrays", "type TRec = record Name: String; Values: array[0..99] of Integer; end;\n"
                              "var R: array of TRec; I: Integer;\nbegin\n"
                              "  for I := 0 to MaxInt do begin\n    SetArrayLength(R, I + 1);\n"
                              "    R[I].Name := 'n';\n  end;\nend;"},
        {"StaticArrayCopies", "type TBlock = array[0..999] of Integer;\nvar A: array of TBlock; B: TBlock; I: Integer;\n"
                              "begin\n  for I := 0 to MaxInt do begin\n    SetArrayLength(A, I + 1);\n"
                              "    B[0] := I;\n    A[I] := B;\n  end;\nend;"},
        {"UnsharingArrays", "var A, B: array of array of Integer; I: Integer;\nbegin\n  SetArrayLength(A, 1);\n"
                            "  SetArrayLength(A[0], 10000);\n  for I := 0 to MaxInt do begin\n"
                            "    SetArrayLength(B, I + 1);\n    B[I] := A[0];\n    SetArrayLength(B[I], 10001);\n  end;\nend;"},
        {"VariantText", "var V: Variant;\nbegin\n  V := 'ab';\n  while True do V := V + V;\nend;"},
        {"VariantsKept", "var A: array of Variant; I: Integer;\nbegin\n"
                         "  for I := 0 to MaxInt do begin\n    SetArrayLength(A, I + 1);\n    A[I] := I * 2;\n  end;\nend;"},
        {"SetsKept", "type TBytes = set of Byte;\nvar A: array of TBytes; I: Integer;\nbegin\n"
                     "  for I := 0 to MaxInt do begin\n    SetArrayLength(A, I + 1);\n    A[I] := [I mod 256];\n  end;\nend;"},
        {"LocalAggregatesOfDeepCalls", "begin\n  Deeper(0);\nend;"},
    };
    std::string text = "procedure Deeper(N: Integer);\nvar X: array[0..9999] of Integer;\n"
                       "begin\n  X[0] := N;\n  Deeper(N + 1);\nend;\n";
    for (const Case& c : cases) text += "procedure " + std::string(c.name) + ";\n" + c.body + "\n";
    Engine e;
    e.script.SetMemoryLimit(kCeiling);
    ASSERT_TRUE(e.Compile("var Kept: array[0..99] of String;\n" + text)) << e.FirstMessage();
    const std::uint64_t baseline = e.script.MemoryUsed();
    EXPECT_GT(baseline, 100u * 16);  // the global array is charged too
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf(e, c.name), "Out of memory #19") << c.name;
        EXPECT_EQ(e.script.MemoryUsed(), baseline) << c.name;
    }
}

// A script that allocates and lets go again and again holds nothing afterwards, and what a global keeps
// is counted once however many variables share it.
TEST(ScriptMemory, TheAccountFollowsWhatIsAlive) {
    Engine e;
    ASSERT_TRUE(e.Compile(
        "var A, B, C: array of Integer; S, T: String;\n"
        "procedure Churn;\nvar L: array of String; V: Variant; I: Integer; W: WideString;\nbegin\n"
        "  for I := 0 to 999 do begin\n    SetArrayLength(L, I + 1);\n    L[I] := IntToStr(I) + 'x';\n"
        "    V := L[I] + V;\n    W := W + L[I];\n    Delete(W, 1, 1);\n  end;\n  SetArrayLength(L, 10);\nend;\n"
        "procedure Share;\nbegin\n  SetArrayLength(A, 100000);\n  B := A;\n  C := A;\n  S := StringOfChar('s', 50000);\n"
        "  T := S;\nend;\n"
        "procedure Unshare;\nbegin\n  SetArrayLength(B, 100000);\nend;\n"
        "procedure Drop;\nbegin\n  SetArrayLength(A, 0);\n  SetArrayLength(B, 0);\n  SetArrayLength(C, 0);\n  S := '';\n"
        "  T := '';\nend;\n"));
    const std::uint64_t baseline = e.script.MemoryUsed();
    for (int i = 0; i < 20; ++i) e.Call("Churn");
    EXPECT_EQ(e.script.MemoryUsed(), baseline);

    const std::uint64_t array = 100000 * 16, text = 50000;
    // Headers of a few dozen bytes each come and go besides.
    e.Call("Share");
    EXPECT_NEAR(double(e.script.MemoryUsed()), double(baseline + array + text), 1000);  // once, not three times
    e.Call("Unshare");
    EXPECT_NEAR(double(e.script.MemoryUsed()), double(baseline + 2 * array + text), 1000);
    e.Call("Drop");
    EXPECT_EQ(e.script.MemoryUsed(), baseline);

    // Sharing is what lets this fit: three copies would not.
    e.script.SetMemoryLimit(baseline + array + text + 4096);
    e.Call("Share");
    EXPECT_EQ(ErrorOf(e, "Unshare"), "Out of memory #19");
    e.Call("Drop");
    EXPECT_EQ(e.script.MemoryUsed(), baseline);
}

// The failed SetArrayLength of a medium: elements of a large static array, far more than fit. The
// array keeps its old elements, whole; nothing is left empty for a later index to reach.
TEST(ScriptMemory, AFailedResizeKeepsTheOldElements) {
    Engine e;
    ASSERT_TRUE(e.Compile(
        "type TBig = array[0..999999] of Integer;\nvar B: array of TBig;\n"
        "procedure Click;\nbegin\n  SetArrayLength(B, 2);\n  B[1][999999] := 7;\n"
        "  try\n    SetArrayLength(B, 400);\n  except\n    Print(ExceptionParam + ' ' + IntToStr(Integer(ExceptionType)));\n"
        "  end;\n  Print(IntToStr(Length(B)) + ' ' + IntToStr(B[1][999999]) + ' ' + IntToStr(B[0][5]));\n"
        "  if B[399][0] = 0 then Print('reached');\nend;\n"));
    e.script.SetMemoryLimit(64u << 20);
    EXPECT_EQ(ErrorOf(e, "Click"), "Array index out of bounds (399). Length is 2. #10");
    EXPECT_EQ(e.printed, (std::vector<std::string>{"Out of memory 19", "2 7 0"}));
}

TEST(ScriptMemory, NoCeilingAndTheDefault) {
    Engine e;
    EXPECT_EQ(e.script.MemoryLimit(), script::kDefaultMemoryLimit);
    // A 32-bit program has 2 GB of addresses for everything; the ceiling must leave most of them.
    EXPECT_LE(script::kDefaultMemoryLimit, sizeof(void*) == 4 ? std::uint64_t(512) << 20 : std::uint64_t(4) << 30);
    ASSERT_TRUE(e.Compile("var S: String;\nprocedure Big;\nbegin\n  S := StringOfChar('x', 8000000);\nend;\n"));
    e.script.SetMemoryLimit(kCeiling);
    EXPECT_EQ(ErrorOf(e, "Big"), "Out of memory #19");
    e.script.SetMemoryLimit(0);
    EXPECT_EQ(e.script.MemoryLimit(), 0u);
    EXPECT_EQ(ErrorOf(e, "Big"), "returned");
    EXPECT_GE(e.script.MemoryUsed(), 8000000u);
}

// Global variables are made at compile time and charged like everything else.
TEST(ScriptMemory, GlobalsPastTheCeilingDoNotCompile) {
    Engine e;
    e.script.SetMemoryLimit(kCeiling);
    EXPECT_FALSE(e.Compile("var A, B, C: array[0..99999] of Integer;\n"));
    EXPECT_EQ(e.FirstMessage(), "[Error] (1:1): Out of memory");
    EXPECT_TRUE(e.Compile("var A: array[0..99999] of Integer;\n"));
}

// SetArrayLength's work counts against the step budget before the allocation: under a budget of a few
// steps the resize ends with the step limit, not with the memory it would have taken.
TEST(ScriptMemory, StepBudgetCountsAResizeBeforeItAllocates) {
    Engine e;
    e.script.SetStepLimit(1000);
    e.script.SetMemoryLimit(16u << 20);
    ASSERT_TRUE(e.Compile("type TBlock = array[0..99999] of Integer;\nvar B: array of TBlock;\n"
                          "procedure Grow;\nbegin\n  SetArrayLength(B, 400);\nend;\n"));
    const std::uint64_t baseline = e.script.MemoryUsed();
    EXPECT_EQ(ErrorOf(e, "Grow"), "step limit exceeded #24");
    EXPECT_EQ(e.script.MemoryUsed(), baseline);
}

// A host routine whose allocation fails: the script sees "Out of memory", never the library's text.
TEST(ScriptMemory, AFailedAllocationInAHostRoutineIsOutOfMemory) {
    Engine e;
    e.extraHosts = [](script::TPSScript& s) {
        s.AddFunction("procedure Allocate;", [](script::HostCall&) { throw std::bad_alloc(); });
    };
    ASSERT_TRUE(e.Compile("procedure Caught;\nbegin\n  try\n    Allocate;\n  except\n    Print(ExceptionParam);\n"
                          "  end;\nend;\nprocedure Uncaught;\nbegin\n  Allocate;\nend;\n"));
    e.Call("Caught");
    EXPECT_EQ(e.printed, (std::vector<std::string>{"Out of memory"}));
    try {
        e.Call("Uncaught");
        ADD_FAILURE() << "returned";
    } catch (const script::RuntimeError& err) {
        EXPECT_EQ(std::string(err.what()), "Runtime error (11:3): Out of memory");
    }
}

}  // namespace
