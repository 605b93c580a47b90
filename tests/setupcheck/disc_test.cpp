// The medium's folder as a disc: each case lays out a small medium in a temporary folder (names that
// Windows refuses cannot live in the repository) with one trap, and expects exactly its findings.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "setupcheck.h"

namespace {

namespace fs = std::filesystem;
using setupcheck::Finding;
using setupcheck::Severity;

// A clean medium: the program, autorun.inf, and a manual that the snippet names in another case than
// the file has (Windows finds it; so must the checker, also on a case-sensitive file system).
const char kIni[] =
    "[Langs]\r\nLangKey1=engb\r\nLangDesc1=English\r\n"
    "[List_1]\r\nTitle=txtA\r\n"
    "OnClick=ShellExec(ExpandEnvVars('%MYDIR%\\Docs\\Manual.pdf'), '', WAIT_NONE);\r\n"
    "[Texts_engb]\r\ntxtTitle=Test\r\ntxtLang=Language\r\ntxtInfo=Info\r\ntxtInfoLong=About.\r\ntxtShow=Show\r\n"
    "txtExit=Exit\r\ntxtA=Read the manual\r\n";
// The label has 11 characters, so it stays below the length of 17 that earns a note, and both
// open= and icon= name the Setup.exe that LayOut writes. The ",0" is the icon's index within the
// file, not a part of the file name.
const char kAutorun[] = "[autorun]\r\nopen=Setup.exe\r\nicon=Setup.exe,0\r\nlabel=TEST_MEDIUM\r\n";

// Severity and place must equal the finding's own, while the message need only occur somewhere in
// its text. A case can so pin the numbers that matter without repeating the whole sentence.
struct Expected {
    Severity severity;
    std::string place;    // as FormatPlace gives it: "Docs/x.pdf", "autorun.inf:3:7", "" for the medium
    std::string message;  // a part of the message
};

// Filled as an aggregate, in the order of the fields, so a case may leave out the last one and get
// Setup.ini.
struct DiscCase {
    const char* name;
    // Paths are compared byte by byte with those of the clean medium. "autorun.inf" replaces the
    // clean one, but "AUTORUN.INF" is a second file beside it unless the first is also listed in
    // removed.
    std::vector<std::pair<std::string, std::string>> files;  // path -> content; replaces the clean medium's
    std::vector<std::string> removed;                        // files of the clean medium left out
    // Notes count too: an empty list means that the report must hold no finding of any severity.
    std::vector<Expected> expected;                          // every finding
    const char* config = "Setup.ini";                        // the configuration to check
};

// Owns one folder for the length of a scope: the constructor empties and creates it, the
// destructor deletes it with what the checker was given to read. Reports stay usable afterwards,
// but paths into the folder do not.
class TempMedium {
public:
    // The process id keeps test processes that run side by side apart, and the name keeps the
    // media within one process apart. The name becomes part of a folder name, so it must not hold
    // a slash.
    explicit TempMedium(const std::string& name)
        : dir_(fs::path(testing::TempDir()) / ("setupcheck-disc-" + std::to_string(getpid()) + "-" + name)) {
        // Leftovers of an aborted run under the same process id would show up as unexpected
        // findings. A folder that does not exist is no error here.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~TempMedium() {
        // The overload with an error code does not throw for a file system error. An exception
        // leaving a destructor would end the whole test program instead of failing one test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Only "/" separates folders here. A backslash is an ordinary character on this file system,
    // so "Refused/a\b" makes one file whose name holds a backslash, which is what that case needs.
    void Write(const std::string& path, const std::string& content) const {
        fs::path file = dir_ / path;
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Sparse resizes it or the checker reads it.
        std::ofstream(file, std::ios::binary) << content;
    }
    // A file of that size without its blocks; false where the file system refuses.
    bool Sparse(const std::string& path, std::uintmax_t size) const {
        // resize_file changes a file that exists and does not create one, so an empty file comes
        // first.
        Write(path, "");
        std::error_code ec;
        fs::resize_file(dir_ / path, size, ec);
        return !ec;
    }
    // Merges before it writes: start from the clean files, replace or add the case's own, then
    // skip the removed ones. Since the removal comes last, it would also drop a file that the case
    // itself lists.
    void LayOut(const DiscCase& c) const {
        std::vector<std::pair<std::string, std::string>> files = {
            {"Setup.ini", kIni}, {"Setup.exe", "MZ"}, {"autorun.inf", kAutorun}, {"docs/manual.pdf", "%PDF"}};
        // A file whose path matches none so far is appended after the inner loop has ended,
        // because growing the vector during that loop would invalidate its iterators.
        for (const auto& [path, content] : c.files) {
            bool replaced = false;
            for (auto& f : files) {
                if (f.first == path) f.second = content, replaced = true;
            }
            if (!replaced) files.emplace_back(path, content);
        }
        for (const auto& [path, content] : files) {
            if (std::find(c.removed.begin(), c.removed.end(), path) == c.removed.end()) Write(path, content);
        }
    }
    const fs::path& Dir() const { return dir_; }

private:
    fs::path dir_;
};

// Takes the medium's folder or the configuration file in it. The disc checks must be asked for in
// the options here, whereas the program runs them unless it is given --no-disc.
setupcheck::Report CheckDisc(const fs::path& path) {
    setupcheck::Options options;
    options.disc = true;
    return setupcheck::CheckMedium(path, options);
}

// Pairs findings and expectations one to one and reports both leftovers: findings that no
// expectation takes and expectations that no finding met. The order of the report does not matter.
// EXPECT instead of ASSERT lets one run show every mismatch of a case.
void ExpectExactly(const setupcheck::Report& report, const std::vector<Expected>& expected) {
    std::vector<bool> matched(expected.size());
    for (const Finding& f : report.findings) {
        const std::string place = setupcheck::FormatPlace(f.place);
        bool found = false;
        for (size_t i = 0; i < expected.size() && !found; ++i) {
            const Expected& e = expected[i];
            // An expectation is used up by its first match. If the checker reported the same fault
            // twice, the second finding would find nothing left and fail as unexpected.
            if (!matched[i] && e.severity == f.severity && e.place == place &&
                f.message.find(e.message) != std::string::npos) {
                matched[i] = found = true;
            }
        }
        EXPECT_TRUE(found) << "unexpected: " << setupcheck::SeverityName(f.severity) << " at \"" << place
                           << "\": " << f.message;
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(matched[i]) << "missing: \"" << expected[i].place << "\": " << expected[i].message << "\n"
                                << setupcheck::FormatHuman(report);
    }
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

TEST(SetupCheckDisc, EveryTrapGivesItsFinding) {
    const Severity E = Severity::Error, W = Severity::Warning, N = Severity::Note;
    // Two of these folders with their slashes take 50 + 1 + 50 + 1 = 102 characters. A name of 18
    // then makes a path of 120, one of 19 makes 121, and the folder of 30 makes 132, so that
    // folder is reported and not the file below it.
    const std::string folder50 = Repeat('f', 50);
    // Must repeat the line in kIni character for character: withOnClick searches for it, and
    // replace throws std::out_of_range when the search finds nothing.
    const std::string onClickLine = "OnClick=ShellExec(ExpandEnvVars('%MYDIR%\\Docs\\Manual.pdf'), '', WAIT_NONE);";
    auto withOnClick = [&](const std::string& onClick) {
        std::string ini = kIni;
        ini.replace(ini.find(onClickLine), onClickLine.size(), "OnClick=" + onClick);
        return ini;
    };
    // Limits are tried on both sides: 60 letters and ".pdf" make a name of 64 that passes, 61 make
    // 65. In the folder case the root is level 1 and "a" level 2, so "g" is level 8 and "h" level
    // 9; "i" below it gets no finding of its own. Columns in autorun.inf point at the value:
    // "open=" and "icon=" put it at 6, "label=" at 7. Where one cause could show up several times,
    // as with a missing Setup.exe that autorun.inf also names, one finding is expected.
    const DiscCase cases[] = {
        {"clean", {}, {}, {}},
        {"names of 64 and 65 characters",
         {{"docs/" + Repeat('n', 60) + ".pdf", ""}, {"docs/" + Repeat('l', 61) + ".pdf", ""}},
         {},
         {{E, "docs/" + Repeat('l', 61) + ".pdf", "the name has 65 characters: a disc's Joliet names hold 64"}}},
        {"paths of 120 and 121 characters, and one reported where it grows too long",
         {{folder50 + "/" + folder50 + "/" + Repeat('n', 18), ""},
          {folder50 + "/" + folder50 + "/" + Repeat('m', 19), ""},
          {folder50 + "/" + folder50 + "/" + Repeat('d', 30) + "/file.txt", ""}},
         {},
         {{E, folder50 + "/" + folder50 + "/" + Repeat('m', 19), "has 121 characters: Joliet paths hold 240 bytes, 120"},
          {E, folder50 + "/" + folder50 + "/" + Repeat('d', 30), "has 132 characters"}}},
        {"nine folder levels",
         {{"a/b/c/d/e/f/g/eight.txt", ""}, {"a/b/c/d/e/f/g/h/nine.txt", ""}, {"a/b/c/d/e/f/g/h/i/ten.txt", ""}},
         {},
         {{W, "a/b/c/d/e/f/g/h", "is folder level 9 of the disc (the root is level 1): plain ISO 9660 holds 8"}}},
        {"names that differ only by case",
         {{"Docs/Readme.txt", ""}, {"Docs/README.TXT", ""}, {"docs/readme.txt", ""}},
         {},
         {{E, "Docs/Readme.txt", "differs from \"Docs/README.TXT\" only by case"},
          {E, "docs", "differs from \"Docs\" only by case"}}},
        {"names that Windows refuses",
         {{"Refused/CON", ""}, {"Refused/nul.txt", ""}, {"Refused/Com1.log", ""}, {"Refused/LPT9", ""},
          {"Refused/aux .txt", ""}, {"Refused/prn", ""}, {"Refused/dot.", ""}, {"Refused/blank ", ""},
          {"Refused/a<b", ""}, {"Refused/a>b", ""}, {"Refused/a:b", ""}, {"Refused/a\"b", ""},
          {"Refused/a|b", ""}, {"Refused/a?b", ""}, {"Refused/a*b", ""}, {"Refused/a\\b", ""},
          {"Refused/tab\tname", ""},
          // Allowed: a device name inside a longer name, COM10, a dot inside.
          {"Refused/CONSOLE.txt", ""}, {"Refused/COM10.txt", ""}, {"Refused/nullable.txt", ""},
          {"Refused/a.b.c", ""}},
         {},
         {{E, "Refused/CON", "is the device name CON"},
          {E, "Refused/nul.txt", "is the device name NUL"},
          {E, "Refused/Com1.log", "is the device name COM1"},
          {E, "Refused/LPT9", "is the device name LPT9"},
          {E, "Refused/aux .txt", "is the device name AUX"},
          {E, "Refused/prn", "is the device name PRN"},
          {E, "Refused/dot.", "ends with a dot or a blank"},
          {E, "Refused/blank ", "ends with a dot or a blank"},
          {E, "Refused/a<b", "holds \"<\""},
          {E, "Refused/a>b", "holds \">\""},
          {E, "Refused/a:b", "holds \":\""},
          {E, "Refused/a\"b", "holds \"\"\""},
          {E, "Refused/a|b", "holds \"|\""},
          {E, "Refused/a?b", "holds \"?\""},
          {E, "Refused/a*b", "holds \"*\""},
          {E, "Refused/a\\b", "holds \"\\\""},
          {E, "Refused/tab\tname", "holds the control character U+0009"}}},
        {"no autorun.inf", {}, {"autorun.inf"}, {{W, "autorun.inf", "no autorun.inf: Windows does not offer to start Setup.exe"}}},
        {"autorun.inf without [autorun]",
         {{"autorun.inf", "[other]\r\nopen=Setup.exe\r\n"}},
         {},
         {{E, "autorun.inf:1:1", "no [autorun] section"}}},
        {"autorun.inf that names no program",
         {{"autorun.inf", "; the menu\r\n[autorun]\r\nicon=Setup.exe,0\r\n"}},
         {},
         {{E, "autorun.inf:2:1", "names no program (open= or shellexecute=)"}}},
        {"autorun.inf that starts a missing program",
         {{"autorun.inf", "[autorun]\r\nopen=Menu\\Start.exe /fast\r\n"}},
         {},
         {{E, "autorun.inf:2:6", "starts \"Menu\\Start.exe\", which is not on the medium"},
          {W, "autorun.inf:2:6", "starts \"Menu\\Start.exe\", not Setup.exe"}}},
        {"autorun.inf that starts another program on the medium",
         {{"autorun.inf", "[autorun]\r\nopen=\"Tools\\Other Menu.exe\" /x\r\n"}, {"Tools/Other Menu.exe", "MZ"}},
         {},
         {{W, "autorun.inf:2:6", "starts \"Tools\\Other Menu.exe\", not Setup.exe"}}},
        {"autorun.inf in other cases, through shellexecute",
         {{"AUTORUN.INF", "[AutoRun]\r\nShellExecute=\"setup.EXE\"\r\nICON=setup.exe\r\n"}},
         {"autorun.inf"},
         {}},
        {"an icon that is not on the medium",
         {{"autorun.inf", "[autorun]\r\nopen=Setup.exe\r\nicon=Icons\\menu.ico\r\n"}},
         {},
         {{W, "autorun.inf:3:6", "the icon \"Icons\\menu.ico\" is not on the medium"}}},
        {"a label of 33 characters",
         {{"autorun.inf", "[autorun]\r\nopen=Setup.exe\r\nlabel=" + Repeat('L', 33) + "\r\n"}},
         {},
         {{E, "autorun.inf:3:7", "the label has 33 characters: a disc's volume label (the ISO 9660 volume id"}}},
        {"a label that Windows reads cut",
         {{"autorun.inf", "[autorun]\r\nopen=Setup.exe\r\nlabel=" + Repeat('L', 17) + "\r\n"}},
         {},
         {{N, "autorun.inf:3:7", "its Joliet copy, which holds 16"}}},
        {"no program beside the configuration: autorun.inf's use of it adds nothing",
         {},
         {"Setup.exe"},
         {{W, "Setup.exe", "Setup.exe is not beside Setup.ini"}}},
        {"the program named after the configuration",
         {{"Start.ini", kIni}, {"autorun.inf", "[autorun]\r\nopen=Start.exe\r\nicon=Start.exe,0\r\n"}},
         {"Setup.ini"},
         {{W, "Start.exe", "Start.exe is not beside Start.ini"}},
         "Start.ini"},
        {"files named through ..\\",
         {{"Setup.ini", withOnClick("RunExe('..\\Tools\\x.exe /q', WAIT_NONE); "
                                    "ShellExec(ExpandEnvVars('%MYDIR%\\..\\y.pdf'), '', WAIT_NONE); "
                                    "ShellExec('Docs\\..\\docs\\MANUAL.pdf', '', WAIT_NONE);")}},
         {},
         {{W, "Setup.ini:6:16", "RunExe names \"..\\Tools\\x.exe\", which climbs out of the medium"},
          {W, "Setup.ini:6:73", "ShellExec names \"%MYDIR%\\..\\y.pdf\", which climbs out"}}},
    };
    for (const DiscCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is named after the case's index, as the case names hold blanks and other
        // characters unfit for a path. The subtraction needs c to be a reference into the array;
        // with a copy it would have no meaning.
        TempMedium medium(std::to_string(&c - cases));
        medium.LayOut(c);
        ExpectExactly(CheckDisc(medium.Dir() / c.config), c.expected);
    }
}

// Sizes against ISO 9660 and the DVDs, with sparse files: nothing of those gigabytes is written.
TEST(SetupCheckDisc, FileAndMediumSizes) {
    // The wide type matters: 4 * kGiB is 4294967296, one more than 32 bits hold.
    const std::uintmax_t kGiB = std::uintmax_t{1} << 30;
    const Severity E = Severity::Error, W = Severity::Warning;
    // The sums are in binary units and the discs in decimal ones: 3 + 2 GiB are 5.37 GB, between
    // the two DVD sizes, and 3 + 3 + 2 GiB are 8.59 GB, just above 8.54. No file of these two
    // cases reaches 4 GiB, so the medium's finding stands alone.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::uintmax_t>> files;
        std::vector<Expected> expected;
    } cases[] = {
        {"a file of 4 GiB less a byte", {{"Data/big.bin", 4 * kGiB - 1}}, {}},
        {"a file of 4 GiB", {{"Data/big.bin", 4 * kGiB}}, {{E, "Data/big.bin", "ISO 9660 and Joliet hold files below 4 GiB"}}},
        {"more than a DVD-5", {{"Data/a.bin", 3 * kGiB}, {"Data/b.bin", 2 * kGiB}},
         {{W, "", "more than a one-layer DVD (DVD-5, 4.70 GB) holds"}}},
        {"more than a DVD-9",
         {{"Data/a.bin", 3 * kGiB}, {"Data/b.bin", 3 * kGiB}, {"Data/c.bin", 2 * kGiB}},
         {{E, "", "more than a two-layer DVD (DVD-9, 8.54 GB) holds"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempMedium medium(std::string("size-") + std::to_string(&c - cases));
        // The clean medium without changes, so that the sizes are the only trap.
        medium.LayOut(DiscCase{c.name, {}, {}, {}});
        for (const auto& [path, size] : c.files) {
            // GTEST_SKIP returns from the whole test, not just from this case. The folder is still
            // deleted on the way out, by medium's destructor.
            if (!medium.Sparse(path, size)) GTEST_SKIP() << "the file system refuses a sparse file of " << size << " bytes";
        }
        ExpectExactly(CheckDisc(medium.Dir()), c.expected);
    }
}

// The program: the disc's findings in the compiler form, the file as a path below the medium as the
// caller named it and no line; in JSON the path within the medium and line 0; --no-disc leaves them out.
TEST(SetupCheckDisc, ProgramReportsThemAndLeavesThemOutOnRequest) {
    TempMedium medium("program");
    // One error and one warning: a name of 70 characters where 64 fit, and no autorun.inf. The
    // configuration itself is clean, which the last run relies on.
    medium.LayOut(DiscCase{"program", {{"docs/" + Repeat('x', 70), ""}}, {"autorun.inf"}, {}});
    // Runs the program through the shell, hence the quotation marks around both paths, and gathers
    // standard output and error in one text. The result is the exit code, or -1 if a signal ended
    // the program.
    auto run = [&](const std::string& options) {
        std::string command = std::string("\"") + SETUPCHECK_PROGRAM + "\" " + options + " \"" + medium.Dir().string() +
                              "\" 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        int status = pclose(pipe);
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, out);
    };
    const std::string dir = medium.Dir().string();
    auto [code, out] = run("");
    EXPECT_EQ(code, 1) << out;
    // The line break in front proves that the line starts with the path, and ": error:" right
    // behind the path proves that no line or column is printed.
    EXPECT_NE(out.find("\n" + dir + "/docs/" + Repeat('x', 70) + ": error: the name has 70 characters"),
              std::string::npos) << out;
    EXPECT_NE(out.find("\n" + dir + "/autorun.inf: warning: the medium has no autorun.inf"), std::string::npos) << out;

    auto [jsonCode, json] = run("--json");
    EXPECT_EQ(jsonCode, 1) << json;
    EXPECT_NE(json.find("{\"severity\": \"error\", \"check\": \"disc\", \"file\": \"docs/" + Repeat('x', 70) +
                        "\", \"section\": \"\", \"key\": \"\", \"line\": 0, \"column\": 0"),
              std::string::npos) << json;

    auto [configOnly, configOut] = run("--no-disc");
    // The exit code falls from 1 to 0 because both faults belong to the disc checks.
    EXPECT_EQ(configOnly, 0) << configOut;
    EXPECT_NE(configOut.find("Setup.ini: no errors, no warnings"), std::string::npos) << configOut;
}

}  // namespace
