// SetupPreview's command line: the medium, /dry and setupcheck's machine options in either spelling,
// and the words of the trace line.
#include <gtest/gtest.h>

#include <map>

#include "preview_options.h"

namespace {

// Fails for every path, so a command line that names a registry file is refused because the file
// cannot be read.
std::optional<std::string> NoFile(const std::string&) { return std::nullopt; }

// Runs the parser on a command line that must be accepted, with files as the whole file system.
// The check inside is not fatal: after a refusal the test is marked failed, but the caller still
// gets the options as far as they were filled.
preview::PreviewOptions Parse(const std::vector<std::string>& args,
                              const std::map<std::string, std::string>& files = {}) {
    preview::PreviewOptions options;
    std::string error;
    auto read = [&files](const std::string& path) -> std::optional<std::string> {
        auto it = files.find(path);
        // A path that is not a key of the map, letter for letter, counts as unreadable.
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
    EXPECT_TRUE(preview::ParsePreviewOptions(args, read, options, error)) << error;
    return options;
}

TEST(PreviewOptions, MediumAndDryInEitherSpelling) {
    for (const char* dry : {"/dry", "--dry"}) {
        preview::PreviewOptions o = Parse({dry, "D:\\Medium"});
        EXPECT_TRUE(o.dry);
        EXPECT_EQ(o.medium, "D:\\Medium");
        // Neither /dry nor a medium counts as telling about the machine.
        EXPECT_FALSE(o.MachineTold());
    }
    preview::PreviewOptions none = Parse({});
    EXPECT_TRUE(none.medium.empty());
    EXPECT_FALSE(none.dry);
}

TEST(PreviewOptions, MachineOptionsAreSetupchecks) {
    // An option's value is the argument after it, even one that starts with "/": the .reg path
    // belongs to /registry, and only the last path is left over as the medium.
    preview::PreviewOptions o = Parse({"/windows", "32", "/env", "CADDIR=C:\\Cad", "/registry", "/home/a/machine.reg",
                                       "/home/a/medium"},
                                      {{"/home/a/machine.reg", "[HKLM\\Software\\Quendra\\Cad]\nPath=C:\\Cad\n"}});
    EXPECT_TRUE(o.MachineTold());
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(o.machine.win64.has_value());
    EXPECT_FALSE(*o.machine.win64);
    // Set as CADDIR and asked for as caddir: the lookup ignores case.
    EXPECT_EQ(o.machine.GetEnv(u"caddir"), u"C:\\Cad");
    EXPECT_TRUE(o.machine.RegKeyExists(setup::kHkeyLocalMachine, u"Software\\Quendra\\Cad"));
    EXPECT_EQ(o.registryFiles, std::vector<std::string>{"/home/a/machine.reg"});
    // A path that starts with "/" is the medium, not an option.
    EXPECT_EQ(o.medium, "/home/a/medium");

    preview::PreviewOptions dashed = Parse({"--windows", "64"});
    // With value_or(false), an unset win64 fails here just as a 32-bit one does.
    EXPECT_TRUE(dashed.machine.win64.value_or(false));
}

TEST(PreviewOptions, WrongCommandLinesAreRefused) {
    const std::vector<std::vector<std::string>> wrong = {
        {"/windows", "16"},          // neither 32 nor 64
        {"/env", "NOEQUALS"},        // no NAME=VALUE
        {"/registry", "missing.reg"},  // cannot be read
        {"/windows"},                // no value
        {"/fast"},                   // no such option
        {"-x"},
        {"D:\\One", "D:\\Two"},      // two media
    };
    for (const auto& args : wrong) {
        preview::PreviewOptions options;
        std::string error;
        // The first argument labels a failure, so no list in wrong may be empty.
        EXPECT_FALSE(preview::ParsePreviewOptions(args, &NoFile, options, error)) << args.front();
        EXPECT_FALSE(error.empty()) << args.front();
    }
}

TEST(PreviewOptions, TraceNamesTheCallAndItsWait) {
    // The command's own quotes are kept unescaped inside the added pair, hence two in a row at the
    // start.
    EXPECT_EQ(preview::DescribeRunExe("\"D:\\Catalogue\\setup64.exe\" /lang=de", 1),
              "RunExe(\"\"D:\\Catalogue\\setup64.exe\" /lang=de\", wait for exit)");
    EXPECT_EQ(preview::DescribeRunExe("x.exe", 2), "RunExe(\"x.exe\", wait for input idle)");
    // A mode other than 1 or 2, here 7, reads as no wait.
    EXPECT_EQ(preview::DescribeRunExe("x.exe", 7), "RunExe(\"x.exe\", no wait)");
    EXPECT_EQ(preview::DescribeShellExec("D:\\Docs\\a.pdf", "", 0), "ShellExec(\"D:\\Docs\\a.pdf\", \"\", no wait)");
    // ShellExec waits in modes 1 and 2 only.
    EXPECT_EQ(preview::DescribeShellExec("a.html", "-x", -1), "ShellExec(\"a.html\", \"-x\", no wait)");
    EXPECT_EQ(preview::DescribeShellExec("a.html", "", 1), "ShellExec(\"a.html\", \"\", wait for exit)");
}

}  // namespace
