#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "setupcheck.h"
#include "core/config/ini_parse.h"
#include "core/text/lines.h"
#include "core/text/wide.h"
#include "medium.h"
#include "snippet_scan.h"

namespace {

namespace fs = std::filesystem;
using setupcheck::Finding;
using setupcheck::Severity;

// An empty folder of the test's own holding only the given Setup.ini.
fs::path MediumWith(const std::string& name, const std::string& ini) {
    const fs::path dir = fs::path(testing::TempDir()) / ("setupcheck-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "Setup.ini", std::ios::binary) << ini;
    return dir;
}

struct Expected {
    Severity severity;
    std::string place;    // as printed: "Setup.ini:16:9", the file's line and column of the place to edit
    std::string entry;    // "[List_2] OnClick", "[Texts_de]" or ""
    std::string message;  // a part of the message
};

struct MediumCase {
    const char* medium;
    std::vector<Expected> expected;  // every error and warning the medium gives
};

std::string Describe(const setupcheck::Report& report) { return setupcheck::FormatHuman(report); }

// Each broken medium gives exactly its planted findings (notes aside): the fault, at the line and column
// to edit. A snippet's fault is the column inside its value (the value starts after "Key="); a text that
// one language lacks is the header of that language's section, where the key goes.
TEST(SetupCheck, EveryPlantedFaultAtItsLineAndColumn) {
    const Severity E = Severity::Error, W = Severity::Warning;
    const MediumCase cases[] = {
        {"good", {}},
        {"compile_error", {{E, "Setup.ini:16:9", "[List_2] OnClick", "Unknown identifier 'ShelExec'"}}},
        {"compile_errors_two",
         {{E, "Setup.ini:11:118", "[List_1] OnClick", "Unknown identifier 'x'"},
          {E, "Setup.ini:17:32", "[List_2] Visible", "(at the end of the value)"}}},
        {"unclosed_comment", {{E, "Setup.ini:16:84", "[List_2] OnClick", "Comment error"}}},
        {"numbering_gap", {{E, "Setup.ini:18:1", "[List_4]", "entries end at List_2 because List_3 is missing"}}},
        {"empty_section",
         {{W, "Setup.ini:13:1", "[List_2]", "the entries end before it"},
          {E, "Setup.ini:15:1", "[List_3]", "entries end at List_1 because List_2"}}},
        {"langkey_gap", {{E, "Setup.ini:5:1", "[Langs] LangKey3", "languages end at LangKey1"}}},
        {"visible_never", {{W, "Setup.ini:17:1", "[List_2] Visible", "never shown"}}},
        {"condition_opens_dialog",
         {{W, "Setup.ini:17:1", "[List_2] Visible",
           "starts programs or opens dialogs (ShowMessage); conditions run at start, on F5 and after the network "
           "install dialog closes"}}},
        {"visible_runtime_error",
         {{E, "Setup.ini:17:11", "[List_2] Visible", "run-time error in the language engb: Division by zero"}}},
        {"duplicate_key", {{W, "Setup.ini:10:1", "[List_1] Title", "written twice"}}},
        {"text_missing",
         {{E, "Setup.ini:34:1", "[Texts_de]",
           "\"txtB\" (the title of entry 2, [List_2] Title at Setup.ini:14:1) is missing in the language de"}}},
        {"text_only_in_one_language", {{W, "Setup.ini:35:1", "[Texts_de]", "no key \"txtUnused\", which the language engb has"}}},
        {"description_too_long", {{W, "Setup.ini:30:1", "[Texts_engb] txtADesc", "the entry's description box"}}},
        {"ansi_lost", {{E, "Setup.ini:16:22", "[List_2] OnClick", "U+0141"}}},
        {"utf8_without_bom", {{E, "Setup.ini:45:10", "", "UTF-8 without a byte-order mark"}}},
        {"utf8_without_bom_languages", {{E, "Setup.ini:6:11", "", "UTF-8 without a byte-order mark"}}},
        {"utf16_big_endian",
         {{E, "Setup.ini:1:1", "", "UTF-16 big-endian"},
          {E, "Setup.ini:1:1", "[Langs]", "no language"},
          {W, "Setup.ini:1:1", "[List_1]", "no entry"}}},
        // Read as UTF-16 with a NUL after every character: one finding, for the encoding.
        {"utf32_little_endian", {{E, "Setup.ini:1:1", "", "UTF-32 little-endian"}}},
        // A byte that is no UTF-8 in a file marked as UTF-8: the title shows U+FFFD.
        {"utf8_invalid_byte", {{E, "Setup.ini:22:16", "", "the byte 0xE9 here is no UTF-8"}}},
        // The click runs only what stands before the NUL.
        {"nul_in_snippet", {{E, "Setup.ini:11:118", "[List_1] OnClick", "holds a NUL character here"}}},
        {"value_cut",
         {{E, "Setup.ini:16:1", "[List_2] OnClick", "reads only the first 2047"},
          {E, "Setup.ini:16:96", "[List_2] OnClick", "String error"}}},
        {"quotes_stripped", {{W, "Setup.ini:29:1", "[Texts_engb] txtA", "removes the quotation marks"}}},
        {"missing_file",
         {{E, "Setup.ini:11:45", "[List_1] OnClick", "RunExe starts \"Setup\\setup.exe\", which is not on the medium"}}},
        {"missing_file_one_language",
         {{E, "Setup.ini:16:42", "[List_2] OnClick", "\"Docs\\manual-de.txt\", which is not on the medium (language de)"}}},
        {"unquoted_blanks",
         {{E, "Setup.ini:11:17", "[List_1] OnClick", "\"Setup\\My Setup.exe\" has blanks and is not in quotation marks"}}},
        {"placeholder_not_expanded", {{E, "Setup.ini:16:20", "[List_2] OnClick", "does not expand placeholders"}}},
        {"mydir_not_quoted", {{W, "Setup.ini:11:31", "[List_1] OnClick", "not in quotation marks"}}},
        {"registry_root_in_key_path",
         {{E, "Setup.ini:13:29", "[List_2] Visible",
           "the key path starts with the root \"HKLM\\\": Windows looks for a key of that name below the root of the "
           "first argument, finds none, and RegKeyExists gives False; name the root once, as the first argument: write "
           "RegKeyExists(HKLM, 'SOFTWARE\\ExampleCAD\\2025')"}}},
        {"registry_root_as_text",
         {{E, "Setup.ini:13:25", "[List_2] Visible",
           "Type mismatch; the root is a constant, not a text: write RegValueExists(HKLM, 'SOFTWARE\\ExampleCAD\\2025', "
           "'InstallDir')"}}},
        // A manual opened only where FileExists found it, with the English one as the fallback: notes only.
        {"manual_with_fallback", {}},
        // 'end.' in an entry's click: the engine ignores the rest of the script, so every later routine is lost.
        {"snippet_ends_script",
         {{E, "Setup.ini:11:9", "[List_1] OnClick", "the script ends here ('end.' or a main block 'begin ... end'), "
                                                     "so the routines after it are lost: ListItem2OnClick"}}},
        // A click that closes its routine and declares others: accepted, but what it declares runs elsewhere.
        {"snippet_declares_routines",
         {{W, "Setup.ini:11:43", "[List_1] OnClick",
           "this snippet ends its routine ListItem1OnClick and declares ListItem2Visible, which Setup.exe takes for "
           "the entry 2's Visible: it runs whenever the entries are laid out (at start, on F5 and after the network "
           "install dialog closes), before any click; and Dummy, which Setup.exe never calls itself; of this "
           "snippet, ListItem1OnClick runs only what stands before that end"}}},
        {"run_exe_empty", {{E, "Setup.ini:11:16", "[List_1] OnClick", "RunExe is given an empty command line"}}},
        {"shell_exec_empty", {{E, "Setup.ini:16:19", "[List_2] OnClick", "ShellExec is given an empty name"}}},
        {"file_in_else_of_its_test",
         {{E, "Setup.ini:11:136", "[List_1] OnClick", "ShellExec opens \"Docs\\manual_de.pdf\", which is not on the medium (language de)"}}},
    };
    for (const MediumCase& c : cases) {
        SCOPED_TRACE(c.medium);
        setupcheck::Report report = setupcheck::CheckMedium(fs::path(SETUPCHECK_MEDIA) / c.medium, {});
        std::vector<bool> matched(c.expected.size());
        for (const Finding& f : report.findings) {
            if (f.severity == Severity::Note) continue;
            std::string place = setupcheck::FormatPlace(f.place);
            std::string entry = setupcheck::FormatEntry(f.place);
            bool found = false;
            for (size_t i = 0; i < c.expected.size() && !found; ++i) {
                const Expected& e = c.expected[i];
                if (!matched[i] && e.severity == f.severity && e.place == place && e.entry == entry &&
                    f.message.find(e.message) != std::string::npos) {
                    matched[i] = found = true;
                }
            }
            EXPECT_TRUE(found) << "unexpected: " << place << ": " << entry << ": " << f.message;
        }
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_TRUE(matched[i]) << "missing: " << c.expected[i].place << ": " << c.expected[i].message << "\n"
                                    << Describe(report);
        }
    }
}

// A right-to-left language gets one note that the window is not mirrored, however many texts it has;
// a left-to-right one gets none.
TEST(SetupCheck, RightToLeftLanguagesGetOneNoteEach) {
    const fs::path dir = MediumWith("rtl",
        "\xEF\xBB\xBF[Langs]\r\nLangKey1=en\r\nLangKey2=he\r\nLangKey3=ar\r\n"
        "[Texts_en]\r\ntxtTitle=Title\r\ntxtInfo=Info\r\n"
        "[Texts_he]\r\ntxtTitle=\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\r\ntxtInfo=\xD7\x9E\xD7\x99\xD7\x93\xD7\xA2\r\n"
        "[Texts_ar]\r\ntxtTitle=\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\r\ntxtInfo=Info\r\n");
    const setupcheck::Report report = setupcheck::CheckMedium(dir, {});
    fs::remove_all(dir);
    std::vector<std::string> notes;
    for (const Finding& f : report.findings) {
        if (f.message.find("does not mirror its window") != std::string::npos) {
            notes.push_back(setupcheck::FormatEntry(f.place) + " " + f.message.substr(0, f.message.find(',')));
        }
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"[Texts_he] the texts of he are Hebrew",
                                               "[Texts_ar] the texts of ar are Arabic"}))
        << Describe(report);
}

// ShellExec opens a folder as a double click does: a folder on the medium is no missing file.
TEST(SetupCheck, ShellExecOfAFolder) {
    const fs::path dir = fs::path(testing::TempDir()) / ("setupcheck-folder-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Tools");
    std::ofstream(dir / "Tools" / "a.txt") << "a";
    std::ofstream(dir / "Setup.ini", std::ios::binary)
        << "[Langs]\r\nLangKey1=en\r\n[Texts_en]\r\ntxtTitle=T\r\ntxtLang=L\r\ntxtInfo=I\r\ntxtInfoLong=I\r\n"
           "txtShow=S\r\ntxtExit=E\r\nt=Entry\r\n[List_1]\r\nTitle=t\r\n"
           "OnClick=ShellExec(ExpandEnvVars('%MYDIR%\\Tools'), '', 0); ShellExec(ExpandEnvVars('%MYDIR%\\Tool'), '', 0)\r\n";
    const setupcheck::Report report = setupcheck::CheckMedium(dir, {});
    fs::remove_all(dir);
    ASSERT_EQ(report.Count(Severity::Error), 1u) << Describe(report);
    EXPECT_NE(Describe(report).find("Setup.ini:13:92: error: [List_1] OnClick: ShellExec opens \"Tool\", which is not on "
                                    "the medium"),
              std::string::npos) << Describe(report);
}

// A file that Setup.exe reads in the wrong encoding is one fault: what the wrong reading makes of its
// letters (lengths, the faces and code pages they need) is not reported besides, not even as a note.
TEST(SetupCheck, AMisreadFileGivesOneFinding) {
    for (const char* medium : {"utf8_without_bom", "utf8_without_bom_languages"}) {
        SCOPED_TRACE(medium);
        setupcheck::Report report = setupcheck::CheckMedium(fs::path(SETUPCHECK_MEDIA) / medium, {});
        ASSERT_EQ(report.findings.size(), 1u) << Describe(report);
        EXPECT_EQ(report.findings[0].check, "encoding");
    }
}

// A root written where the registry routines do not take it: inside the key path (the call compiles
// and is always False), as a text or after the key path (the call does not compile). One error each, at
// the string, with the call as it should be written.
TEST(SetupCheck, RegistryRootsWhereTheSnippetWritesThem) {
    const struct {
        const char* visible;
        int column;           // in the value, from 1
        const char* message;  // a part of the message; empty: no finding
    } cases[] = {
        {"RegKeyExists(HKLM, 'HKLM\\SOFTWARE\\X')", 21, "write RegKeyExists(HKLM, 'SOFTWARE\\X')"},
        {"RegValueExists(HKLM, 'HKEY_LOCAL_MACHINE\\SOFTWARE\\X', 'Dir')", 23,
         "write RegValueExists(HKEY_LOCAL_MACHINE, 'SOFTWARE\\X', 'Dir')"},
        {"RegKeyExists(HKCU, 'hkcu\\Software\\X')", 21, "the root \"hkcu\\\""},
        {"RegKeyExists(HKLM32, 'HKLM32\\SOFTWARE\\' + 'X')", 23, "write RegKeyExists(HKLM32, 'SOFTWARE\\' + 'X')"},
        {"RegKeyExists(HKLM, 'Computer\\HKEY_LOCAL_MACHINE\\SOFTWARE\\X')", 21,
         "write RegKeyExists(HKEY_LOCAL_MACHINE, 'SOFTWARE\\X')"},
        {"RegKeyExists(HKLM, 'HKCR\\.pdf')", 21, "write RegKeyExists(HKLM, 'SOFTWARE\\Classes\\.pdf')"},
        {"RegKeyExists(HKLM, 'HKU\\S-1-5-18')", 21, "read only HKEY_LOCAL_MACHINE (HKLM, HKLM32, HKLM64) and HKEY_CURRENT_USER"},
        {"RegKeyExists('HKCU', 'Software\\X')", 15, "Type mismatch; the root is a constant, not a text: write "
                                                     "RegKeyExists(HKCU, 'Software\\X')"},
        {"RegKeyExists('SOFTWARE\\X', HKLM64)", 15, "the root comes first, then the key path: write "
                                                     "RegKeyExists(HKLM64, 'SOFTWARE\\X')"},
        {"RegValueExists('HKLM\\SOFTWARE\\X', 'Dir')", 17,
         "Invalid number of parameters; the root is an argument of its own, before the key path: write "
         "RegValueExists(HKLM, 'SOFTWARE\\X', 'Dir')"},
        {"RegKeyExists('Computer\\HKEY_CURRENT_USER\\Software\\X')", 15,
         "write RegKeyExists(HKEY_CURRENT_USER, 'Software\\X')"},
        // Names that only look like roots.
        {"RegKeyExists(HKLM, 'SOFTWARE\\HKLM\\X')", 0, ""},
        {"RegKeyExists(HKLM, 'HKLMTools\\X')", 0, ""},
    };
    const fs::path dir = fs::path(testing::TempDir()) / ("setupcheck-registry-" + std::to_string(getpid()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visible);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "Setup.ini", std::ios::binary)
            << "[Langs]\r\nLangKey1=en\r\n[Texts_en]\r\ntxtTitle=T\r\ntxtLang=L\r\ntxtInfo=I\r\ntxtInfoLong=I\r\n"
               "txtShow=S\r\ntxtExit=E\r\nt=Entry\r\n[List_1]\r\nTitle=t\r\nVisible=" << c.visible << "\r\n";
        const setupcheck::Report report = setupcheck::CheckMedium(dir, {});
        std::vector<const Finding*> errors;
        for (const Finding& f : report.findings) {
            if (f.severity == Severity::Error) errors.push_back(&f);
        }
        if (!*c.message) {
            EXPECT_TRUE(errors.empty()) << Describe(report);
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << Describe(report);
        EXPECT_EQ(setupcheck::FormatPlace(errors[0]->place), "Setup.ini:13:" + std::to_string(8 + c.column));
        EXPECT_NE(errors[0]->message.find(c.message), std::string::npos) << errors[0]->message;
        EXPECT_EQ(errors[0]->message.find("(at the end of the value)"), std::string::npos) << errors[0]->message;
    }
    fs::remove_all(dir);
}

// Every finding of every test medium, notes included, points into its file: at the line that holds its
// key, or at its section's header, at a column inside that line.
TEST(SetupCheck, EveryFindingPointsAtItsKeyOrSection) {
    for (const auto& entry : fs::directory_iterator(SETUPCHECK_MEDIA)) {
        const std::string medium = entry.path().filename().string();
        if (medium == "utf16_big_endian") continue;  // nothing of it can be read
        SCOPED_TRACE(medium);
        std::ifstream in(entry.path() / "Setup.ini", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::vector<std::u16string> lines = text::SplitLines(config::DecodeIniText(bytes, text::Windows1252()));
        setupcheck::Report report = setupcheck::CheckMedium(entry.path(), {});
        for (const Finding& f : report.findings) {
            if (f.place.file != "Setup.ini") continue;
            const std::string where = setupcheck::FormatPlace(f.place) + ": " + f.message;
            ASSERT_GE(f.place.line, 1) << where;
            ASSERT_GE(f.place.column, 1) << where;
            if (f.place.line > static_cast<int>(lines.size())) {
                // Only a section that is not there at all is placed after the last line.
                EXPECT_EQ(f.place.line, static_cast<int>(lines.size()) + 1) << where;
                continue;
            }
            const std::u16string line = lines[static_cast<size_t>(f.place.line) - 1];
            EXPECT_LE(f.place.column, static_cast<int>(line.size()) + 1) << where;
            if (f.place.section.empty()) continue;
            const std::u16string trimmed(text::TrimBlanks(line));
            const std::u16string key = text::Utf8ToWide(f.place.key);
            const bool atKey = !key.empty() && text::EqualsIgnoreCase(trimmed.substr(0, key.size()), key);
            const bool atSection = text::EqualsIgnoreCase(trimmed.substr(0, 1), u"[") &&
                                   text::EqualsIgnoreCase(trimmed.substr(1, f.place.section.size()),
                                                          text::Utf8ToWide(f.place.section));
            EXPECT_TRUE(atKey || atSection) << where << "\nline: " << text::WideToUtf8(line);
        }
    }
}

// The demo medium passes without error or warning once its installer is staged beside it.
TEST(SetupCheck, DemoMediumIsClean) {
    setupcheck::Options options;
    options.extraFiles = {"Installers\\DemoInstaller.exe"};
    setupcheck::Report report = setupcheck::CheckMedium(SETUPCHECK_DEMO, options);
    EXPECT_EQ(report.Count(Severity::Error), 0u) << Describe(report);
    EXPECT_EQ(report.Count(Severity::Warning), 0u) << Describe(report);
    // Without it, the missing installer is found.
    setupcheck::Report bare = setupcheck::CheckMedium(SETUPCHECK_DEMO, {});
    EXPECT_GT(bare.Count(Severity::Error), 0u);
}

TEST(SetupCheck, CompileErrorMapsEveryErrorNotTheAssembledLine) {
    setupcheck::Report report = setupcheck::CheckMedium(fs::path(SETUPCHECK_MEDIA) / "compile_errors_two", {});
    size_t compileErrors = 0;
    for (const Finding& f : report.findings) compileErrors += f.check == "compile" && f.severity == Severity::Error;
    EXPECT_EQ(compileErrors, 2u);
    EXPECT_FALSE(report.script.empty());
}

// A command line longer than Windows hands a program is refused in the simulation as Setup.exe refuses
// it; one at the limit starts.
TEST(SetupCheck, SimulatedClicksRefuseCommandLinesPastTheLimit) {
    const fs::path dir = MediumWith("long",
        "[Langs]\r\nLangKey1=en\r\n[Texts_en]\r\ntxtTitle=T\r\nt=Entry\r\n"
        "[List_1]\r\nTitle=t\r\nOnClick=ShellExec('notepad.exe', StringOfChar('a', 40000), 0);\r\n"
        "[List_2]\r\nTitle=t\r\nOnClick=RunExe(StringOfChar('b', 32767), 0);\r\n"
        "[List_3]\r\nTitle=t\r\nOnClick=RunExe('x.exe ' + StringOfChar('c', 32760), 0);\r\n");
    const std::string menu = setupcheck::SimulateMenu(dir, "en", {});
    fs::remove_all(dir);
    EXPECT_NE(menu.find("ShellExec refused: the command line would have 40014 characters, more than the 32766"),
              std::string::npos) << menu.substr(0, 2000);
    EXPECT_NE(menu.find("RunExe refused: the command line would have 32767 characters"), std::string::npos)
        << menu.substr(0, 2000);
    EXPECT_NE(menu.find("RunExe x.exe ccc"), std::string::npos) << menu.substr(0, 2000);
}

// The menu of one language with what each click starts, and what a pretended file changes.
TEST(SetupCheck, SimulatedMenu) {
    fs::path demo = SETUPCHECK_DEMO;
    setupcheck::Options options;
    options.myDir = u"D:\\Media";
    std::string engb = setupcheck::SimulateMenu(demo, "engb", options);
    EXPECT_NE(engb.find("1. Install the product catalogue"), std::string::npos) << engb;
    EXPECT_NE(engb.find("RunExe \"D:\\Media\\Installers\\DemoInstaller.exe\" /product=catalogue /lang=engb   (wait for exit)"),
              std::string::npos) << engb;
    EXPECT_NE(engb.find("/product=cad /lang=enus"), std::string::npos) << engb;
    EXPECT_NE(engb.find("entry 3 is hidden"), std::string::npos) << engb;
    EXPECT_NE(engb.find("4 of 5 entries shown"), std::string::npos) << engb;
    EXPECT_NE(engb.find("ShowMessage Demo medium of the setup shell."), std::string::npos) << engb;

    std::string de = setupcheck::SimulateMenu(demo, "DE", options);
    EXPECT_NE(de.find("/lang=de   (wait for exit)"), std::string::npos) << de;
    EXPECT_NE(de.find("manual-de.txt"), std::string::npos) << de;

    options.extraFiles = {"Network\\Catalogue\\setup.txt"};
    std::string prepared = setupcheck::SimulateMenu(demo, "engb", options);
    EXPECT_EQ(prepared.find("entry 3 is hidden"), std::string::npos) << prepared;
    EXPECT_NE(prepared.find("5 of 5 entries shown"), std::string::npos) << prepared;

    EXPECT_THROW(setupcheck::SimulateMenu(demo, "fr", options), std::invalid_argument);

    // A click that never ends is reported at its place, and the entries after it are still simulated.
    std::string endless = setupcheck::SimulateMenu(fs::path(SETUPCHECK_MEDIA) / "click_never_ends", "engb", {});
    EXPECT_NE(endless.find("does not end: still running after 10000000 loop iterations and calls (Setup.exe would "
                           "stop responding)  at Setup.ini:11:9 ([List_1] OnClick)"),
              std::string::npos) << endless;
    EXPECT_NE(endless.find("manual-engb.txt   (no wait)"), std::string::npos) << endless;
    EXPECT_NE(endless.find("2 of 2 entries shown"), std::string::npos) << endless;
}

// The simulated menu opens what the check lets pass: the manual of the language where it exists, the
// English one elsewhere. %MYDIR% is a disc's root unless --mydir says otherwise, as it is on a customer's
// machine, and keeps its backslash there as Setup.exe's does.
TEST(SetupCheck, SimulationOfAGuardedFileAndTheDefaultMyDir) {
    const fs::path medium = fs::path(SETUPCHECK_MEDIA) / "manual_with_fallback";
    const std::string ja = setupcheck::SimulateMenu(medium, "ja", {});
    EXPECT_NE(ja.find(", %MYDIR% = D:\\\n"), std::string::npos) << ja;
    EXPECT_NE(ja.find("click:\n      ShellExec D:\\\\Docs\\manual_engb.pdf   (no wait)\n"), std::string::npos) << ja;
    const std::string de = setupcheck::SimulateMenu(medium, "de", {});
    EXPECT_NE(de.find("click:\n      ShellExec D:\\\\Docs\\manual_de.pdf   (no wait)\n"), std::string::npos) << de;

    setupcheck::Options options;
    options.myDir = u"E:\\Product DVD\\";
    const std::string elsewhere = setupcheck::SimulateMenu(medium, "de", options);
    EXPECT_NE(elsewhere.find(", %MYDIR% = E:\\Product DVD\n"), std::string::npos) << elsewhere;
    EXPECT_NE(elsewhere.find("ShellExec E:\\Product DVD\\Docs\\manual_de.pdf"), std::string::npos) << elsewhere;
    // The check finds the files under either folder.
    EXPECT_EQ(setupcheck::CheckMedium(medium, options).Count(Severity::Error), 0u);
}

// A run-time error in one condition ends Setup.exe's layout pass: the simulated menu says which
// entries that hides.
TEST(SetupCheck, SimulatedMenuShowsTheEntriesThatAFailingConditionHides) {
    const fs::path dir = MediumWith("failing-condition",
        "[Langs]\r\nLangKey1=en\r\n[Texts_en]\r\ntxtTitle=T\r\nt=Entry\r\n"
        "[List_1]\r\nTitle=t\r\n[List_2]\r\nTitle=t\r\nVisible=1 div Length(ExpandEnvVars('')) > 0\r\n"
        "[List_3]\r\nTitle=t\r\n[List_4]\r\nTitle=t\r\nVisible=True\r\n");
    const std::string menu = setupcheck::SimulateMenu(dir, "en", {});
    fs::remove_all(dir);
    EXPECT_NE(menu.find("  1. Entry\n"), std::string::npos) << menu;
    EXPECT_NE(menu.find("entry 2: run-time error in Visible: Division by zero  at Setup.ini:10:11"), std::string::npos)
        << menu;
    EXPECT_NE(menu.find("Setup.exe shows it in an error box and ends the layout there"), std::string::npos) << menu;
    for (const char* n : {"2", "3", "4"}) {
        EXPECT_NE(menu.find(std::string("entry ") + n +
                            " is hidden until the next layout (F5): the layout ended at the error of entry 2"),
                  std::string::npos) << menu;
    }
    EXPECT_EQ(menu.find("  3. Entry"), std::string::npos) << menu;
    EXPECT_NE(menu.find("1 of 4 entries shown"), std::string::npos) << menu;
}

// A medium whose entries ask the machine (machine/Setup.ini): the options answer, and without them an
// entry whose condition asks is listed as depending on the machine with what it does, never as hidden.
TEST(SetupCheck, SimulatedMachine) {
    const fs::path medium = SETUPCHECK_MACHINE;
    std::ifstream reg(medium / "cad.reg", std::ios::binary);
    const std::string cad((std::istreambuf_iterator<char>(reg)), std::istreambuf_iterator<char>());
    auto options = [&](std::optional<bool> win64, bool told) {
        setupcheck::Options o;
        o.myDir = u"D:\\M";
        o.machine.win64 = win64;
        if (told) {
            o.machine.LoadRegistry(cad, text::Windows1252());
            o.machine.AddEnv(u"SITE=Berlin");
        }
        return o;
    };
    struct Case {
        const char* name;
        setupcheck::Options options;
        std::vector<std::string> present, absent;
    };
    std::vector<Case> cases = {
        {"64-bit",
         options(true, true),
         {"  1. Install the 64-bit edition\n", "entry 2 is hidden", "  3. Install the CAD add-on\n", "  4. Berlin tools\n",
          "  5. Install the edition for this Windows\n     \n     click:\n      RunExe \"D:\\M\\x64\\setup.exe\"",
          "4 of 5 entries shown\n"},
         {"depends on the machine", "x86"}},
        {"32-bit",
         options(false, true),
         {"entry 1 is hidden", "  2. Install the 32-bit edition\n", "  3. Install the CAD add-on\n",
          "click:\n      RunExe \"D:\\M\\x86\\setup.exe\"   (wait for exit)\n\n  4 of 5 entries shown"},
         {"depends on the machine", "x64"}},
        {"64-bit without registry or environment",
         options(true, false),
         {"entry 3 depends on the machine (RegKeyExists(HKLM, 'SOFTWARE\\Vendor\\CAD')): shown where it says yes, "
          "hidden where it says no",
          "entry 4 depends on the machine (GetEnv('SITE')): hidden both ways tried",
          "2 of 5 entries shown, 2 depending on the machine"},
         {"is hidden (Visible is False)\n  3", "x86"}},
        {"nothing told",
         options(std::nullopt, false),
         {"entry 1 depends on the machine (IsWin64): shown where it says yes, hidden where it says no; where shown:\n"
          "  1. Install the 64-bit edition",
          "entry 2 depends on the machine (IsWin64): shown where it says no, hidden where it says yes",
          "depends on the machine (IsWin64):\n        where it says no:\n          RunExe \"D:\\M\\x86\\setup.exe\"   "
          "(wait for exit)\n        where it says yes:\n          RunExe \"D:\\M\\x64\\setup.exe\"",
          "1 of 5 entries shown, 4 depending on the machine"},
         {"hidden (Visible is False)"}},
    };
    // A 32-bit program's key, written as HKLM32: on a 32-bit Windows HKLM reads the same keys, on a 64-bit
    // one only HKLM32 does, and the CAD entry asks HKLM.
    auto only32 = [&](bool win64) {
        setupcheck::Options o = options(win64, false);
        o.machine.LoadRegistry("[HKLM32\\SOFTWARE\\Vendor\\CAD]\n", text::Windows1252());
        return o;
    };
    cases.push_back({"32-bit view on 32-bit Windows", only32(false), {"  3. Install the CAD add-on\n"}, {"entry 3 is hidden"}});
    cases.push_back({"32-bit view on 64-bit Windows", only32(true), {"entry 3 is hidden"}, {"  3. Install the CAD add-on\n"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string menu = setupcheck::SimulateMenu(medium, "engb", c.options);
        for (const std::string& text : c.present) EXPECT_NE(menu.find(text), std::string::npos) << text << "\n" << menu;
        for (const std::string& text : c.absent) EXPECT_EQ(menu.find(text), std::string::npos) << text << "\n" << menu;
    }
    // Entries that depend on the machine are not taken for entries that never show.
    setupcheck::Report report = setupcheck::CheckMedium(medium, {});
    EXPECT_EQ(report.findings.size(), 0u) << Describe(report);
}

TEST(SetupCheck, UnreadableInput) {
    EXPECT_THROW(setupcheck::CheckMedium(fs::path(SETUPCHECK_MEDIA) / "no-such-medium", {}),
                 setupcheck::UnreadableMedium);
    EXPECT_THROW(setupcheck::CheckMedium(fs::path(SETUPCHECK_MEDIA), {}), setupcheck::UnreadableMedium);
}

// The texts that name files and text keys, read from a snippet the way the compiler reads literals.
TEST(SnippetScan, TextArgumentsOfTheHostRoutines) {
    struct Case {
        const char* snippet;
        std::string routine, text;
        int column;
        bool complete, expanded, anyExpanded;
    };
    const Case cases[] = {
        {"RunExe('a.exe', 0);", "RunExe", "a.exe", 8, true, false, false},
        {"runexe ( ExpandEnvVars('%MYDIR%\\x.exe') , WAIT_NONE)", "RunExe", "%MYDIR%\\x.exe", 24, true, true, true},
        {"RunExe('\"' + ExpandEnvVars('%MYDIR%\\a b.exe') + '\" /l=' + GetCadSetupParams('x'), 1)", "RunExe",
         "\"%MYDIR%\\a b.exe\" /l=", 8, false, false, true},
        {"ShellExec('it''s.txt', '', 0)", "ShellExec", "it's.txt", 11, true, false, false},
        {"ShowMessage('a'#13#10'b'); FileExists(#$41'.txt')", "FileExists", "A.txt", 39, true, false, false},
        {"{ RunExe('hidden.exe', 0) } GetText('txtA')", "GetText", "txtA", 37, true, false, false},
        {"if DirExists('CAD\\x') then", "DirExists", "CAD\\x", 14, true, false, false},
        {"RunExe(S, 0); // RunExe('comment.exe', 0)", "", "", 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snippet);
        std::vector<setupcheck::TextArgument> found = setupcheck::ScanTextArguments(c.snippet);
        if (c.routine.empty()) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].routine, c.routine);
        EXPECT_EQ(found[0].text, c.text);
        EXPECT_EQ(found[0].column, c.column);
        EXPECT_EQ(found[0].complete, c.complete);
        EXPECT_EQ(found[0].expanded, c.expanded);
        EXPECT_EQ(found[0].anyExpanded, c.anyExpanded);
    }
    EXPECT_EQ(setupcheck::UnclosedAt("ShowMessage('a'); { open"), 19);
    EXPECT_EQ(setupcheck::UnclosedAt("ShowMessage('open);"), 13);
    EXPECT_EQ(setupcheck::UnclosedAt("ShowMessage('a'); { closed } (* too *)"), std::nullopt);
    EXPECT_TRUE(setupcheck::UsesIdentifier("if x then extractsetups;", "ExtractSetups"));
    EXPECT_FALSE(setupcheck::UsesIdentifier("ShowMessage('ExtractSetups') { ExtractSetups }", "ExtractSetups"));
}

// Which FileExists and DirExists tests hold True wherever a call runs: the then branch of a test, the
// else branch of a negated one, through blocks and nested ifs; not its own else, nor after the if.
TEST(SnippetScan, TestsThatGuardEachCall) {
    struct Case {
        const char* snippet;
        std::vector<std::string> guardsOfShellExec;  // the texts of the tests over each ShellExec, in order
    };
    const Case cases[] = {
        {"if FileExists('a') then ShellExec('a', '', 0)", {"a"}},
        {"if FileExists('a') then ShellExec('a', '', 0) else ShellExec('b', '', 0)", {"a", ""}},
        {"if not FileExists('a') then ShellExec('b', '', 0) else ShellExec('a', '', 0)", {"", "a"}},
        {"if not (FileExists('a')) then else begin ShowMessage('x'); ShellExec('a', '', 0); end", {"a"}},
        {"if FileExists('a') then begin if DirExists('d') then ShellExec('a', '', 0); ShellExec('c', '', 0) end; "
         "ShellExec('a', '', 0)",
         {"a d", "a", ""}},
        {"if (FileExists('a')) and IsWin64 then ShellExec('a', '', 0)", {"a"}},
        {"if not FileExists('a') or not FileExists('b') then Exit else ShellExec('a', '', 0)", {"a b"}},
        // What a True condition does not prove.
        {"if FileExists('a') or IsWin64 then ShellExec('a', '', 0)", {""}},
        {"if FileExists('a') and IsWin64 = False then ShellExec('a', '', 0)", {""}},
        {"if not FileExists('a') then ShellExec('a', '', 0)", {""}},
        {"if FileExists('a') then; ShellExec('a', '', 0)", {""}},
        {"while FileExists('a') do ShellExec('a', '', 0)", {""}},
        // Statements around and inside other statements.
        {"try if FileExists('a') then ShellExec('a', '', 0) except ShellExec('b', '', 0) end", {"a", ""}},
        {"case 1 of 1: if FileExists('a') then ShellExec('a', '', 0); else ShellExec('b', '', 0) end", {"a", ""}},
        {"if FileExists('a') then if FileExists('b') then ShellExec('b', '', 0) else ShellExec('c', '', 0)",
         {"a b", "a"}},
        // A snippet the compiler rejects is read somehow, never in a loop.
        {"end else ShellExec('a', '', 0) until then", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snippet);
        const std::vector<setupcheck::TextArgument> found = setupcheck::ScanTextArguments(c.snippet);
        std::vector<std::string> guards;
        for (const setupcheck::TextArgument& arg : found) {
            if (arg.routine != "ShellExec") continue;
            std::string texts;
            for (size_t g : arg.guards) texts += (texts.empty() ? "" : " ") + found.at(g).text;
            guards.push_back(texts);
        }
        EXPECT_EQ(guards, c.guardsOfShellExec);
    }
}

// The program: exit codes 0, 1 and 2, and JSON for build scripts.
std::pair<int, std::string> RunProgram(const std::string& args) {
    std::string command = std::string("\"") + SETUPCHECK_PROGRAM + "\" " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(SetupCheckProgram, ExitCodesAndOutputForms) {
    std::string media = SETUPCHECK_MEDIA;
    // The good medium has its autorun.inf; its program is copied in before it is burnt.
    auto [good, goodOut] = RunProgram("--files Setup.exe \"" + media + "/good\"");
    EXPECT_EQ(good, 0) << goodOut;
    EXPECT_NE(goodOut.find("Setup.ini: no errors, no warnings"), std::string::npos) << goodOut;

    auto [broken, brokenOut] = RunProgram("\"" + media + "/compile_error/Setup.ini\"");
    EXPECT_EQ(broken, 1) << brokenOut;
    // The compiler convention, with the path as given, so that an editor opens the file at the place.
    EXPECT_NE(brokenOut.find("\n" + media + "/compile_error/Setup.ini:16:9: error: [List_2] OnClick: Unknown identifier "
                             "'ShelExec'\n"),
              std::string::npos)
        << brokenOut;

    auto [json, jsonOut] = RunProgram("--json --script \"" + media + "/missing_file\"");
    EXPECT_EQ(json, 1) << jsonOut;
    EXPECT_NE(jsonOut.find("\"errors\": 1,"), std::string::npos) << jsonOut;
    EXPECT_NE(jsonOut.find("{\"severity\": \"error\", \"check\": \"files\", \"file\": \"Setup.ini\", \"section\": "
                           "\"List_1\", \"key\": \"OnClick\", \"line\": 11, \"column\": 45"),
              std::string::npos) << jsonOut;
    EXPECT_NE(jsonOut.find("\"script\": [\"const\", "), std::string::npos) << jsonOut;

    auto [warned, warnedOut] = RunProgram("\"" + media + "/quotes_stripped\"");
    EXPECT_EQ(warned, 0) << warnedOut;

    // A file opened only where a test of the same snippet found it is a note, and the medium passes.
    auto [fallback, fallbackOut] = RunProgram("\"" + media + "/manual_with_fallback\"");
    EXPECT_EQ(fallback, 0) << fallbackOut;
    EXPECT_NE(fallbackOut.find("Setup.ini:13:102: note: [List_1] OnClick: ShellExec opens \"Docs\\manual_ja.pdf\", which "
                               "is not on the medium (language ja); the FileExists of the if around it decides"),
              std::string::npos) << fallbackOut;

    auto [missing, missingOut] = RunProgram("\"" + media + "/no-such-medium\"");
    EXPECT_EQ(missing, 2) << missingOut;
    auto [usage, usageOut] = RunProgram("--bogus");
    EXPECT_EQ(usage, 2) << usageOut;

    auto [simulated, simulatedOut] = RunProgram("--simulate de --files \"Network\\Catalogue\\setup.txt\" \"" +
                                                std::string(SETUPCHECK_DEMO) + "\"");
    EXPECT_EQ(simulated, 0) << simulatedOut;
    EXPECT_NE(simulatedOut.find("5 of 5 entries shown"), std::string::npos) << simulatedOut;
}

// Input that is no regular file, or larger than any configuration, is refused with exit code 2 before
// it is read: a FIFO would block the checker, /dev/zero would never end.
TEST(SetupCheckProgram, RefusesInputThatIsNoFileOrTooLarge) {
    const fs::path dir = fs::path(testing::TempDir()) / ("setupcheck-input-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "fifo-medium");
    ASSERT_EQ(mkfifo((dir / "input.fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir / "fifo-medium" / "Setup.ini").c_str(), 0600), 0);
    {
        std::ofstream big(dir / "big.ini", std::ios::binary);
        big << "[Langs]\r\n";
    }
    fs::resize_file(dir / "big.ini", setupcheck::kMaxInputBytes + 1);  // sparse: no disk is filled
    const std::string d = "\"" + dir.string();
    const std::string good = std::string(" \"") + SETUPCHECK_MEDIA + "/good\"";
    const struct {
        const char* name;
        std::string args;
        const char* message;
    } cases[] = {
        {"a FIFO", d + "/input.fifo\"", "is not a regular file; the configuration file must be one"},
        {"a medium whose Setup.ini is a FIFO", d + "/fifo-medium\"", "is not a regular file"},
        {"a device", "/dev/zero", "/dev/zero is not a regular file"},
        {"a simulated menu of a device", "--simulate en /dev/zero", "/dev/zero is not a regular file"},
        {"a folder as custom code", "--custom-code " + d + "\"" + good, "is not a regular file but a folder; the custom code"},
        {"a FIFO as custom code", "--custom-code " + d + "/input.fifo\"" + good, "is not a regular file"},
        {"a file of more than 64 MB", d + "/big.ini\"", "is larger than 64 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [code, out] = RunProgram(c.args);
        EXPECT_EQ(code, 2) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    fs::remove_all(dir);
}

}  // namespace
