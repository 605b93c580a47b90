// psrun's --setup-prelude: a snippet tried with psrun sees what every setup script starts with, the
// wait-mode constants and the program's own GetCadSetupParams, and the places in its messages are
// those of the author's file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "script_host.h"

namespace {

// An entry's click and visibility snippets as an author wraps them to try them.
const char kSnippets[] =
    "procedure ListItem2OnClick;\r\n"
    "begin\r\n"
    "RunExe('\"' + ExpandEnvVars('%MYDIR%\\CAD\\Setup.exe') + '\" ' + GetCadSetupParams('NlBe'), WAIT_FOR_EXIT)\r\n"
    "end;\r\n"
    "function Modes: String;\r\n"
    "begin\r\n"
    "  Result := IntToStr(WAIT_NONE) + IntToStr(WAIT_FOR_EXIT) + IntToStr(WAIT_FOR_INPUT_IDLE);\r\n"
    "end;\r\n"
    "function Unknown: String;\r\n"
    "begin\r\n"
    "  Result := '[' + GetCadSetupParams('xx') + '][' + GetCadSetupParams('engb') + ']';\r\n"
    "end;\r\n"
    "procedure Fails;\r\n"
    "begin\r\n"
    "  RaiseException(erCustomError, 'stop');\r\n"
    "end;\r\n";

std::string RunPsrun(const std::string& script, const std::vector<std::string>& routines,
                const std::vector<std::string>& prelude, int* rc = nullptr) {
    std::string out;
    int code = psrun::RunScriptFile(script, routines, out, prelude);
    if (rc) *rc = code;
    return out;
}

TEST(PsrunSetupPrelude, OffersTheWaitConstantsAndTheBuiltInCustomCode) {
    int rc = -1;
    std::string out = RunPsrun(kSnippets, {"ListItem2OnClick", "Modes", "Unknown"}, psrun::SetupPrelude(), &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out,
              "COMPILED\n"
              "CALL ListItem2OnClick\n"
              "RunExe(\"%MYDIR%\\CAD\\Setup.exe\" /lang=nl,1)\n"
              "CALL Modes\n"
              "RESULT 012\n"
              "CALL Unknown\n"
              "RESULT [][/lang=enus]\n");
}

TEST(PsrunSetupPrelude, WithoutItTheSetupNamesAreUnknown) {
    int rc = -1;
    std::string out = RunPsrun(kSnippets, {"ListItem2OnClick"}, {}, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(out.rfind("COMPILE ERROR\n[Error] (3:", 0), 0u) << out;
}

TEST(PsrunSetupPrelude, PlacesInMessagesCountFromTheFilesFirstLine) {
    // A compile error on the file's third line and a run-time error on its fifteenth.
    std::string broken = "procedure P;\nbegin\n  NoSuchRoutine(WAIT_NONE)\nend;\n";
    EXPECT_EQ(RunPsrun(broken, {}, psrun::SetupPrelude()).rfind("COMPILE ERROR\n[Error] (3:3): ", 0), 0u)
        << RunPsrun(broken, {}, psrun::SetupPrelude());
    std::string out = RunPsrun(kSnippets, {"Fails"}, psrun::SetupPrelude());
    EXPECT_NE(out.find("RUNTIME ERROR: Runtime error (15:3): stop\n"), std::string::npos) << out;
}

TEST(PsrunSetupPrelude, PlaceText) {
    struct Case {
        int line, column, offset;
        const char* expected;
    } cases[] = {
        {75, 3, 69, "(6:3)"},
        {70, 1, 69, "(1:1)"},
        {69, 1, 69, "(setup prelude 69:1)"},
        {1, 4, 69, "(setup prelude 1:4)"},
        {12, 5, 0, "(12:5)"},
    };
    for (const Case& c : cases) EXPECT_EQ(psrun::PlaceText(c.line, c.column, c.offset), c.expected) << c.line;
}

// The snippets that the authors' guide offers in its table "What a snippet may use", read from the
// guide itself: each must compile behind the setup prelude, as the program would wrap it, and run
// without a run-time error. A guide whose examples fail would teach authors to break their media.
struct GuideSnippet {
    std::string purpose;  // the table's first column: what the author wants to do
    std::string code;     // the first code span of its second column
};

std::vector<GuideSnippet> GuideTableSnippets() {
    std::ifstream in(SETUP_DOCS_DIR "/medium-authors.md", std::ios::binary);
    std::vector<GuideSnippet> snippets;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (line.rfind("### ", 0) == 0) inSection = line == "### What a snippet may use";
        if (!inSection || line.rfind("| ", 0) != 0) continue;
        std::size_t column = line.find(" | ");
        std::size_t open = column == std::string::npos ? column : line.find('`', column);
        std::size_t close = open == std::string::npos ? open : line.find('`', open + 1);
        if (close != std::string::npos) {
            snippets.push_back({line.substr(2, column - 2), line.substr(open + 1, close - open - 1)});
        }
    }
    return snippets;
}

// Whether the engine has the language beyond what the program's own scripts need (case on strings,
// sets, floating point); the guide's examples of those need it.
bool EngineHasTheWiderLanguage() {
    std::string out;
    return psrun::RunScriptFile("procedure P;\nbegin\ncase 'a' of 'a': ; end\nend;\n", {}, out) == 0;
}

TEST(GuideSnippets, EverySnippetOfTheGuidesTableCompilesAndRuns) {
    const std::vector<GuideSnippet> snippets = GuideTableSnippets();
    ASSERT_GE(snippets.size(), 8u) << "the guide's table was not found";
    const bool wider = EngineHasTheWiderLanguage();
    int skipped = 0;
    for (const GuideSnippet& snippet : snippets) {
        const bool needsWider = snippet.purpose.find("`case`") != std::string::npos ||
                                snippet.purpose.find("a set") != std::string::npos ||
                                snippet.purpose.find("floating point") != std::string::npos;
        if (needsWider && !wider) {
            ++skipped;  // tried once the engine speaks the wider language
            continue;
        }
        const std::string& code = snippet.code;
        const std::string expression = code.rfind("Visible=", 0) == 0 ? code.substr(8) : std::string();
        const std::string script = expression.empty()
                                       ? "procedure Snippet;\r\nbegin\r\n" + code + "\r\nend;\r\n"
                                       : "function Snippet: Boolean;\r\nbegin\r\n  Result := " + expression + ";\r\nend;\r\n";
        std::string out;
        psrun::RunScriptFile(script, {"Snippet"}, out, psrun::SetupPrelude());
        EXPECT_EQ(out.rfind("COMPILED\nCALL Snippet\n", 0), 0u) << snippet.purpose << ": " << code << "\n" << out;
        EXPECT_EQ(out.find("RUNTIME ERROR"), std::string::npos) << snippet.purpose << ": " << code << "\n" << out;
    }
    if (skipped) GTEST_SKIP() << skipped << " snippets need case on strings, sets or floating point in the engine";
}

}  // namespace
