// Calls into the script from inside a host routine (a routine runs while another one of the same
// script is suspended), and the limits that keep deep recursion and deep source nesting from crashing.
#include <gtest/gtest.h>

#include "script_test_util.h"

namespace {

using script_test::Engine;

TEST(ScriptNesting, HostRoutineCallsBackIntoTheScript) {
    Engine e;
    e.extraHosts = [](script::TPSScript& s) {
        s.AddFunction("procedure Click(const AName: String);", [](script::HostCall& c) {
            script::TPSScript& engine = c.Script();
            engine.CallProc(*engine.FindRoutine(c.GetString(0)));
        });
    };
    ASSERT_TRUE(e.Compile(
        "var Log: String;\n"
        "procedure Inner;\nvar S: String;\nbegin\n  S := 'inner';\n  Log := Log + S + ',';\nend;\n"
        "procedure Outer;\nvar S: String; I: Integer;\nbegin\n  S := 'outer';\n  I := 7;\n"
        "  Click('INNER');\n  Click('Inner');\n  Log := Log + S + IntToStr(I);\n  Print(Log);\nend;\n"));
    e.Call("Outer");
    EXPECT_EQ(e.printed, (std::vector<std::string>{"inner,inner,outer7"}));
}

TEST(ScriptNesting, NestedCallsToSomeDepthThroughTheHost) {
    Engine e;
    e.extraHosts = [](script::TPSScript& s) {
        s.AddFunction("function Again(N: Integer): Integer;", [](script::HostCall& c) {
            script::TPSScript& engine = c.Script();
            // Each level calls the script, which calls the host again, until N reaches 0.
            engine.CallProc(*engine.FindRoutine("Level"));
            c.SetResultInteger(c.GetInteger(0));
        });
    };
    ASSERT_TRUE(e.Compile(
        "var Depth: Integer;\n"
        "procedure Level;\nbegin\n  Depth := Depth - 1;\n  if Depth > 0 then Again(Depth);\nend;\n"
        "function Start: Integer;\nbegin\n  Depth := 50;\n  Level;\n  Result := Depth;\nend;\n"));
    EXPECT_EQ(std::get<std::int64_t>(e.Call("Start")), 0);
}

TEST(ScriptNesting, RuntimeErrorInNestedCallReachesTheHostThenTheScript) {
    Engine e;
    e.extraHosts = [](script::TPSScript& s) {
        s.AddFunction("procedure Run(const AName: String);", [](script::HostCall& c) {
            c.Script().CallProc(*c.Script().FindRoutine(c.GetString(0)));
        });
    };
    ASSERT_TRUE(e.Compile(
        "procedure Bad;\nvar Z: Integer;\nbegin\n  Z := 1 div Z;\nend;\n"
        "procedure Outer;\nbegin\n  try\n    Run('Bad');\n  except\n    Print('caught ' + ExceptionParam);\n  end;\n"
        "  Print('goes on');\nend;\n"));
    e.Call("Outer");
    EXPECT_EQ(e.printed, (std::vector<std::string>{"caught Division by zero", "goes on"}));
}

TEST(ScriptNesting, RecursionPastTheLimitIsARuntimeError) {
    Engine e;
    ASSERT_TRUE(e.Compile(
        "function Down(N: Integer): Integer;\nbegin\n  if N = 0 then Result := 0 else Result := 1 + Down(N - 1);\nend;\n"
        "function Deep: Integer;\nbegin\n  Result := Down(20000);\nend;\n"
        "function Endless: Integer;\nbegin\n  Result := Down(-1);\nend;\n"));
    EXPECT_EQ(std::get<std::int64_t>(e.Call("Deep")), 20000);  // well past the reference's depth
    EXPECT_THROW(e.Call("Endless"), script::RuntimeError);
    EXPECT_EQ(std::get<std::int64_t>(e.Call("Deep")), 20000);  // the engine is fine afterwards
}

TEST(ScriptNesting, EndlessCallbacksThroughTheHostEndInAnError) {
    Engine e;
    e.extraHosts = [](script::TPSScript& s) {
        s.AddFunction("procedure Again;", [](script::HostCall& c) { c.Script().CallProc(*c.Script().FindRoutine("Loop")); });
    };
    ASSERT_TRUE(e.Compile("procedure Loop;\nbegin\n  Again;\nend;\n"));
    EXPECT_THROW(e.Call("Loop"), script::RuntimeError);
}

// Every kind of endless loop ends at the budget, also one that catches every error inside it, and the
// budget is per call: a later call that fits runs to its end.
TEST(ScriptNesting, StepLimitEndsEndlessLoopsAndRecursion) {
    Engine e;
    e.script.SetStepLimit(100000);
    ASSERT_TRUE(e.Compile(
        "var N: Integer;\n"
        "procedure W;\nbegin\n  while True do N := N + 1;\nend;\n"
        "procedure R;\nbegin\n  repeat N := N + 1 until False;\nend;\n"
        "procedure F;\nvar I: Integer;\nbegin\n  for I := 0 to MaxInt do N := N + 1;\nend;\n"
        "procedure Rec;\nbegin\n  try Rec; except Rec; end;\nend;\n"
        "procedure Caught;\nbegin\n  while True do\n    try\n      while True do N := N + 1;\n"
        "    except\n      Print(ExceptionParam);\n    end;\nend;\n"
        "procedure Fin;\nbegin\n  try\n    while True do N := N + 1;\n  finally\n    Print('finally');\n  end;\nend;\n"
        "procedure Fits;\nvar I: Integer;\nbegin\n  for I := 1 to 50000 do N := N + 1;\n  Print('done');\nend;\n"));
    for (const char* name : {"W", "R", "F", "Rec", "Caught", "Fin"}) {
        try {
            e.Call(name);
            ADD_FAILURE() << name << " returned";
        } catch (const script::RuntimeError& err) {
            EXPECT_EQ(err.Message(), "step limit exceeded") << name;
        }
    }
    EXPECT_TRUE(e.printed.empty());  // no handler ran after the budget was spent
    e.Call("Fits");
    e.Call("Fits");
    EXPECT_EQ(e.printed, (std::vector<std::string>{"done", "done"}));
}

// Under a limit, string and array work is charged too: each of these loops takes few iterations, but
// each grows or rewrites a string or array that doubles, so without the charge it would run for
// minutes within the budget. An ordinary script of strings under the same budget runs to its end.
TEST(ScriptNesting, StepLimitChargesGrowingStringsAndArrays) {
    Engine e;
    e.script.SetStepLimit(5000);
    ASSERT_TRUE(e.Compile(
        "var S: String; W: WideString; A: array of Integer; I: Integer;\n"
        "procedure Grow;\nbegin\n  S := 'ab';\n  while True do S := UpperCase(S + LowerCase(S));\nend;\n"
        "procedure Append;\nbegin\n  S := 'ab';\n  while True do S := S + S;\nend;\n"
        "procedure Wide;\nbegin\n  W := 'ab';\n  while True do W := W + W;\nend;\n"
        "procedure Copies;\nbegin\n  S := StringOfChar('x', 100000);\n"
        "  for I := 1 to 4000 do S := Copy(S, 1, 100000);\nend;\n"
        "procedure Searches;\nbegin\n  S := StringOfChar('x', 100000);\n"
        "  for I := 1 to 4000 do if Pos('y', S) > 0 then Print('found');\nend;\n"
        "procedure Lengths;\nbegin\n  for I := 1 to 4000 do begin\n    SetLength(S, 100000 + I);\n"
        "    SetArrayLength(A, 100000 + I);\n  end;\nend;\n"
        "procedure VarGrow;\nvar V: Variant;\nbegin\n  V := 'ab';\n  while True do V := V + V;\nend;\n"
        "procedure VarCopies;\nvar V: Variant;\nbegin\n  V := StringOfChar('x', 100000);\n"
        "  for I := 1 to 4000 do S := V;\nend;\n"
        "procedure Ordinary;\nvar T: String;\nbegin\n  S := '';\n  for I := 1 to 1000 do begin\n"
        "    T := UpperCase(Copy('Item ' + IntToStr(I), 1, 8));\n    if Pos('9', T) = 0 then S := S + T[1];\n  end;\n"
        "  Print(IntToStr(Length(S)));\nend;\n"));
    for (const char* name : {"Grow", "Append", "Wide", "Copies", "Searches", "Lengths", "VarGrow", "VarCopies"}) {
        try {
            e.Call(name);
            ADD_FAILURE() << name << " returned";
        } catch (const script::RuntimeError& err) {
            EXPECT_EQ(err.Message(), "step limit exceeded") << name;
        }
    }
    EXPECT_TRUE(e.printed.empty());
    e.Call("Ordinary");
    EXPECT_EQ(e.printed, (std::vector<std::string>{"729"}));
}

// Every way out of a called routine (raise, re-raise from its own handler, a run-time error, Exit)
// through every kind of try in its callers (finally, except that raises again, except that swallows),
// one to three call levels deep, each level holding a string of its own. What each level prints and
// how the outermost call ends follow from Pascal's rules; the engine is used again after each chain.
TEST(ScriptNesting, EveryWayOutPassesEveryCallersTry) {
    struct Way {
        const char* name;
        const char* body;
        const char* error;  // the message that leaves the innermost routine, or nullptr
    };
    const Way ways[] = {
        {"raise", "RaiseException(erCustomError, 'boom');", "boom"},
        {"reraise", "try\n    RaiseException(erCustomError, 'boom');\n  except\n    RaiseLastException;\n  end;", "boom"},
        {"runtime", "Z := 1 div Z;", "Division by zero"},
        {"exit", "Exit;\n  Print('not reached');", nullptr},
    };
    enum Kind { Finally, Reraise, Swallow };
    const char* kindNames[] = {"finally", "reraise", "swallow"};
    for (int levels = 1; levels <= 3; ++levels) {
        int chains = 1;
        for (int i = 0; i < levels; ++i) chains *= 3;
        for (int chain = 0; chain < chains; ++chain) {
            std::vector<Kind> kinds;
            for (int i = 0, c = chain; i < levels; ++i, c /= 3) kinds.push_back(static_cast<Kind>(c % 3));
            for (const Way& way : ways) {
                std::string source = std::string("procedure L0;\nvar Z: Integer; S: String;\nbegin\n  S := 'zero';\n  ") +
                                     way.body + "\nend;\n";
                std::vector<std::string> expected;
                const char* error = way.error;
                std::string trace = way.name;
                for (int k = 1; k <= levels; ++k) {
                    std::string n = std::to_string(k);
                    std::string call = "L" + std::to_string(k - 1) + ";";
                    std::string body;
                    switch (kinds[k - 1]) {
                        case Finally:
                            body = "try\n    " + call + "\n  finally\n    Print('fin " + n + " ' + S);\n  end;";
                            expected.push_back("fin " + n + " s" + n);
                            break;
                        case Reraise:
                            body = "try\n    " + call + "\n  except\n    Print('exc " + n + " ' + S);\n    RaiseLastException;\n  end;";
                            if (error) expected.push_back("exc " + n + " s" + n);
                            break;
                        case Swallow:
                            body = "try\n    " + call + "\n  except\n    Print('caught " + n + " ' + ExceptionParam);\n  end;";
                            if (error) expected.push_back("caught " + n + " " + error);
                            error = nullptr;
                            break;
                    }
                    if (!error) expected.push_back("after " + n);
                    source += "procedure L" + n + ";\nvar S: String;\nbegin\n  S := 's' + IntToStr(" + n + ");\n  " + body +
                              "\n  Print('after " + n + "');\nend;\n";
                    trace += std::string(" / ") + kindNames[kinds[k - 1]];
                }
                source += "procedure Healthy;\nbegin\n  Print('healthy');\nend;\n";
                Engine e;
                ASSERT_TRUE(e.Compile(source)) << trace << "\n" << e.FirstMessage();
                try {
                    e.Call("L" + std::to_string(levels));
                    EXPECT_EQ(error, nullptr) << trace << ": returned";
                } catch (const script::RuntimeError& err) {
                    EXPECT_NE(error, nullptr) << trace << ": " << err.Message();
                    if (error) EXPECT_EQ(err.Message(), error) << trace;
                }
                EXPECT_EQ(e.printed, expected) << trace;
                e.printed.clear();
                e.Call("Healthy");
                EXPECT_EQ(e.printed, std::vector<std::string>{"healthy"}) << trace;
            }
        }
    }
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(ScriptNesting, DeeplyNestedExpressionIsACompileError) {
    Engine e;
    EXPECT_FALSE(e.Compile("function F: Integer;\nbegin\n  Result := " + Repeat("(", 5000) + "1" + Repeat(")", 5000) +
                           ";\nend;\n"));
    ASSERT_EQ(e.script.CompilerMessageCount(), 1u);
    EXPECT_EQ(e.FirstMessage().rfind("[Error] (3:", 0), 0u) << e.FirstMessage();
}

TEST(ScriptNesting, DeeplyNestedStatementsAreACompileError) {
    Engine e;
    EXPECT_FALSE(e.Compile("procedure P;\nbegin\n" + Repeat("if True then begin\n", 5000) + Repeat("end;\n", 5000) +
                           "end;\n"));
    EXPECT_EQ(e.script.CompilerMessageCount(), 1u);
}

TEST(ScriptNesting, VeryLongExpressionIsACompileError) {
    Engine e;
    EXPECT_FALSE(e.Compile("function F: Integer;\nbegin\n  Result := 1" + Repeat(" + 1", 5000) + ";\nend;\n"));
    EXPECT_TRUE(e.Compile("function F: Integer;\nbegin\n  Result := 1" + Repeat(" + 1", 500) + ";\nend;\n"));
    EXPECT_EQ(std::get<std::int64_t>(e.Call("F")), 501);
}

}  // namespace
