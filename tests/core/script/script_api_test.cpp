// The engine's public operations: compile, messages, lookup by name, calls and their results.
#include <gtest/gtest.h>

#include "script_test_util.h"

namespace {

using script_test::Engine;

TEST(ScriptApi, FindRoutineIgnoresAsciiCase) {
    Engine e;
    ASSERT_TRUE(e.Compile("procedure ListItem1OnClick;\nbegin\nend;\nfunction alllower: Boolean;\nbegin\nend;\n"));
    for (const char* name : {"LISTITEM1ONCLICK", "listitem1onclick", "ListItem1OnClick", "lIsTiTeM1OnClIcK"}) {
        const script::Routine* r = e.script.FindRoutine(name);
        ASSERT_NE(r, nullptr) << name;
        // The routine keeps the spelling of its declaration, whatever spelling was used to find
        // it.
        EXPECT_EQ(r->Name, "ListItem1OnClick");
        EXPECT_EQ(r->Result, script::ResultKind::None);
    }
    ASSERT_NE(e.script.FindRoutine("ALLLOWER"), nullptr);
    EXPECT_EQ(e.script.FindRoutine("ALLLOWER")->Result, script::ResultKind::Boolean);
    // The whole name has to match; the start of one is not enough.
    EXPECT_EQ(e.script.FindRoutine("ListItem1"), nullptr);
    EXPECT_EQ(e.script.FindRoutine("Print"), nullptr);  // host routines are not script routines
}

TEST(ScriptApi, FailedCompileLeavesNothingFindable) {
    Engine e;
    ASSERT_TRUE(e.Compile("procedure A;\nbegin\nend;\n"));
    ASSERT_NE(e.script.FindRoutine("A"), nullptr);
    // The second text declares A again, so a lookup that still found A would show either the old
    // program or a half-built one. A failed compile must drop both.
    EXPECT_FALSE(e.Compile("procedure A;\nbegin\n  Undefined;\nend;\n"));
    EXPECT_EQ(e.script.FindRoutine("A"), nullptr);
    EXPECT_FALSE(e.script.Compiled());
    ASSERT_EQ(e.script.CompilerMessageCount(), 1u);
    EXPECT_EQ(e.FirstMessage(), "[Error] (3:3): Unknown identifier 'Undefined'");
}

TEST(ScriptApi, NothingIsFoundBeforeTheFirstCompile) {
    script::TPSScript s(text::Windows1252());
    EXPECT_EQ(s.FindRoutine("A"), nullptr);
    EXPECT_EQ(s.CompilerMessageCount(), 0u);
}

TEST(ScriptApi, OneMistakeGivesOneMessageWithAPosition) {
    Engine e;
    // The text holds two mistakes, a string used as a condition and a missing semicolon after
    // Print('x'), but only the first is reported. Column 12 is the word then, where the condition
    // has ended and its type is known.
    EXPECT_FALSE(e.Compile("procedure P;\nbegin\n  if 'yes' then Print('x')\n  Print('y');\nend;\n"));
    ASSERT_EQ(e.script.CompilerMessageCount(), 1u);
    EXPECT_EQ(e.FirstMessage(), "[Error] (3:12): Type mismatch");
}

TEST(ScriptApi, SemicolonBeforeElseIsAnErrorNotAHang) {
    Engine e;
    EXPECT_FALSE(e.Compile("procedure P;\nbegin\n  if True then Print('a');\n  else Print('b');\nend;\n"));
    // Searching backwards from position 0 tests whether the message starts with this text. The
    // line is fixed at 4, where else stands, and the column is left open.
    EXPECT_EQ(e.FirstMessage().rfind("[Error] (4:", 0), 0u) << e.FirstMessage();
}

TEST(ScriptApi, CallReturnsTypedValues) {
    Engine e;
    // 4000000000 does not fit a signed 32-bit integer and would wrap to -294967296; it has to come
    // back unchanged as a 64-bit value.
    ASSERT_TRUE(e.Compile(
        "function B: Boolean;\nbegin\n Result := True;\nend;\n"
        "function I: Integer;\nbegin\n Result := -5;\nend;\n"
        "function S: String;\nbegin\n Result := 'abc';\nend;\n"
        "function W: WideString;\nbegin\n Result := 'wide';\nend;\n"
        "function C: Cardinal;\nbegin\n Result := 4000000000;\nend;\n"));
    // std::get throws if the variant holds another type, so these lines check the kind of each
    // result along with its value.
    EXPECT_EQ(std::get<bool>(e.Call("B")), true);
    EXPECT_EQ(std::get<std::int64_t>(e.Call("I")), -5);
    EXPECT_EQ(std::get<std::string>(e.Call("S")), "abc");
    EXPECT_EQ(std::get<std::u16string>(e.Call("W")), u"wide");
    EXPECT_EQ(std::get<std::int64_t>(e.Call("C")), 4000000000);
    EXPECT_TRUE(e.script.CallBoolFunc(*e.script.FindRoutine("B")));
    // An Integer result is refused with a RuntimeError and not converted to true or false.
    EXPECT_THROW(e.script.CallBoolFunc(*e.script.FindRoutine("I")), script::RuntimeError);
}

TEST(ScriptApi, AddFunctionWorksOnlyDuringOnCompile) {
    Engine e;
    // No compile is running yet, so the declaration is turned down.
    EXPECT_FALSE(e.script.AddFunction("procedure X;", [](script::HostCall&) {}));
    // Shows that the callback ran at all; otherwise the expectation inside it could be skipped
    // unnoticed.
    bool called = false;
    e.extraHosts = [&](script::TPSScript& s) {
        called = true;
        EXPECT_TRUE(s.AddFunction("procedure X;", [](script::HostCall&) {}));
    };
    ASSERT_TRUE(e.Compile("procedure P;\nbegin\n  X;\nend;\n"));
    EXPECT_TRUE(called);
}

TEST(ScriptApi, BadHostDeclarationFailsTheCompile) {
    Engine e;
    e.extraHosts = [](script::TPSScript& s) {
        EXPECT_FALSE(s.AddFunction("procedure X(A: NoSuchType);", [](script::HostCall&) {}));
    };
    // The script itself is correct and does not use X; the refused host declaration alone makes
    // the compile fail.
    EXPECT_FALSE(e.Compile("procedure P;\nbegin\nend;\n"));
    EXPECT_EQ(e.script.FindRoutine("P"), nullptr);
}

TEST(ScriptApi, EnginesSideBySideKeepTheirOwnGlobals) {
    Engine a, b;
    // N starts at 0, so the result of Bump tells how often it has run in that engine since its
    // last compile.
    const char* text = "var N: Integer;\nfunction Bump: Integer;\nbegin\n N := N + 1;\n Result := N;\nend;\n";
    ASSERT_TRUE(a.Compile(text));
    ASSERT_TRUE(b.Compile(text));
    a.Call("Bump");
    a.Call("Bump");
    EXPECT_EQ(std::get<std::int64_t>(a.Call("Bump")), 3);
    EXPECT_EQ(std::get<std::int64_t>(b.Call("Bump")), 1);
}

TEST(ScriptApi, RecompileResetsGlobals) {
    Engine e;
    const char* text = "var N: Integer;\nfunction Bump: Integer;\nbegin\n N := N + 1;\n Result := N;\nend;\n";
    ASSERT_TRUE(e.Compile(text));
    e.Call("Bump");
    ASSERT_TRUE(e.Compile(text));
    EXPECT_EQ(std::get<std::int64_t>(e.Call("Bump")), 1);
}

TEST(ScriptApi, RuntimeErrorCarriesThePosition) {
    Engine e;
    ASSERT_TRUE(e.Compile("procedure P;\nvar Z: Integer;\nbegin\n  Z := 0;\n  Z := 10 div Z;\nend;\n"));
    try {
        e.Call("P");
        // Without this, a call that returned normally would pass the test.
        FAIL() << "no error";
    } catch (const script::RuntimeError& err) {
        EXPECT_EQ(err.Line(), 5);
        EXPECT_EQ(err.Message(), "Division by zero");
        EXPECT_NE(std::string(err.what()).find("(5:"), std::string::npos) << err.what();
    }
}

}  // namespace

namespace {

// "W:text@col" per token (W word, N number, S string, Y symbol), then "open@col" for an unclosed one.
std::string Scanned(std::string_view text) {
    const script::ScannedText scan = script::ScanText(text);
    std::string out;
    for (const script::ScannedToken& t : scan.tokens) {
        // The kind is used as an index into the four letters, so the enumerators must keep the
        // order word, number, string, symbol with values 0 to 3.
        const char kind = "WNSY"[static_cast<int>(t.kind)];
        out += std::string(out.empty() ? "" : " ") + kind + ":" + t.text + "@" + std::to_string(t.column);
    }
    // A line above 0 marks an unclosed comment or string; the tokens before it are still listed.
    if (scan.unclosedLine > 0) out += " open@" + std::to_string(scan.unclosedColumn);
    return out;
}

// The scanner reads as the compiler does: comments and strings end where they end for it, keywords are
// words, and what it refuses is passed over as a symbol; an unclosed comment or string ends the reading
// at the place where it opened.
TEST(ScriptScan, TokensAsTheCompilerReadsThem) {
    // Quoted parts and #codes that touch form one string token: 'a'#13'b' is a, CR, b at column 8.
    // An unclosed string gives no token of its own, only the column of its opening quote, as in
    // the last case, where it is 13.
    const struct {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"if FileExists('a''b') then x := 1;",
         "W:if@1 W:FileExists@4 Y:(@14 S:a'b@15 Y:)@21 W:then@23 W:x@28 Y::=@30 N:1@33 Y:;@34"},
        {"RunExe('a'#13'b', 0) // RunExe('c')", "W:RunExe@1 Y:(@7 S:a\rb@8 Y:,@17 N:0@19 Y:)@20"},
        {"{ ShowMessage('x') } (* 'y' *) Go", "W:Go@32"},
        {"a ! b <> c", "W:a@1 Y:!@3 W:b@5 Y:<>@7 W:c@10"},
        {"ShowMessage('a'); { open", "W:ShowMessage@1 Y:(@12 S:a@13 Y:)@16 Y:;@17 open@19"},
        {"x; (* open", "W:x@1 Y:;@2 open@4"},
        {"ShowMessage('open);", "W:ShowMessage@1 Y:(@12 open@13"},
    };
    for (const auto& c : cases) EXPECT_EQ(Scanned(c.text), c.tokens) << c.text;
    // Each byte of a string's value knows its column: a doubled quote and a #code where they start.
    const script::ScannedText scan = script::ScanText("'a''b'#65'c'");
    ASSERT_EQ(scan.tokens.size(), 1u);
    EXPECT_EQ(scan.tokens[0].text, "a'bAc");
    // The value has four characters plus the one from #65, which is A. The quote comes from the
    // doubled one at column 3, A from the # at column 7, and c lies after its own opening quote,
    // at 11.
    EXPECT_EQ(scan.tokens[0].columns, (std::vector<int>{2, 3, 5, 7, 11}));
}

}  // namespace
