/*
 * Checks how an ini file and optional custom code become the lines of one script, and then the
 * parts around that step: reading the list entries, the text for compile errors, the routine names
 * and the choice of a custom code source. The expected scripts are built as line lists by the
 * small helpers at the top, so a change to the order or wording of generated lines must be made in
 * those helpers too. The assembly cases go from ini bytes in memory through the parsed file and
 * its list items to the finished lines; only the last test touches the disk.
 */
#include "core/setup/script_assembly.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/setup/custom_code.h"
#include "ini_cases.h"

namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// Each expected script starts with these lines; custom code follows them directly, so it can
// already use the constants.
const Lines kConstants = {"const", "WAIT_NONE=0;", "WAIT_FOR_EXIT=1;", "WAIT_FOR_INPUT_IDLE=2;"};

// The body is one entry even when it is empty, so a routine without code still has an empty line
// between begin and end. Nothing is added to the body: indentation and semicolon must be in the
// argument.
Lines Routine(const std::string& header, const std::string& body) { return {header, "begin", body, "end;"}; }

Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The four routines that every script has, with the given bodies.
Lines Fixed(const Lines& middle = {}, const std::string& extractCatVisible = "", const std::string& infoBody = "") {
    // The visibility function appears only when the ini gives an expression for it, and then
    // between the ExtractCat and ExtractCAD routines.
    Lines tail = Join({Routine("procedure ExtractCatOnClick;", "")});
    if (!extractCatVisible.empty()) {
        tail = Join({tail, Routine("function ExtractCatVisible: Boolean;", "Result := " + extractCatVisible)});
    }
    // The click routines of the list entries go into the middle, after InfoOnClick. Their
    // visibility functions do not belong here: cases put them before the whole block.
    return Join({Routine("procedure InfoOnClick;", infoBody), middle, tail, Routine("procedure ExtractCADOnClick;", ""),
                 Routine("procedure NetInstInfo;", "")});
}

// An absent customCode means there is no source for it, while an empty string is code without
// content; the cases expect the same script from both. The expected entries carry no line breaks.
struct AssemblyCase {
    const char* name;
    std::string ini;
    std::optional<std::string> customCode;
    Lines expected;
};

// Everything is read and written in Windows-1252, so expected lines hold its bytes: the euro sign
// becomes \x80, and a Greek or Cyrillic letter, which the code page lacks, becomes a question
// mark.
Lines Assemble(const std::string& ini, const std::optional<std::string>& customCode) {
    config::MemoryFileSource files;
    files.Set(u"Setup.ini", ini);
    config::TTntIniFile file(u"Setup.ini", files, text::Windows1252());
    auto items = menu::ReadListItems(file, text::Windows1252());
    return script::AssembleScript(file, items, customCode, text::Windows1252());
}

// An entry gets a click routine even without code, but a visibility function only with a Visible
// key. That expression is indented and always given a semicolon, so one that already ends in a
// semicolon ends in two; ExtractCatVisible gets neither indentation nor semicolon.
TEST(AssembleScript, Cases) {
    // In the mixed breaks case CR, LF and CRLF each end a line: the LF ends b, the CRLF after it
    // makes the empty line, and the CRLF after c adds no further one. The s suffix on that literal
    // keeps the NUL and the text behind it in the input.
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

// The file lists List_2 before list_1 and spells keys in lower case, so order must come from the
// numbers and names must match without regard to case. List_4 is dropped because there is no
// List_3.
TEST(ReadListItems, ReadsEveryKeyInSectionOrderUpToTheFirstMissingSection) {
    config::MemoryFileSource files;
    files.Set(u"S.ini",
              "[List_2]\r\nTitle=t2\r\n[list_1]\r\ntitle=txtCatalog\r\nDescription=txtCatalogDesc\r\nOnClick=a;\r\n"
              "InfoLinkTitle=txtMore\r\nInfoLinkClick=b;\r\nVisible=c\r\n[List_4]\r\nTitle=t4\r\n");
    config::TTntIniFile ini(u"S.ini", files, text::Windows1252());
    std::vector<std::int32_t> seen;
    auto items = menu::ReadListItems(ini, text::Windows1252(), [&](const menu::TListItemInfo& item) {
        seen.push_back(item.Number);
    });
    // Stops the test on a wrong count, since the checks below index both entries.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(items[0].TitleKey, "txtCatalog");
    EXPECT_EQ(items[0].DescriptionKey, "txtCatalogDesc");
    EXPECT_EQ(items[0].OnClickCode, "a;");
    EXPECT_EQ(items[0].InfoLinkTitleKey, "txtMore");
    EXPECT_EQ(items[0].InfoLinkClickCode, "b;");
    EXPECT_EQ(items[0].Number, 1);
    EXPECT_TRUE(items[0].HasInfoLink());
    EXPECT_EQ(items[1].TitleKey, "t2");
    EXPECT_EQ(items[1].OnClickCode, "");
    EXPECT_EQ(items[1].Number, 2);
    EXPECT_FALSE(items[1].HasInfoLink());
}

// Counting starts at 1, so a lone List_2 is never reached.
TEST(ReadListItems, NoFileOrNoListOneGivesNoEntries) {
    config::MemoryFileSource files;
    config::TTntIniFile missing(u"S.ini", files, text::Windows1252());
    EXPECT_TRUE(menu::ReadListItems(missing, text::Windows1252()).empty());
    files.Set(u"S.ini", "[List_2]\r\nTitle=t\r\n");
    EXPECT_TRUE(menu::ReadListItems(missing, text::Windows1252()).empty());
}

// The empty second script line stays, which keeps the position (3:1) pointing at x, the third
// line. The last message ends with a line break too.
TEST(CompileErrorText, ScriptEmptyLineThenOneMessagePerLine) {
    EXPECT_EQ(script::CompileErrorText({"const", "", "x"}, {"[Error] (3:1): Unknown identifier 'x'", "[Hint] (1:1): h"}),
              "const\r\n\r\nx\r\n\r\n[Error] (3:1): Unknown identifier 'x'\r\n[Hint] (1:1): h\r\n");
}

// The assembled headers use mixed case, such as ListItem1Visible; Pascal identifiers ignore case,
// so both spellings name the same routine.
TEST(RoutineNames, UpperCaseWithTheDecimalNumber) {
    EXPECT_EQ(script::ListItemVisibleName(12), "LISTITEM12VISIBLE");
    EXPECT_EQ(script::ListItemOnClickName(3), "LISTITEM3ONCLICK");
    EXPECT_EQ(script::InfoLinkOnClickName(1), "INFOLINK1ONCLICK");
}

// A source that must not be asked.
struct Untouchable : script::CustomCodeSource {
    // An exception that leaves the test body is reported by GoogleTest as a failure, so a single
    // call is enough to fail the test.
    std::optional<std::string> Read() const override { throw std::logic_error("read although built-in code exists"); }
};
struct GivenCode : script::CustomCodeSource {
    std::optional<std::string> code;
    std::optional<std::string> Read() const override { return code; }
};

TEST(CustomCode, BuiltInCodeWinsAndTheFileIsNotRead) {
    GivenCode builtIn;
    builtIn.code = "built in";
    EXPECT_EQ(script::LoadCustomCode(builtIn, Untouchable()), "built in");
    GivenCode file;
    file.code = "file";
    EXPECT_EQ(script::LoadCustomCode(script::NoCustomCode(), file), "file");
    EXPECT_EQ(script::LoadCustomCode(script::NoCustomCode(), script::NoCustomCode()), std::nullopt);
}

TEST(CustomCode, FileIsReadWholeAFolderOrNothingCountsAsAbsent) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(testing::TempDir()) / "custom_code_test";
    fs::remove_all(dir);
    // Creates a folder with the name of the code file, so the path exists but cannot be read as a
    // file.
    fs::create_directories(dir / "CustomCode.txt");
    EXPECT_EQ(script::CustomCodeFile(dir / "CustomCode.txt").Read(), std::nullopt);
    EXPECT_EQ(script::CustomCodeFile(dir / "Missing.txt").Read(), std::nullopt);
    {
        // Binary mode keeps Windows from turning the LF into CRLF, and the inner block closes the
        // stream before the file is read back.
        std::ofstream out(dir / "Code.txt", std::ios::binary);
        // The length is needed because the text contains a NUL: 3 bytes of mark, 4 of line, 2 of
        // line break, the NUL and the x make 11.
        out << std::string("\xEF\xBB\xBFline\r\n\0x", 11);
    }
    EXPECT_EQ(script::CustomCodeFile(dir / "Code.txt").Read(), std::string("\xEF\xBB\xBFline\r\n\0x", 11));
    fs::remove_all(dir);
}

}  // namespace
