/*
 * Tests SetupScript from the ini text to the running routines: building, compiling, calling by
 * name and reporting failures. ScriptFixture registers recording host routines through the
 * OnCompile hook, Build feeds an in-memory ini and custom code through BuildScript, and the tests
 * then call routines and compare the recorded calls. Compile failures arrive through
 * OnCompileError, while run-time errors are thrown to the caller. A SetupScript compiles no
 * further script after a success, so tests that need several scripts create a fresh one for each
 * and copy the hooks they need.
 */
#include "core/setup/setup_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/config/languages.h"
#include "core/config/texts.h"
#include "core/setup/builtin_custom_code.h"
#include "core/setup/host_routines.h"
#include "core/setup/machine.h"
#include "core/setup/script_assembly.h"
#include "ini_cases.h"

namespace {

using setup::SetupScript;

std::string BuiltInCustomCode() { return std::string(setup::BuiltInCustomCodeText()); }

// The unnamed namespace keeps this type apart from the differently built GivenCode of the assembly
// tests.
struct GivenCode : setup::CustomCodeSource {
    explicit GivenCode(std::optional<std::string> c) : code(std::move(c)) {}
    std::optional<std::string> code;
    std::optional<std::string> Read() const override { return code; }
};

// Stands for a file that exists but can't be read. That is an error, unlike an absent file, for
// which a source returns nullopt.
struct FailingFile : setup::CustomCodeSource {
    std::optional<std::string> Read() const override { throw std::runtime_error("CustomCode.txt is locked"); }
};

// The machine's routines, answered as a 64-bit Windows with nothing else.
struct Machine64 final : setup::MachineHost {
    setup::SimulatedMachine machine;
    Machine64() { machine.win64 = true; }
    bool ScriptIsWin64() override { return machine.IsWin64(); }
    std::u16string ScriptGetEnv(const std::u16string& AName) override { return machine.GetEnv(AName); }
    // Answered here without asking the simulated machine, so no folder exists for a script,
    // whatever machine holds.
    bool ScriptDirExists(const std::u16string&) override { return false; }
    bool ScriptRegKeyExists(std::int32_t root, const std::u16string& key) override { return machine.RegKeyExists(root, key); }
    bool ScriptRegValueExists(std::int32_t root, const std::u16string& key, const std::u16string& name) override {
        return machine.RegValueExists(root, key, name);
    }
    std::optional<std::u16string> ScriptRegQueryStringValue(std::int32_t root, const std::u16string& key,
                                                            const std::u16string& name) override {
        return machine.RegQueryStringValue(root, key, name);
    }
};

// The main window's host routines (their one declaration, setup::RegisterHostRoutines) as a recorder:
// each call appends "Name(args)" to calls, args in the ANSI code page. FileExists knows one file and
// ExtractSetups fails, as a dialog that cannot open.
struct RecordingHost final : setup::SetupHost {
    explicit RecordingHost(std::vector<std::string>& c) : calls(c) {}
    // Only a reference: the vector belongs to the fixture, so that Note and the host routines
    // record into one list in the order of the calls.
    std::vector<std::string>& calls;
    std::string existingFile = "a.txt";

    static std::string Ansi(const std::u16string& s) { return text::Windows1252().FromWide(s); }
    // The wait mode is recorded as its number, so a script's WAIT_FOR_EXIT shows up as 1.
    void ScriptRunExe(const std::u16string& ACommandLine, int AWaitMode) override {
        calls.push_back("RunExe(" + Ansi(ACommandLine) + "," + std::to_string(AWaitMode) + ")");
    }
    void ScriptShellExec(const std::u16string& ACommandLine, const std::u16string& AParameters, int) override {
        calls.push_back("ShellExec(" + Ansi(ACommandLine) + "," + Ansi(AParameters) + ")");
    }
    // Returns the text unchanged, so results don't depend on the environment of the machine that
    // runs the tests.
    std::u16string ScriptExpandEnvVars(const std::u16string& AStr) override { return AStr; }
    void ScriptShowMessage(const std::u16string& Msg) override { calls.push_back("ShowMessage(" + Ansi(Msg) + ")"); }
    bool ScriptFileExists(const std::u16string& AFileName) override { return Ansi(AFileName) == existingFile; }
    // Throws before anything is recorded; the tests use it to see whether a host's exception gets
    // through the script engine.
    void ScriptExtractSetups() override { throw std::runtime_error("dialog failed"); }
    std::u16string ScriptGetText(const std::string&) override { return u"text"; }
};

// The script with the recorder and the machine's routines. Note(s) is an extra routine through which
// tests see values computed by the script; it is recorded in calls too.
class ScriptFixture : public testing::Test {
protected:
    ScriptFixture() {
        // Runs once for each compilation, which is what compilations counts. Host routines have to
        // be registered here, before the script text is compiled, or their names would be unknown
        // identifiers. host and machine64 are declared further down, but the hook first runs after
        // the fixture is complete.
        setup.OnCompile = [this](script::TPSScript& engine) {
            ++compilations;
            engine.AddFunction("procedure Note(const S: String);", [this](script::HostCall& call) {
                calls.push_back("Note(" + call.GetString(0) + ")");
            });
            setup::RegisterHostRoutines(engine, host, machine64);
        };
        // Keeps each failure twice: as the text a user would see and as the object with its
        // script, messages and places.
        setup.OnCompileError = [this](const setup::CompileFailure& failure) {
            errorBoxes.push_back(failure.Text());
            failures.push_back(failure);
        };
    }

    // Passes the custom code as the first source, the built-in one, and none as the file. Entries
    // and script come from the same ini object, so their numbers agree.
    void Build(const std::string& ini, std::optional<std::string> customCode = std::nullopt) {
        files.Set(u"Setup.ini", ini);
        config::TTntIniFile file(u"Setup.ini", files, text::Windows1252());
        items = menu::ReadListItems(file, text::Windows1252());
        setup.BuildScript(file, items, GivenCode(std::move(customCode)), setup::NoCustomCode());
    }

    config::MemoryFileSource files;
    std::vector<menu::TListItemInfo> items;
    SetupScript setup{text::Windows1252()};
    int compilations = 0;
    std::vector<std::string> calls;
    std::vector<std::string> errorBoxes;
    std::vector<setup::CompileFailure> failures;
    // Declared after calls, so the vector it refers to is constructed before it and destroyed
    // after it.
    RecordingHost host{calls};
    Machine64 machine64;
};

// Configurations of the assembly table whose scripts must compile.
TEST_F(ScriptFixture, AssembledConfigurationsCompile) {
    // The last configuration needs more than the host routines: GetCadSetupParams comes from the
    // built-in custom code, which is why that code is given to every script in the loop.
    const char* configurations[] = {
        "",
        "[List_1]\r\nTitle=t\r\n[List_2]\r\nVisible=FileExists('a.txt');\r\n",
        "[NetworkInstall]\r\nExtractCatVisible=False\r\n",
        "[List_1]\r\nOnClick=\r\nInfoLinkTitle=txtMore\r\n[List_2]\r\nInfoLinkClick=ShowMessage('b');\r\n",
        "[List_1]\r\nOnClick=RunExe(ExpandEnvVars('%MYDIR%\\x.exe'), WAIT_FOR_EXIT);\r\n"
        "[Info]\r\nOnClick=ShellExec('doc.pdf', '', WAIT_NONE);\r\n"
        "[NetworkInstall]\r\nExtractCat=ExtractSetups;\r\nExtractCAD=RunExe('cad.exe ' + GetCadSetupParams('de'), WAIT_FOR_INPUT_IDLE);\r\n"
        "Info=ShowMessage(GetText('txtInfo'));\r\n",
    };
    for (const char* ini : configurations) {
        // The fixture's own object would stay with the first script that compiled, so every
        // configuration gets a new one.
        SetupScript fresh(text::Windows1252());
        // The copied hooks still capture the fixture, so all failures gather in its errorBoxes.
        fresh.OnCompile = setup.OnCompile;
        fresh.OnCompileError = setup.OnCompileError;
        files.Set(u"Setup.ini", ini);
        config::TTntIniFile file(u"Setup.ini", files, text::Windows1252());
        fresh.BuildScript(file, menu::ReadListItems(file, text::Windows1252()), GivenCode(BuiltInCustomCode()),
                          setup::NoCustomCode());
        EXPECT_TRUE(fresh.ScriptCompiled()) << ini << (errorBoxes.empty() ? "" : errorBoxes.back());
    }
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(ScriptFixture, GetCadSetupParamsMapsCatalogueKeysToCadArguments) {
    // The mapping ignores case and is not one to one: engb becomes enus and nlbe becomes nl. Keys
    // that are unknown, empty or padded with a space give an empty argument, and "en" alone is not
    // a known key.
    const std::pair<const char*, const char*> cases[] = {
        {"engb", "/lang=enus"}, {"ENGB", "/lang=enus"}, {"enus", "/lang=enus"}, {"de", "/lang=de"},
        {"NlBe", "/lang=nl"}, {"nl", "/lang=nl"}, {"bg", "/lang=bg"}, {"zhtw", "/lang=zhtw"},
        {"ptbr", "/lang=ptbr"}, {"xx", ""}, {"", ""}, {" de", ""}, {"de ", ""}, {"en", ""},
    };
    std::string ini;
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        // Each case becomes an entry of its own, numbered from 1 without a gap, because a gap
        // would end the list. The first one reads OnClick=Note(GetCadSetupParams('engb')); in
        // [List_1].
        ini += "[List_" + std::to_string(n) + "]\r\nOnClick=Note(GetCadSetupParams('" + c.first + "'));\r\n";
    }
    Build(ini, BuiltInCustomCode());
    ASSERT_TRUE(setup.ScriptCompiled()) << (errorBoxes.empty() ? "" : errorBoxes.back());
    n = 0;
    for (const auto& c : cases) {
        // Drops the previous case's call, so the comparison sees exactly one Note.
        calls.clear();
        // n was set back to 0 and is raised before use, so the first case calls LISTITEM1ONCLICK,
        // the same number it got above.
        setup.RunScriptProc(setup::ListItemOnClickName(++n));
        EXPECT_EQ(calls, std::vector<std::string>{"Note(" + std::string(c.second) + ")"}) << "'" << c.first << "'";
    }
}

TEST_F(ScriptFixture, BuiltInCustomCodeDeclaresOnlyGetCadSetupParams) {
    Build("", BuiltInCustomCode());
    ASSERT_TRUE(setup.ScriptCompiled());
    const script::Routine* routine = setup.Engine().FindRoutine("GETCADSETUPPARAMS");
    // Ends the test here if the routine is missing, since the pointer is used next.
    ASSERT_NE(routine, nullptr);
    EXPECT_EQ(routine->ParamCount, 1u);
    EXPECT_EQ(routine->Result, script::ResultKind::String);
    const std::string code = BuiltInCustomCode();
    // rfind with position 0 can match only at the very start, so this is a test for a prefix. It
    // includes the CR LF and thereby the kind of line break.
    EXPECT_EQ(code.rfind("function GetCadSetupParams(const ATulLang: String): String;\r\n", 0), 0u);
    EXPECT_NE(code.substr(code.size() - 4), "\r\n");
    // The loop variable is unsigned on purpose: where char is signed, a byte such as 0xE4 would be
    // negative and pass as smaller than 0x80.
    for (unsigned char c : code) EXPECT_LT(c, 0x80);
}

TEST_F(ScriptFixture, CallsByNameWithTheirDefaults) {
    // Entry 1 names the one file the host knows and entry 2 another. Entry 3 has only a title,
    // which is enough to make it an entry but gives it no Visible function.
    Build("[List_1]\r\nOnClick=RunExe('a.exe', WAIT_FOR_EXIT);\r\nVisible=FileExists('a.txt')\r\n"
          "[List_2]\r\nVisible=FileExists('b.txt');\r\n[List_3]\r\nTitle=t\r\n"
          "[NetworkInstall]\r\nExtractCatVisible=False\r\n");
    ASSERT_TRUE(setup.ScriptCompiled());
    EXPECT_TRUE(setup.IsListItemVisible(1));
    EXPECT_FALSE(setup.IsListItemVisible(2));
    EXPECT_TRUE(setup.IsListItemVisible(3));   // no Visible: no routine
    EXPECT_TRUE(setup.IsListItemVisible(99));  // no such entry
    // The default is the opposite of the routine's answer, so False can only come from the script.
    // On the next line no routine exists and the default itself comes back.
    EXPECT_FALSE(setup.RunScriptBoolFunc("EXTRACTCATVISIBLE", true));
    EXPECT_TRUE(setup.RunScriptBoolFunc("NOSUCHFUNC", true));
    // Lower case on purpose: routines are found without regard to case.
    setup.RunScriptProc("listitem1onclick");
    setup.RunScriptProc("LISTITEM2ONCLICK");  // empty body
    // Calling a procedure that doesn't exist does nothing and raises no error. The same goes for
    // the next call, because no entry here has an InfoLinkClick.
    setup.RunScriptProc("NOSUCHPROC");
    setup.RunScriptProc(setup::InfoLinkOnClickName(1));
    // One record for five calls: the other four ran an empty body or found no routine.
    EXPECT_EQ(calls, std::vector<std::string>{"RunExe(a.exe,1)"});
}

TEST_F(ScriptFixture, ErrorsOfCalledRoutinesReachTheCaller) {
    Build("[NetworkInstall]\r\nExtractCat=ExtractSetups;\r\n[Info]\r\nOnClick=RaiseException(erCustomError, 'boom');\r\n");
    ASSERT_TRUE(setup.ScriptCompiled());
    // The host's exception must pass through the engine with its type and text unchanged, so the
    // text is compared as well.
    try {
        setup.RunScriptProc("EXTRACTCATONCLICK");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "dialog failed");
    }
    // An exception raised by the script itself arrives as the engine's own RuntimeError.
    EXPECT_THROW(setup.RunScriptProc("INFOONCLICK"), script::RuntimeError);
}

// A snippet pasted into a condition can loop for ever ("True; while True do" becomes the body of
// ListItem1Visible); conditions run under a budget, actions do not.
TEST_F(ScriptFixture, AConditionThatNeverEndsEndsWithARunTimeErrorAnActionDoesNot) {
    // The first condition becomes "  Result := True; while True do;", where the appended semicolon
    // is the empty body of the endless loop. In ExtractCatVisible no semicolon is added, and the
    // "end;" on the next line closes the loop's empty statement. The snippets have no place to
    // declare a variable, so N comes from the custom code as a global.
    Build("[List_1]\r\nVisible=True; while True do\r\n"
          "[List_2]\r\nVisible=True; N := 0; while N < 20000 do N := N + 1\r\n"
          "[NetworkInstall]\r\nExtractCatVisible=False; while True do\r\n"
          "[Info]\r\nOnClick=N := 0; while N < 3000000 do N := N + 1; Note('done')\r\n",
          "var N: Integer;\r\n");
    ASSERT_TRUE(setup.ScriptCompiled()) << (errorBoxes.empty() ? "" : errorBoxes.back());
    for (int pass = 0; pass < 2; ++pass) {  // every layout pass meets the same error and returns
        try {
            setup.IsListItemVisible(1);
            ADD_FAILURE() << "the endless condition returned";
        } catch (const script::RuntimeError& e) {
            EXPECT_EQ(e.Message(), "step limit exceeded");
        }
    }
    // The default of true is for a missing routine only; one that runs out of steps throws instead
    // of falling back to it.
    EXPECT_THROW(setup.RunScriptBoolFunc("EXTRACTCATVISIBLE", true), script::RuntimeError);
    EXPECT_TRUE(setup.IsListItemVisible(2)) << "a long loop within the budget";
    setup.RunScriptProc("INFOONCLICK");  // three times a condition's budget
    // Note follows the loop, so this record proves that the action ran to its end.
    EXPECT_EQ(calls, std::vector<std::string>{"Note(done)"});
}

// A tool that runs untrusted media sets its own limit on the engine: a condition in between must not
// lift it, so an endless action after a condition still ends.
TEST_F(ScriptFixture, AConditionKeepsTheLimitThatTheOwnerSet) {
    Build("[List_1]\r\nVisible=True\r\n[Info]\r\nOnClick=while True do\r\n");
    ASSERT_TRUE(setup.ScriptCompiled()) << (errorBoxes.empty() ? "" : errorBoxes.back());
    // Set after Build, directly on the engine, as the owner of a SetupScript would do it.
    setup.Engine().SetStepLimit(5000);
    EXPECT_TRUE(setup.IsListItemVisible(1));
    // The condition ran under a budget of its own, and the owner's value must be in force again
    // afterwards.
    EXPECT_EQ(setup.Engine().StepLimit(), 5000u);
    try {
        // Actions get no budget of their own, so only the owner's 5000 steps can end this loop.
        setup.RunScriptProc("INFOONCLICK");
        ADD_FAILURE() << "the endless action returned";
    } catch (const script::RuntimeError& e) {
        EXPECT_EQ(e.Message(), "step limit exceeded");
    }
}

TEST_F(ScriptFixture, CompileFailureShowsScriptAndMessagesOnceAndLeavesDefaults) {
    // One unknown name is enough to lose the whole script, including the correct Visible=False of
    // the same entry.
    Build("[List_1]\r\nOnClick=NoSuchRoutine;\r\nVisible=False\r\n");
    EXPECT_FALSE(setup.ScriptCompiled());
    // The hook is called once per failed compilation, with all messages in one failure, so the
    // user gets one box and not one per message.
    ASSERT_EQ(errorBoxes.size(), 1u);
    ASSERT_FALSE(failures[0].messages.empty());
    EXPECT_EQ(failures[0].script, setup.ScriptLines());
    // The text holds the script with every line ended by CR LF. An empty line then separates it
    // from the messages, each of which starts with its kind in brackets.
    EXPECT_NE(errorBoxes[0].find("procedure ListItem1OnClick;\r\nbegin\r\nNoSuchRoutine;\r\nend;\r\n"), std::string::npos);
    EXPECT_NE(errorBoxes[0].find("\r\n\r\n[Error] "), std::string::npos);
    // Visible=False is not in effect, because without a compiled script the entry falls back to
    // being visible.
    EXPECT_TRUE(setup.IsListItemVisible(1));
    // Asking with both defaults shows that the answer is the caller's default and not a fixed
    // value.
    EXPECT_TRUE(setup.RunScriptBoolFunc("EXTRACTCATVISIBLE", true));
    EXPECT_FALSE(setup.RunScriptBoolFunc("EXTRACTCATVISIBLE", false));
    setup.RunScriptProc("INFOONCLICK");
    EXPECT_TRUE(calls.empty());
}

// Each message names, beside the assembled script's line, the configuration's line, the column in the
// file and the key, or the custom code's line; text the assembly wrote has no such place.
TEST_F(ScriptFixture, CompileMessagesNameTheConfigurationsLineAndKey) {
    // message is only a part of the expected text, and customCode is nullptr where a case has
    // none.
    struct Case {
        const char* ini;
        const char* customCode;
        std::string message;
    } cases[] = {
        {"; comment\r\n\r\n[List_1]\r\nTitle=t\r\n  OnClick =  ShowMessage(x);\r\n", nullptr,
         "Unknown identifier 'x' (D:\\Media\\Setup.ini line 5, column 26: [List_1] OnClick)"},
        {"[List_1]\r\nVisible=\"FileExists(1 +)\"\r\n", nullptr, "(D:\\Media\\Setup.ini line 2, column 24: [List_1] Visible)"},
        {"[List_1]\r\nTitle=t\r\n", "procedure A;\r\nbegin\r\n  Nope;\r\nend;\r\n",
         "Unknown identifier 'Nope' (custom code line 3)"},
        // The engine ignores what follows a main block: the routines after it are lost, and the error
        // stands where the script was ended.
        {"[List_1]\r\nTitle=t\r\nOnClick=Note('one'); end; begin Note('x') end.\r\n[List_2]\r\nTitle=t\r\nOnClick=Note('two');\r\n",
         nullptr,
         "the routines after it are lost: ListItem2OnClick, ExtractCatOnClick, ExtractCADOnClick and 1 more "
         "(D:\\Media\\Setup.ini line 3, column 9: [List_1] OnClick)"},
        {"[List_1]\r\nTitle=t\r\n", "procedure A;\r\nbegin\r\nend;\r\nbegin\r\nend.\r\n",
         "the routines after it are lost: InfoOnClick, ListItem1OnClick, ExtractCatOnClick and 2 more (custom code line 5)"},
    };
    for (const Case& c : cases) {
        // Takes the fixture's OnCompile for the routines but its own OnCompileError, so that texts
        // holds the failure of this one case.
        SetupScript fresh{text::Windows1252()};
        fresh.OnCompile = setup.OnCompile;
        std::vector<std::string> texts;
        fresh.OnCompileError = [&](const setup::CompileFailure& failure) { texts.push_back(failure.Text()); };
        // A full path, because the message repeats the ini's name as it was given. Columns count
        // from 1 in the line as written, including indent, spaces around "=" and an opening quote:
        // in "  OnClick =  ShowMessage(x);" the value starts at column 14 and x stands at 26. In
        // the quoted Visible the value starts at column 10 and the closing parenthesis stands at
        // 24.
        files.Set(u"D:\\Media\\Setup.ini", c.ini);
        config::TTntIniFile file(u"D:\\Media\\Setup.ini", files, text::Windows1252());
        fresh.BuildScript(file, menu::ReadListItems(file, text::Windows1252()),
                          GivenCode(c.customCode ? std::optional<std::string>(c.customCode) : std::nullopt),
                          setup::NoCustomCode());
        ASSERT_EQ(texts.size(), 1u) << c.ini;
        EXPECT_NE(texts[0].find(c.message), std::string::npos) << texts[0];
    }
    // A message on a generated line ("end;" after an unfinished "begin") names the snippet that left
    // it open, at the end of its value.
    SetupScript fresh{text::Windows1252()};
    // This script calls no host routine, so OnCompile can stay unset.
    std::vector<setup::CompileFailure> seen;
    fresh.OnCompileError = [&](const setup::CompileFailure& failure) { seen.push_back(failure); };
    files.Set(u"Setup.ini", "[Info]\r\nOnClick=begin\r\n");
    config::TTntIniFile file(u"Setup.ini", files, text::Windows1252());
    fresh.BuildScript(file, {}, setup::NoCustomCode(), setup::NoCustomCode());
    ASSERT_EQ(seen.size(), 1u);
    // places runs in parallel to messages, one place for each message.
    ASSERT_EQ(seen[0].places.size(), seen[0].messages.size());
    const int line = seen[0].messages[0].line;
    // Message lines count from 1, so this keeps the index on the next line from going below zero.
    ASSERT_GE(line, 1);
    // The engine complains on a later line than the snippet's own "begin", which is why the place
    // has to be worked out from the snippet before it.
    EXPECT_NE(seen[0].script[static_cast<std::size_t>(line) - 1], "begin") << seen[0].Text();
    // "OnClick=" fills columns 1 to 8 and "begin" 9 to 13, so the end of the value is column 14.
    EXPECT_EQ(seen[0].places[0], "Setup.ini line 2, column 14: [Info] OnClick, at the end of the value")
        << seen[0].Text();
}

// A snippet that ends the script early fails like any compile error: no routine runs, not even the
// ones before it, which the engine did compile.
TEST_F(ScriptFixture, ScriptEndedInASnippetRunsNothing) {
    Build("[List_1]\r\nTitle=t\r\nOnClick=Note('one'); end; begin Note('x') end.\r\n");
    EXPECT_FALSE(setup.ScriptCompiled());
    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_NE(errorBoxes[0].find("[Error] (11:1): the script ends here"), std::string::npos) << errorBoxes[0];
    // This routine stands before the place where the script ended and NETINSTINFO after it;
    // neither may run.
    setup.RunScriptProc("LISTITEM1ONCLICK");
    setup.RunScriptProc("NETINSTINFO");
    EXPECT_TRUE(calls.empty());
}

TEST_F(ScriptFixture, CompilesOnlyOnceAfterSuccess) {
    Build("");
    ASSERT_TRUE(setup.ScriptCompiled());
    // Would fail if it were compiled. After a success the call must return before the hook is even
    // reached, so the count stays at 1 and the routines of the first script remain.
    setup.CompileScript({"this does not compile"});
    EXPECT_EQ(compilations, 1);
    EXPECT_TRUE(setup.ScriptCompiled());
    EXPECT_NE(setup.Engine().FindRoutine("NETINSTINFO"), nullptr);
}

TEST_F(ScriptFixture, CharactersOutsideTheCodePageArriveReplaced) {
    // Goes one step further than the assembly table: the replaced characters must also survive
    // compiling and the call into the host. The Greek letter has no place in the code page and
    // becomes "?", while the other two become the single bytes 0xFC and 0x80.
    Build(ini_cases::Utf16Le(u"[Info]\nOnClick=Note('\u0394\u00FC \u20AC');\n"));
    ASSERT_TRUE(setup.ScriptCompiled());
    setup.RunScriptProc("INFOONCLICK");
    EXPECT_EQ(calls, std::vector<std::string>{"Note(?\xFC \x80)"});
}

TEST_F(ScriptFixture, CustomCodeFileErrorEndsBuildScriptBeforeCompiling) {
    files.Set(u"Setup.ini", "[Info]\r\nOnClick=Note('x');\r\n");
    config::TTntIniFile file(u"Setup.ini", files, text::Windows1252());
    // The first source has nothing, so the second is read and throws. BuildScript lets the error
    // through instead of going on without custom code, which would give scripts that lack the
    // author's routines.
    EXPECT_THROW(setup.BuildScript(file, {}, setup::NoCustomCode(), FailingFile()), std::runtime_error);
    EXPECT_FALSE(setup.ScriptCompiled());
    // The hook was not called, so the error came before any compiling and not out of it.
    EXPECT_EQ(compilations, 0);
    EXPECT_EQ(setup.Engine().FindRoutine("INFOONCLICK"), nullptr);
}

TEST_F(ScriptFixture, CustomCodeFileThatIsAFolderIsNoCustomCode) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(testing::TempDir()) / "setup_script_folder";
    fs::create_directories(dir / "CustomCode.txt");
    files.Set(u"Setup.ini", "");
    config::TTntIniFile file(u"Setup.ini", files, text::Windows1252());
    setup.BuildScript(file, {}, setup::NoCustomCode(), setup::CustomCodeFile(dir / "CustomCode.txt"));
    EXPECT_TRUE(setup.ScriptCompiled());
    // 4 lines of constants and 4 fixed routines of 4 lines each; a single line of custom code
    // would change the sum.
    EXPECT_EQ(setup.ScriptLines().size(), 4u + 16u);
    fs::remove_all(dir);
}

// The media that authors copy from: stored as UTF-16LE with byte-order mark and CR LF, every language
// has every text that the window and the entries show, and the assembled script compiles with the
// program's own custom code. A template that fails here would greet its first user with the
// "Script Compile Error" box.
TEST_F(ScriptFixture, ShippedMediaAreUtf16CompileAndHaveEveryTextInEveryLanguage) {
    for (const char* medium : {"template", "demo-medium"}) {
        SCOPED_TRACE(medium);
        std::ifstream in(std::string(SETUP_EXAMPLES_DIR) + "/" + medium + "/Setup.ini", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Makes sure that there is more than the mark itself before the first two bytes are looked
        // at.
        ASSERT_GT(bytes.size(), 2u);
        ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE") << "not UTF-16LE with byte-order mark";
        std::u16string text;
        // Starts after the mark and joins two bytes to one character, low byte first. The casts
        // matter: a signed byte such as 0xFC would otherwise be extended with ones and spoil the
        // high half.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The first character has no predecessor, so i > 0 is tested before looking back.
            if (text[i] == u'\n') {
                ASSERT_TRUE(i > 0 && text[i - 1] == u'\r') << "a line ends in LF alone";
            }
        }

        // The reader gets the raw bytes with their mark, as it would from the disk, and not the
        // text decoded above.
        files.Set(u"Setup.ini", bytes);
        config::TTntIniFile ini(u"Setup.ini", files, text::Windows1252());
        const std::vector<config::TLangInfo> langs = config::ReadLanguages(ini, text::Windows1252());
        const std::vector<menu::TListItemInfo> entries = menu::ReadListItems(ini, text::Windows1252());
        EXPECT_GE(langs.size(), 2u);
        EXPECT_GE(entries.size(), 4u);
        // The texts that don't belong to an entry. The keys that the entries name are added below,
        // so a new entry in a medium is checked without a change here.
        std::vector<std::string> keys = {"txtTitle", "txtLang", "txtInfo", "txtInfoLong", "txtShow",
                                         "txtExit", "txtNetInst", "txtNetInstMoreInfo", "txtNetInstDesc",
                                         "txtNetInstHint", "txtNetInstCat", "txtNetInstCad", "txtClose", "txtAbout"};
        for (const menu::TListItemInfo& entry : entries) {
            keys.push_back(entry.TitleKey);
            keys.push_back(entry.DescriptionKey);
            // An entry may have no link, and then there is no key to look up; title and
            // description are required of each entry.
            if (!entry.InfoLinkTitleKey.empty()) keys.push_back(entry.InfoLinkTitleKey);
        }
        for (const config::TLangInfo& lang : langs) {
            for (const std::string& key : keys) {
                // An empty result counts as missing, so a key that is present without a text fails
                // as well.
                EXPECT_NE(config::ReadText(ini, lang.Key, key, text::Windows1252()), u"") << lang.Key << " lacks " << key;
            }
        }

        // A new object for each medium, because one that has compiled the template would not
        // compile the demo.
        SetupScript fresh(text::Windows1252());
        fresh.OnCompile = setup.OnCompile;
        fresh.OnCompileError = setup.OnCompileError;
        fresh.BuildScript(ini, entries, GivenCode(BuiltInCustomCode()), setup::NoCustomCode());
        EXPECT_TRUE(fresh.ScriptCompiled()) << (errorBoxes.empty() ? "" : errorBoxes.back());
        // Entries count from 1 in the routine names. Each must have its OnClick routine, even if
        // the body is empty.
        for (std::size_t n = 1; n <= entries.size(); ++n) {
            EXPECT_TRUE(fresh.Engine().FindRoutine(setup::ListItemOnClickName(static_cast<std::int32_t>(n))));
        }
    }
}

}  // namespace
