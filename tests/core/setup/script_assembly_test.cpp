/*
 * Tests how a Setup.ini and optional custom code become the lines of one Pascal script. The
 * helpers spell out the expected lines in the order in which the assembly must write them, and
 * Assemble takes the real path from an in-memory ini through ReadListItems to AssembleScript.
 * Further tests cover where the custom code is taken from, the prelude that tools share with the
 * program, and the origins that lead from a script line back to its section, key and column. Whole
 * line lists are compared, so a change of order fails as surely as a change of text.
 */
#include "core/setup/script_assembly.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/setup/builtin_custom_code.h"
#include "core/setup/custom_code.h"
#include "ini_cases.h"

namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

const Lines kConstants = {"const", "WAIT_NONE=0;", "WAIT_FOR_EXIT=1;", "WAIT_FOR_INPUT_IDLE=2;"};

// Takes four lines even for an empty body, which still stands as an empty line between "begin" and
// "end;".
Lines Routine(const std::string& header, const std::string& body) { return {header, "begin", body, "end;"}; }

Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The four routines that every script has, with the given bodies.
Lines Fixed(const Lines& middle = {}, const std::string& extractCatVisible = "", const std::string& infoBody = "") {
    // The optional ExtractCatVisible has to stand between ExtractCatOnClick and ExtractCADOnClick,
    // so the tail is built first and extended only when a condition is given. An empty condition
    // means that the function is left out, not that it gets an empty body.
    Lines tail = Join({Routine("procedure ExtractCatOnClick;", "")});
    if (!extractCatVisible.empty()) {
        tail = Join({tail, Routine("function ExtractCatVisible: Boolean;", "Result := " + extractCatVisible)});
    }
    // The entries' OnClick and InfoLink procedures go in as middle, right after InfoOnClick. The
    // ListItemVisible functions come before InfoOnClick, so a case has to join them in front of
    // Fixed itself.
    return Join({Routine("procedure InfoOnClick;", infoBody), middle, tail, Routine("procedure ExtractCADOnClick;", ""),
                 Routine("procedure NetInstInfo;", "")});
}

// customCode tells absent (nullopt) from present but empty; the table expects neither of them to
// add a line.
struct AssemblyCase {
    const char* name;
    std::string ini;
    std::optional<std::string> customCode;
    Lines expected;
};

// The entries are read from the same ini that is assembled, so rules such as "a gap in the numbers
// ends the list" are tested together with the assembly.
Lines Assemble(const std::string& ini, const std::optional<std::string>& customCode) {
    config::MemoryFileSource files;
    files.Set(u"Setup.ini", ini);
    config::TTntIniFile file(u"Setup.ini", files, text::Windows1252());
    auto items = menu::ReadListItems(file, text::Windows1252());
    return setup::AssembleScript(file, items, customCode, text::Windows1252());
}

TEST(AssembleScript, Cases) {
    // The two kinds of condition are written differently: an entry's Visible becomes "  Result :=
    // " + value + ";", while ExtractCatVisible becomes "Result := " + value without indent or
    // semicolon. A value that already ends in a semicolon therefore gets a second one. In custom
    // code CR, LF and CR LF each end a line, so "a\rb\n\r\nc\r\n" gives a, b, an empty line and c,
    // with no empty line at the end. The s suffix on that literal keeps the text after the NUL in
    // the string; without it there would be nothing to cut off.
    const AssemblyCase cases[] = {
        {"no sections at all", "", std::nullopt, Join({kConstants, Fixed()})},
        {"every section filled",
         "[List_1]\r\nOnClick=RunExe('a.exe', WAIT_NONE);\r\nVisible=FileExists('a.txt')\r\n"
         "InfoLinkTitle=txtMore\r\nInfoLinkClick=ShowMessage('more');\r\n"
         "[Info]\r\nOnClick=ShowMessage('info');\r\n"
         "[NetworkInstall]\r\nExtractCat=ExtractSetups;\r\nExtractCatVisible=True\r\nExtractCAD=x;\r\nInfo=y;\r\n",
         "// custom",
         Join({kConstants, {"// custom"},
               Routine("function ListItem1Visible: Boolean;", "  Result := FileExists('a.txt');"),
               Routine("procedure InfoOnClick;", "ShowMessage('info');"),
               Routine("procedure ListItem1OnClick;", "RunExe('a.exe', WAIT_NONE);"),
               Routine("procedure InfoLink1OnClick;", "ShowMessage('more');"),
               Routine("procedure ExtractCatOnClick;", "ExtractSetups;"),
               Routine("function ExtractCatVisible: Boolean;", "Result := True"),
               Routine("procedure ExtractCADOnClick;", "x;"), Routine("procedure NetInstInfo;", "y;")})},
        {"visible ending in a semicolon keeps both",
         "[List_1]\r\nTitle=t\r\n[List_2]\r\nVisible=FileExists('a.txt');\r\n", std::nullopt,
         Join({kConstants, Routine("function ListItem2Visible: Boolean;", "  Result := FileExists('a.txt');;"),
               Fixed(Join({Routine("procedure ListItem1OnClick;", ""), Routine("procedure ListItem2OnClick;", "")}))})},
        {"ExtractCatVisible gets no semicolon",
         "[NetworkInstall]\r\nExtractCatVisible=False\r\n", std::nullopt,
         Join({kConstants, Fixed({}, "False")})},
        {"a gap ends the entries",
         "[List_1]\r\nOnClick=a;\r\n[List_2]\r\nOnClick=b;\r\nVisible=False\r\n[List_4]\r\nOnClick=d;\r\nVisible=True\r\n",
         std::nullopt,
         Join({kConstants, Routine("function ListItem2Visible: Boolean;", "  Result := False;"),
               Fixed(Join({Routine("procedure ListItem1OnClick;", "a;"), Routine("procedure ListItem2OnClick;", "b;")}))})},
        {"an empty section ends the entries",
         "[List_1]\r\nOnClick=a;\r\n[List_2]\r\n;nothing\r\n[List_3]\r\nOnClick=c;\r\nVisible=True\r\n", std::nullopt,
         Join({kConstants, Fixed(Routine("procedure ListItem1OnClick;", "a;"))})},
        {"link title without click code gets no routine, click code without title does",
         "[List_1]\r\nInfoLinkTitle=txtMore\r\n[List_2]\r\nInfoLinkClick=b;\r\n", std::nullopt,
         Join({kConstants, Fixed(Join({Routine("procedure ListItem1OnClick;", ""), Routine("procedure ListItem2OnClick;", ""),
                                       Routine("procedure InfoLink2OnClick;", "b;")}))})},
        {"custom code without final line break",
         "", std::string("function A: String;\r\nbegin\r\n  Result := 'a';\r\nend;"),
         Join({kConstants, {"function A: String;", "begin", "  Result := 'a';", "end;"}, Fixed()})},
        {"custom code: mixed breaks, mark kept, NUL ends it",
         "", "\xEF\xBB\xBF// a\rb\n\r\nc\r\n\0ignored"s,
         Join({kConstants, {"\xEF\xBB\xBF// a", "b", "", "c"}, Fixed()})},
        {"empty custom code adds nothing", "", std::string(), Join({kConstants, Fixed()})},
        {"characters outside the code page are replaced",
         ini_cases::Utf16Le(u"[Info]\nOnClick=Show('\u0394\u00FC');\n[List_1]\nOnClick=\u20AC\u0414\n"), std::nullopt,
         Join({kConstants, Fixed(Routine("procedure ListItem1OnClick;", "\x80?"), "", "Show('?\xFC');")})},
    };
    for (const AssemblyCase& c : cases) {
        EXPECT_EQ(Assemble(c.ini, c.customCode), c.expected) << c.name;
    }
}

// The script's headers are written in mixed case (ListItem1Visible), but these names for looking
// routines up are all upper case. The number is not padded.
TEST(RoutineNames, UpperCaseWithTheDecimalNumber) {
    EXPECT_EQ(setup::ListItemVisibleName(12), "LISTITEM12VISIBLE");
    EXPECT_EQ(setup::ListItemOnClickName(3), "LISTITEM3ONCLICK");
    EXPECT_EQ(setup::InfoLinkOnClickName(1), "INFOLINK1ONCLICK");
}

// A source that must not be asked.
struct Untouchable : setup::CustomCodeSource {
    // Throwing makes a forbidden read fail the test even if its result would have been ignored.
    std::optional<std::string> Read() const override { throw std::logic_error("read although built-in code exists"); }
};
// Left as constructed, code is nullopt and the source counts as having nothing.
struct GivenCode : setup::CustomCodeSource {
    std::optional<std::string> code;
    std::optional<std::string> Read() const override { return code; }
};

TEST(CustomCode, BuiltInCodeWinsAndTheFileIsNotRead) {
    GivenCode builtIn;
    builtIn.code = "built in";
    EXPECT_EQ(setup::LoadCustomCode(builtIn, Untouchable()), "built in");
    GivenCode file;
    file.code = "file";
    EXPECT_EQ(setup::LoadCustomCode(setup::NoCustomCode(), file), "file");
    // With both sources absent the result stays nullopt and does not turn into an empty string.
    EXPECT_EQ(setup::LoadCustomCode(setup::NoCustomCode(), setup::NoCustomCode()), std::nullopt);
}

TEST(CustomCode, FileIsReadWholeAFolderOrNothingCountsAsAbsent) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(testing::TempDir()) / "custom_code_test";
    // Clears what an aborted earlier run may have left, so that Missing.txt is really missing.
    fs::remove_all(dir);
    // Creates a folder under the very name of the custom code file.
    fs::create_directories(dir / "CustomCode.txt");
    EXPECT_EQ(setup::CustomCodeFile(dir / "CustomCode.txt").Read(), std::nullopt);
    EXPECT_EQ(setup::CustomCodeFile(dir / "Missing.txt").Read(), std::nullopt);
    {
        // The inner block closes the stream, and so writes its buffer out, before the file is read
        // back. Binary mode keeps CR LF as it is on Windows.
        std::ofstream out(dir / "Code.txt", std::ios::binary);
        // The length is given because the text holds a NUL: 3 bytes of mark, 4 of "line", 2 of CR
        // LF, the NUL and the x make 11.
        out << std::string("\xEF\xBB\xBFline\r\n\0x", 11);
    }
    // Reading changes nothing: mark, line break and the bytes after the NUL all come back. Cutting
    // at the NUL is left to the assembly, as the case table shows.
    EXPECT_EQ(setup::CustomCodeFile(dir / "Code.txt").Read(), std::string("\xEF\xBB\xBFline\r\n\0x", 11));
    fs::remove_all(dir);
}

// Tools start their scripts with the prelude; it must be the program's own head, with the very custom
// code the program's resource is compiled from (a stale or hand-made copy would pass snippets that the
// program rejects).
TEST(ScriptPrelude, IsTheHeadOfEveryAssembledScriptWithTheBuiltInCode) {
    // Binary mode, because the comparison below is byte for byte and includes the line breaks.
    std::ifstream in(SETUP_RESOURCES_DIR "/CustomCode.txt", std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that can't be opened reads as an empty string, so this check reports a wrong resource
    // path directly.
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(setup::BuiltInCustomCodeText(), file);

    const std::string code(setup::BuiltInCustomCodeText());
    Lines prelude = setup::ScriptPrelude(code);
    // Also guards the accesses below: the first four lines are the constants, and index 4 is the
    // first line of custom code.
    ASSERT_GT(prelude.size(), kConstants.size());
    EXPECT_EQ(Lines(prelude.begin(), prelude.begin() + 4), kConstants);
    EXPECT_EQ(prelude[4], "function GetCadSetupParams(const ATulLang: String): String;");
    Lines assembled = Assemble("[Info]\nOnClick=ShowMessage('x')\n", code);
    EXPECT_EQ(Lines(assembled.begin(), assembled.begin() + prelude.size()), prelude);
    // Without custom code the prelude is the constants alone.
    EXPECT_EQ(setup::ScriptPrelude(std::nullopt), kConstants);
}

}  // namespace

namespace {

// Every line says where it came from: the value's section, key and place on the line, or the line of
// the custom code; a position inside a value maps back to the column the author sees.
TEST(AssembleScriptWithOrigins, EveryLineKnowsItsSource) {
    config::MemoryFileSource files;
    files.Set(u"Setup.ini",
              "[List_1]\r\nOnClick=RunExe('a.exe', WAIT_NONE);\r\nVisible=FileExists('a.txt')\r\n"
              "InfoLinkTitle=t\r\nInfoLinkClick=x;\r\n[Info]\r\nOnClick=y;\r\n"
              "[NetworkInstall]\r\nExtractCatVisible=False\r\n");
    config::TTntIniFile file(u"Setup.ini", files, text::Windows1252());
    auto items = menu::ReadListItems(file, text::Windows1252());
    setup::AssembledScript script =
        setup::AssembleScriptWithOrigins(file, items, "// one\r\n// two", text::Windows1252());
    // lines and origins run in parallel: origins[i] describes lines[i].
    ASSERT_EQ(script.lines.size(), script.origins.size());
    EXPECT_EQ(script.lines, setup::AssembleScript(file, items, "// one\r\n// two", text::Windows1252()));

    using Kind = setup::LineOrigin::Kind;
    // offset is where the value starts on the script line, after what the assembly put in front:
    // 12 for "  Result := ", 10 for "Result := ", 0 for a plain body. customLine counts from 1 and
    // is 0 for lines that are not custom code.
    struct Expected {
        std::string line;
        Kind kind;
        std::u16string section, key;
        std::size_t offset;
        std::int32_t customLine;
    };
    const Expected expected[] = {
        {"const", Kind::Generated, u"", u"", 0, 0},
        {"// one", Kind::CustomCode, u"", u"", 0, 1},
        {"// two", Kind::CustomCode, u"", u"", 0, 2},
        {"  Result := FileExists('a.txt');", Kind::Value, u"List_1", u"Visible", 12, 0},
        {"y;", Kind::Value, u"Info", u"OnClick", 0, 0},
        {"RunExe('a.exe', WAIT_NONE);", Kind::Value, u"List_1", u"OnClick", 0, 0},
        {"x;", Kind::Value, u"List_1", u"InfoLinkClick", 0, 0},
        {"Result := False", Kind::Value, u"NetworkInstall", u"ExtractCatVisible", 10, 0},
        {"", Kind::Value, u"NetworkInstall", u"Info", 0, 0},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.line);
        std::size_t i = 0;
        // Finds the first line with the expected text. Empty bodies all look alike (ExtractCat,
        // ExtractCAD and Info have one here), so for an empty line the key must match as well.
        while (i < script.lines.size() &&
               !(script.lines[i] == e.line && (e.line != "" || script.origins[i].key == e.key))) {
            ++i;
        }
        // Stops the test when the line was not found, since origins[i] would then be out of range.
        ASSERT_LT(i, script.lines.size());
        const setup::LineOrigin& o = script.origins[i];
        EXPECT_EQ(o.kind, e.kind);
        EXPECT_EQ(o.section, e.section);
        EXPECT_EQ(o.key, e.key);
        EXPECT_EQ(o.offset, e.offset);
        EXPECT_EQ(o.customLine, e.customLine);
    }
    // The value's own text sits at offset .. offset + length on its line.
    for (std::size_t i = 0; i < script.lines.size(); ++i) {
        const setup::LineOrigin& o = script.origins[i];
        if (o.kind == Kind::Value && o.key == u"Visible") {
            // The length leaves out the semicolon that the assembly appends: offset 12 and length
            // 19 cut the value out of a line of 32 characters.
            EXPECT_EQ(script.lines[i].substr(o.offset, o.length), "FileExists('a.txt')");
        }
    }
}

}  // namespace
