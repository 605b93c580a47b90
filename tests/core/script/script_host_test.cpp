// Host routines: typed arguments, String/WideString conversion through the code page, var parameters,
// results, and exceptions of host routines passing through the script unchanged.
#include <gtest/gtest.h>

#include "core/error.h"
#include "script_test_util.h"

namespace {

using script_test::Engine;

// Most tests put host routines into extraHosts, compile a short script that calls them, run it,
// and then check what the routines saw, what the script printed or which exception came out. The
// routines write into locals of the test captured by reference, so those locals have to outlive
// the call. extraHosts is filled before Compile, since the script's calls are resolved against
// those declarations.
TEST(ScriptHost, ArgumentsArriveTyped) {
    Engine e;
    std::u16string cmd, params;
    // Starts at a value the script doesn't pass, so a routine that never ran can't look like a
    // match.
    std::int32_t mode = -1;
    bool flag = false;
    e.extraHosts = [&](script::TPSScript& s) {
        s.AddFunction("procedure ShellExec(const ACommandLine, AParameters: WideString; AWaitMode: Integer; AFlag: Boolean);",
                      [&](script::HostCall& c) {
                          // A failed ASSERT returns from this lambda only, before any argument is
                          // read; the test body goes on and its own checks then fail too.
                          ASSERT_EQ(c.ArgCount(), 4u);
                          cmd = c.GetWideString(0);
                          params = c.GetWideString(1);
                          mode = c.GetInteger(2);
                          flag = c.GetBoolean(3);
                      });
    };
    // The last three arguments are expressions, so computed values as well as a plain literal have
    // to arrive with the declared types.
    ASSERT_TRUE(e.Compile("procedure P;\nbegin\n  ShellExec('a.exe', 'b' + 'c', 1 + 1, 2 > 1);\nend;\n"));
    e.Call("P");
    EXPECT_EQ(cmd, u"a.exe");
    EXPECT_EQ(params, u"bc");
    EXPECT_EQ(mode, 2);
    EXPECT_TRUE(flag);
}

TEST(ScriptHost, StringsConvertThroughTheCodePage) {
    Engine e;
    std::u16string wideSeen;
    std::string ansiSeen;
    std::u16string charSeen;
    e.extraHosts = [&](script::TPSScript& s) {
        s.AddFunction("procedure TakeWide(const S: WideString);",
                      [&](script::HostCall& c) { wideSeen = c.GetWideString(0); });
        s.AddFunction("procedure TakeAnsi(const S: String);", [&](script::HostCall& c) { ansiSeen = c.GetString(0); });
        // A Char argument is read through GetWideString as well, and goes through the same code
        // page as a String.
        s.AddFunction("procedure TakeChar(C: Char);", [&](script::HostCall& c) { charSeen = c.GetWideString(0); });
        s.AddFunction("function Greek: WideString;", [](script::HostCall& c) { c.SetResultWideString(u"\u0391\u00e9"); });
    };
    // #128 is the euro sign in Windows-1252; Greek alpha has no 8-bit form and becomes '?'.
    ASSERT_TRUE(e.Compile(
        "procedure P;\nvar S: String;\nbegin\n  TakeWide('x' + #128);\n  S := Greek;\n  TakeAnsi(Greek);\n  Print(S);\n"
        "  TakeChar(#128);\nend;\n"));
    e.Call("P");
    EXPECT_EQ(wideSeen, u"x\u20ac");
    EXPECT_EQ(charSeen, u"\u20ac");
    EXPECT_EQ(ansiSeen, "?\xe9");
    // Stops the test before printed[0] would read an empty vector.
    ASSERT_EQ(e.printed.size(), 1u);
    EXPECT_EQ(e.printed[0], "?\xe9");
}

TEST(ScriptHost, WideTextGoesFromHostToHostUnchanged) {
    Engine e;
    std::u16string shown;
    e.extraHosts = [&](script::TPSScript& s) {
        // Both letters lack a form in Windows-1252, so a detour through an 8-bit String on the way
        // to ShowMessage would show up as question marks.
        s.AddFunction("function GetText(const AKey: String): WideString;",
                      [](script::HostCall& c) { c.SetResultWideString(u"\u0391\u0392"); });
        s.AddFunction("procedure ShowMessage(const Msg: WideString);",
                      [&](script::HostCall& c) { shown = c.GetWideString(0); });
    };
    ASSERT_TRUE(e.Compile("procedure P;\nbegin\n  ShowMessage(GetText('k'));\nend;\n"));
    e.Call("P");
    EXPECT_EQ(shown, u"\u0391\u0392");
}

TEST(ScriptHost, VarParametersAndResults) {
    Engine e;
    e.extraHosts = [](script::TPSScript& s) {
        s.AddFunction("function Twice(var N: Integer; var S: String): Boolean;", [](script::HostCall& c) {
            // Arguments count from 0, and a var parameter can be read before it is set: 21 becomes
            // 42 and 'ab' becomes 'abab', which F joins into abab42.
            c.SetInteger(0, c.GetInteger(0) * 2);
            c.SetString(1, c.GetString(1) + c.GetString(1));
            c.SetResultBoolean(true);
        });
    };
    ASSERT_TRUE(e.Compile(
        "function F: String;\nvar N: Integer; S: String;\nbegin\n  N := 21; S := 'ab';\n"
        "  if Twice(N, S) then Result := S + IntToStr(N);\nend;\n"));
    EXPECT_EQ(std::get<std::string>(e.Call("F")), "abab42");
}

// Has no base class, so a handler for std::exception would not match it; it must come through with
// its own type.
struct HostFailure {
    int code;
    const void* self;
};

TEST(ScriptHost, HostExceptionReachesTheCallerUnchanged) {
    Engine e;
    e.extraHosts = [](script::TPSScript& s) {
        s.AddFunction("procedure Fail;", [](script::HostCall&) {
            // Static, so the address is still valid after the routine has been left by the throw.
            static int marker;
            throw HostFailure{42, &marker};
        });
    };
    ASSERT_TRUE(e.Compile("procedure P;\nbegin\n  Print('before');\n  Fail;\n  Print('after');\nend;\n"));
    try {
        e.Call("P");
        FAIL() << "no exception";
    } catch (const HostFailure& f) {
        EXPECT_EQ(f.code, 42);
        EXPECT_NE(f.self, nullptr);
    }
    // The missing 'after' shows that the script stopped at the failing call.
    EXPECT_EQ(e.printed, (std::vector<std::string>{"before"}));
}

TEST(ScriptHost, HostExceptionIsTheSameObject) {
    Engine e;
    auto original = std::make_shared<std::runtime_error>("disk on fire");
    e.extraHosts = [&](script::TPSScript& s) {
        // What is thrown is the shared_ptr itself, not the runtime_error it points to. The handler
        // therefore catches a shared_ptr, and equal raw pointers prove that it still refers to the
        // same object.
        s.AddFunction("procedure Fail;", [&](script::HostCall&) { std::rethrow_exception(std::make_exception_ptr(original)); });
    };
    ASSERT_TRUE(e.Compile("procedure P;\nbegin\n  try\n    Fail;\n  finally\n    Print('finally');\n  end;\nend;\n"));
    try {
        e.Call("P");
        FAIL() << "no exception";
    } catch (const std::shared_ptr<std::runtime_error>& p) {
        EXPECT_EQ(p.get(), original.get());
    }
    // The finally part has to run although the exception goes on to the caller.
    EXPECT_EQ(e.printed, (std::vector<std::string>{"finally"}));
}

TEST(ScriptHost, ScriptCanHandleAHostException) {
    Engine e;
    e.extraHosts = [](script::TPSScript& s) {
        s.AddFunction("procedure Fail;", [](script::HostCall&) { throw std::runtime_error("host says no"); });
    };
    ASSERT_TRUE(e.Compile("procedure P;\nbegin\n  try\n    Fail;\n  except\n    Print('caught ' + ExceptionParam);\n  end;\nend;\n"));
    // No try here: once the script's except part has handled the exception, Call returns normally,
    // and ExceptionParam has supplied the text of what().
    e.Call("P");
    EXPECT_EQ(e.printed, (std::vector<std::string>{"caught host says no"}));
}

// A host routine that reads or sets an argument against its declaration fails with a LogicError that
// names the argument, which reaches the caller as the host's own exceptions do.
TEST(ScriptHost, ArgumentUsedAgainstItsDeclarationIsALogicError) {
    struct Case {
        const char* declaration;
        const char* call;
        // A plain function pointer, so the lambdas in the table can't capture anything.
        void (*use)(script::HostCall&);
        const char* message;
    };
    // Messages count arguments from 1 while the accessors count from 0, so GetWideString(1) is
    // reported as argument 2.
    const Case cases[] = {
        {"procedure Take(N: Integer);", "Take(1)", [](script::HostCall& c) { c.GetString(0); },
         "argument 1 is not a string"},
        {"procedure Take(S: String; N: Integer);", "Take('a', 1)", [](script::HostCall& c) { c.GetWideString(1); },
         "argument 2 is not a string"},
        {"procedure Take(S: String);", "Take('a')", [](script::HostCall& c) { c.GetInteger(0); },
         "argument 1 is not an integer"},
        {"procedure Take(S: String);", "Take('a')", [](script::HostCall& c) { c.SetString(0, "x"); },
         "argument 1 is not a var parameter"},
    };
    for (const Case& k : cases) {
        // Each case declares its own Take with different parameters, so each gets a fresh engine.
        Engine e;
        e.extraHosts = [&](script::TPSScript& s) { s.AddFunction(k.declaration, k.use); };
        ASSERT_TRUE(e.Compile(std::string("procedure P;\nbegin\n  ") + k.call + ";\nend;\n")) << e.FirstMessage();
        try {
            e.Call("P");
            ADD_FAILURE() << k.call << ": no exception";
        } catch (const core::LogicError& error) {
            EXPECT_STREQ(error.what(), k.message) << k.call;
        }
    }
}

// A declaration the engine cannot read fails the compile with a message that quotes it and says why.
TEST(ScriptHost, UnreadableHostDeclarationFailsTheCompile) {
    Engine e;
    e.extraHosts = [](script::TPSScript& s) {
        // AddFunction reports the bad declaration by returning false, and the compile fails as
        // well, even though the script never calls Broken.
        EXPECT_FALSE(s.AddFunction("procedure Broken(X: NoSuchType);", [](script::HostCall&) {}));
    };
    EXPECT_FALSE(e.Compile("procedure P;\nbegin\nend;\n"));
    EXPECT_NE(e.FirstMessage().find("host declaration 'procedure Broken(X: NoSuchType);': Unknown type 'NoSuchType'"),
              std::string::npos)
        << e.FirstMessage();
}

TEST(ScriptHost, ScriptRoutineReplacesHostRoutineOfTheSameName) {
    Engine e;
    // The script's own Print does nothing, so an empty printed list proves that the call went to
    // it and not to the host routine that records text.
    ASSERT_TRUE(e.Compile("procedure Print(const S: String);\nbegin\nend;\nprocedure P;\nbegin\n  Print('x');\nend;\n"));
    e.Call("P");
    EXPECT_TRUE(e.printed.empty());
}

}  // namespace
