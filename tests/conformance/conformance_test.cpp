// Runs every case of the conformance corpus (cases/NAME.pas, .call, .expected) through the shared script host
// and applies the corpus's matching rule: exact output, except that after COMPILE ERROR only the line of
// the first [Error] counts, and the text of a RUNTIME ERROR line is not compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "script_host.h"

namespace {

namespace fs = std::filesystem;

fs::path CasesDir() { return fs::path(CONFORMANCE_CASES_DIR); }

// A file that cannot be opened reads as an empty string. Binary mode keeps any carriage returns,
// so they take part in the comparison.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception; IsFound then reports it.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(CasesDir(), ec)) {
        if (entry.path().extension() == ".pas") names.push_back(entry.path().stem().string());
    }
    // Directory order is unspecified, so sorting keeps the order of the tests stable.
    std::sort(names.begin(), names.end());
    return names;
}

// A final newline adds no extra line: "a\n" and "a" both give one, while blank lines in between
// are kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The LINE of the first "[Error] (LINE:COL): ..." line, or -1.
int FirstErrorLine(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
        // The prefix is 9 characters long and atoi stops at the colon, so "[Error] (3:5): x" gives
        // 3.
        if (l.rfind("[Error] (", 0) == 0) return std::atoi(l.c_str() + 9);
    }
    return -1;
}

bool IsRuntimeError(const std::string& l) { return l.rfind("RUNTIME ERROR: ", 0) == 0; }

class Conformance : public ::testing::TestWithParam<std::string> {};

TEST_P(Conformance, MatchesReferenceOutput) {
    const std::string name = GetParam();
    std::string script = ReadFile(CasesDir() / (name + ".pas"));
    std::vector<std::string> routines;
    std::istringstream call(ReadFile(CasesDir() / (name + ".call")));
    // Names are separated by any whitespace; an empty or absent .call file leaves the list empty.
    for (std::string r; call >> r;) routines.push_back(r);
    std::string expectedText = ReadFile(CasesDir() / (name + ".expected"));

    std::string actualText;
    psrun::RunScriptFile(script, routines, actualText);
    std::vector<std::string> expected = Lines(expectedText);
    std::vector<std::string> actual = Lines(actualText);

    // Stops a missing or empty .expected file before expected[0] is read.
    ASSERT_FALSE(expected.empty());
    if (expected[0] == "COMPILE ERROR") {
        ASSERT_FALSE(actual.empty()) << actualText;
        EXPECT_EQ(actual[0], "COMPILE ERROR") << actualText;
        EXPECT_EQ(FirstErrorLine(actual), FirstErrorLine(expected)) << actualText;
        return;
    }
    // Must be fatal, because the loop below indexes actual by the positions of expected.
    ASSERT_EQ(actual.size(), expected.size()) << actualText;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (IsRuntimeError(expected[i])) {
            EXPECT_TRUE(IsRuntimeError(actual[i])) << "line " << i + 1 << ": " << actual[i];
        } else {
            EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
        }
    }
}

// The file stem becomes the test name, so gtest needs it to consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Corpus, Conformance, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(ConformanceCorpus, IsFound) { EXPECT_GE(CaseNames().size(), 90u) << CasesDir().string(); }

}  // namespace
