// Setup.exe's compile error box and setupcheck name the same snippet, key and column for every kind of
// compile error, including those the compiler reports in text the assembly wrote (an unfinished begin,
// a stray end) or at the end of the script (a comment that is never closed).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "setupcheck.h"
#include "core/config/file_source.h"
#include "core/config/ini_file.h"
#include "core/menu/list_item_info.h"
#include "core/setup/host_routines.h"
#include "core/setup/setup_script.h"
#include "core/text/codepage.h"

namespace {

namespace fs = std::filesystem;

// Host routines that do nothing: the cases fail before anything runs.
struct IdleHost final : setup::SetupHost, setup::MachineHost {
    void ScriptRunExe(const std::u16string&, int) override {}
    void ScriptShellExec(const std::u16string&, const std::u16string&, int) override {}
    std::u16string ScriptExpandEnvVars(const std::u16string& AStr) override { return AStr; }
    void ScriptShowMessage(const std::u16string&) override {}
    bool ScriptFileExists(const std::u16string&) override { return false; }
    void ScriptExtractSetups() override {}
    std::u16string ScriptGetText(const std::string&) override { return {}; }
    bool ScriptIsWin64() override { return true; }
    std::u16string ScriptGetEnv(const std::u16string&) override { return {}; }
    bool ScriptDirExists(const std::u16string&) override { return false; }
    bool ScriptRegKeyExists(std::int32_t, const std::u16string&) override { return false; }
    bool ScriptRegValueExists(std::int32_t, const std::u16string&, const std::u16string&) override { return false; }
    std::optional<std::u16string> ScriptRegQueryStringValue(std::int32_t, const std::u16string&,
                                                            const std::u16string&) override {
        return std::nullopt;
    }
};

// The message line of the "Script Compile Error" box that Setup.exe shows for the configuration.
std::string BoxMessage(const std::string& ini) {
    config::MemoryFileSource files;
    files.Set(u"Setup.ini", ini);
    config::TTntIniFile file(u"Setup.ini", files, text::Windows1252());
    IdleHost host;
    setup::SetupScript script(text::Windows1252());
    script.OnCompile = [&host](script::TPSScript& engine) { setup::RegisterHostRoutines(engine, host, host); };
    std::string shown;
    script.OnCompileError = [&shown](const setup::CompileFailure& failure) { shown = failure.MessageLine(0); };
    script.BuildScript(file, menu::ReadListItems(file, text::Windows1252()), setup::NoCustomCode(),
                       setup::NoCustomCode());
    return shown;
}

// setupcheck's compile error of the same configuration, as "Setup.ini:LINE:COL [Section] Key: message".
std::string CheckerError(const std::string& name, const std::string& ini) {
    const fs::path dir = fs::path(testing::TempDir()) / ("setupcheck-place-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "Setup.ini", std::ios::binary) << ini;
    const setupcheck::Report report = setupcheck::CheckMedium(dir, {});
    fs::remove_all(dir);
    for (const setupcheck::Finding& f : report.findings) {
        if (f.check == "compile" && f.severity == setupcheck::Severity::Error) {
            return setupcheck::FormatPlace(f.place) + " " + setupcheck::FormatEntry(f.place) + ": " + f.message;
        }
    }
    return "no compile error";
}

struct PlaceCase {
    const char* name;
    const char* snippet;  // List_1's OnClick, whose value starts at line 3, column 9
    int column;           // the column in the file both must name
    bool atEnd;           // the fault shows after the value: it left something open
};

TEST(CompileErrorPlace, TheBoxAndTheCheckerNameTheSameSnippetKeyAndColumn) {
    const PlaceCase cases[] = {
        {"an unknown name", "ShowMessage(x);", 21, false},
        {"a comment in braces that is never closed", "ShowMessage('a'); { open", 27, false},
        {"a comment in (* *) that is never closed", "ShowMessage('a'); (* open", 27, false},
        {"a string that is never closed", "ShowMessage('open);", 21, false},
        {"begin without end", "begin ShowMessage('a');", 32, true},
        {"a stray end", "ShowMessage('a'); end;", 31, true},
        {"only a value", "True", 13, true},
        {"only an expression", "FileExists('a') and True", 25, false},
        {"an open bracket", "ShowMessage('a'", 24, true},
        {"a character the language does not know", "ShowMessage('a') ! x;", 26, false},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A second entry after the faulty one, so that the generated text after the snippet is the next
        // routine's and not the script's end.
        const std::string ini = std::string("[List_1]\r\nTitle=t\r\nOnClick=") + c.snippet +
                                "\r\n[List_2]\r\nTitle=t\r\nOnClick=ShowMessage('b');\r\n";
        const std::string column = std::to_string(c.column);
        const std::string box = BoxMessage(ini);
        EXPECT_NE(box.find("(Setup.ini line 3, column " + column + ": [List_1] OnClick" +
                           (c.atEnd ? ", at the end of the value)" : ")")),
                  std::string::npos)
            << box;
        const std::string checked = CheckerError(c.name, ini);
        EXPECT_EQ(checked.rfind("Setup.ini:3:" + column + " [List_1] OnClick: ", 0), 0u) << checked;
        EXPECT_EQ(checked.find("(at the end of the value)") != std::string::npos, c.atEnd) << checked;
        // The same message in both.
        const std::size_t text = box.find("): ") + 3;
        const std::string message = box.substr(text, box.find(" (Setup.ini") - text);
        EXPECT_NE(checked.find(message), std::string::npos) << box << "\n" << checked;
    }
}

}  // namespace
