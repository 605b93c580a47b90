// SetupPreview.exe: the menu of a medium as Setup.exe shows it, shown again within a moment of each save
// of its configuration, for authors. It is the program's own window, built from the same sources, with a
// strip over the banner that says what the checker finds and what the last click did. It never goes on a
// medium: Setup.exe itself takes no command line and reads its files once.
//
// The message loop is the preview's own: between messages it asks the watch whether a watched file was
// saved, so a rebuild happens only at the top of the loop, never inside a script routine that waits
// for a program or a box.
#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "setupcheck.h"
#include "core/config/program_paths.h"
#include "core/text/wide.h"
#include "file_watch.h"
#include "input_file.h"
#include "preview_boxes.h"
#include "preview_options.h"
#include "preview_window.h"
#include "win/gui/application.h"
#include "win/gui/message_box.h"
#include "win/gui/platform_feedback.h"
#include "win/platform/dll_search.h"
#include "win/platform/module_path.h"
#include "win/platform/wide_file_source.h"
#include "win/platform/wide_string.h"

namespace preview {
namespace {

namespace fs = std::filesystem;

// How often the watched files are looked at: a save shows within this and the settle time.
constexpr DWORD kPollMs = 50;

fs::path PathOf(const std::string& utf8) {
    std::u16string wide = text::Utf8ToWide(utf8);
    return fs::path(wide);
}

std::u16string Lower(std::u16string s) {
    for (char16_t& c : s) c = static_cast<char16_t>(towlower(c));
    return s;
}

// The program whose menu is shown: MEDIUM\Setup.exe for a folder; for a configuration or program file
// named, the program of that name in its folder (Start.ini: Start.exe).
std::u16string ProgramPathFor(const std::string& medium) {
    fs::path path;
    if (medium.empty()) {
        std::u16string own = platform::ProgramFilePath();
        path = fs::path(own).parent_path();
    } else {
        path = fs::absolute(PathOf(medium));
    }
    const std::u16string extension = Lower(path.extension().u16string());
    if (!fs::is_directory(path) && (extension == u".ini" || extension == u".exe")) {
        return (path.parent_path() / path.stem()).u16string() + u".exe";
    }
    return (path / u"Setup.exe").u16string();
}

std::optional<std::string> ReadRegistryFile(const std::string& path) {
    std::string error;
    return input::ReadInputFile(PathOf(path), "the registry file", error);
}

class Preview {
public:
    explicit Preview(std::vector<std::string> args) : args_(std::move(args)) {}

    // False with a box when the command line is wrong.
    bool Start() {
        std::string error;
        if (!ParsePreviewOptions(args_, &ReadRegistryFile, session_.options, error)) {
            gui::ShowMessageBoxW(nullptr, Wide(error) + u"\r\n\r\n" + Wide(kUsage), u"SetupPreview",
                                 MB_OK | MB_ICONERROR);
            return false;
        }
        session_.programPath = ProgramPathFor(session_.options.medium);
        iniPath_ = config::ConfigFilePath(session_.programPath);
        std::vector<std::u16string> watched = {platform::ToU16String(iniPath_),
                                               platform::ToU16String((fs::path(iniPath_).parent_path() /
                                                                      u"CustomCode.txt").u16string())};
        for (const std::string& file : session_.options.registryFiles) {
            watched.push_back(platform::ToU16String(fs::absolute(PathOf(file)).u16string()));
        }
        watch_ = std::make_unique<FileWatch>(platform::WideFiles(), std::move(watched));
        const Findings findings = Check();
        window_ = std::make_unique<PreviewWindow>(session_);
        window_->ShowFindings(findings, false);
        window_->Show();
        return true;
    }

    // After a settled save: checks the medium again and builds the window's menu anew from it, unless
    // its script does not compile, when the menu stays and only the strip changes.
    void Poll() {
        if (!watch_->Poll()) return;
        std::string error;
        PreviewOptions options;
        if (!ParsePreviewOptions(args_, &ReadRegistryFile, options, error)) {
            // A registry file saved half-way or wrong: the machine stays as it was.
            window_->ShowFindings({.first = Wide(error), .errors = 1, .compiles = false}, true);
            return;
        }
        session_.options = std::move(options);
        const Findings findings = Check();
        if (!findings.compiles) {
            window_->ShowFindings(findings, true);
            return;
        }
        window_->Rebuild();
        window_->ShowFindings(findings, false);
    }

private:
    static std::u16string Wide(const std::string& utf8) { return text::Utf8ToWide(utf8); }

    // setupcheck's findings, errors and warnings, worded as it prints them with the file's bare name.
    Findings Check() {
        Findings findings;
        setupcheck::Options options;
        options.machine = session_.options.machine;
        options.disc = false;  // the folder is an author's, not yet the disc
        try {
            setupcheck::Report report = setupcheck::CheckMedium(fs::path(iniPath_), options);
            report.iniPath = report.iniName;
            report.folderPath.clear();
            findings.errors = report.Count(setupcheck::Severity::Error);
            findings.warnings = report.Count(setupcheck::Severity::Warning);
            for (const setupcheck::Finding& f : report.findings) {
                if (f.check == "compile" && f.severity == setupcheck::Severity::Error) findings.compiles = false;
            }
            if (findings.errors + findings.warnings > 0) {
                // The line after the summary is the first error, else the first warning.
                const std::string human = setupcheck::FormatHuman(report);
                const std::size_t start = human.find('\n') + 1;
                findings.first = Wide(human.substr(start, human.find('\n', start) - start));
            }
        } catch (const setupcheck::UnreadableMedium& e) {
            // Gone or locked while an editor saves it: the menu stays until the file reads again.
            findings.first = Wide(e.message);
            findings.errors = 1;
            findings.compiles = false;
        } catch (const std::exception& e) {
            findings.first = Wide(std::string("cannot read the medium: ") + e.what());
            findings.errors = 1;
            findings.compiles = false;
        }
        return findings;
    }

    std::vector<std::string> args_;
    Session session_;
    std::u16string iniPath_;
    std::unique_ptr<FileWatch> watch_;
    std::unique_ptr<PreviewWindow> window_;
};

void RunMessageLoop(Preview& preview) {
    DWORD lastPoll = GetTickCount();
    for (;;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollMs, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (GetTickCount() - lastPoll >= kPollMs) {
            lastPoll = GetTickCount();
            gui::Application().SafeCall([&] { preview.Poll(); });
        }
    }
}

void RunProgram(std::vector<std::string> args) {
    platform::HardenDllSearch();
    gui::TApplication& application = gui::Application();
    application.SafeCall([&] {
        application.Initialize();
        InstallBoxDiversion();
        Preview preview(std::move(args));
        if (!preview.Start()) return;
        RunMessageLoop(preview);
    });
    application.Finalize();
}

}  // namespace
}  // namespace preview

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::vector<std::string> args;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 1; argv && i < argc; ++i) {
        args.push_back(text::WideToUtf8(platform::WideView(argv[i])));
    }
    if (argv) LocalFree(argv);
    try {
        preview::RunProgram(std::move(args));
    } catch (...) {
        // Nothing is left to show it to.
    }
    return 0;
}
