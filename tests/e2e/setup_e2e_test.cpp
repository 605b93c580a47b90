// Whole-program runs of Setup.exe. Each test lays out a medium in a folder of its own (Setup.exe, its
// Setup.ini and the programs that the entries start), starts Setup.exe with CreateProcessW and drives
// its windows from outside with window messages, as the mouse and keyboard would. What the program did
// is read from its windows (titles, client size) and from flag files that the started programs write.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Limits for conditions, never fixed sleeps: generous, since a loaded CI machine under Wine can take
// seconds for what takes milliseconds elsewhere. A passing run never waits them out.
constexpr DWORD kStartTimeoutMs = 60000;
constexpr DWORD kStepTimeoutMs = 60000;
constexpr wchar_t kLanguageKey[] = L"Software\\Quendra\\TulvoSetupShell";

// The build hands us host paths; under Wine the host's root is drive Z:.
fs::path HostPath(const char* path) {
    std::string p = path;
    if (!p.empty() && p[0] == '/') p = "Z:" + p;
    for (char& c : p)
        if (c == '/') c = '\\';
    return fs::path(p);
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(50);
    }
    return true;
}

std::wstring WindowText(HWND hwnd) {
    wchar_t buffer[512] = L"";
    GetWindowTextW(hwnd, buffer, 512);
    return buffer;
}

std::wstring ClassName(HWND hwnd) {
    wchar_t buffer[256] = L"";
    GetClassNameW(hwnd, buffer, 256);
    return buffer;
}

// The enumeration procedures are named CALLBACK functions: a lambda would convert only to a pointer of
// the default calling convention, and on 32-bit x86 the enumeration procedures are stdcall.
struct WindowSearch {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectVisibleWindow(HWND hwnd, LPARAM lp) {
    auto* s = reinterpret_cast<WindowSearch*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if ((s->pid == 0 || owner == s->pid) && IsWindowVisible(hwnd)) s->found.push_back(hwnd);
    return TRUE;
}

std::vector<HWND> VisibleTopLevelWindows(DWORD pid /* 0: every process */) {
    WindowSearch search{pid, {}};
    EnumWindows(&CollectVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> VisibleWindowsTitled(const std::wstring& title, DWORD pid = 0) {
    std::vector<HWND> result;
    for (HWND hwnd : VisibleTopLevelWindows(pid))
        if (WindowText(hwnd) == title) result.push_back(hwnd);
    return result;
}

// The message boxes that a process shows, with their caption and text, for failure messages.
std::wstring DescribeBoxes(DWORD pid) {
    std::wstring text;
    for (HWND hwnd : VisibleTopLevelWindows(pid)) {
        if (ClassName(hwnd) != L"#32770") continue;
        wchar_t body[2048] = L"";
        GetDlgItemTextW(hwnd, 0xFFFF, body, 2048);
        text += L"[" + WindowText(hwnd) + L"] " + body + L"\n";
    }
    return text;
}

std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s += (c < 128) ? static_cast<char>(c) : '?';
    return s;
}

struct ClassSearch {
    std::wstring cls;
    HWND found = nullptr;
};

BOOL CALLBACK FindChildOfClass(HWND hwnd, LPARAM lp) {
    auto* s = reinterpret_cast<ClassSearch*>(lp);
    if (_wcsicmp(ClassName(hwnd).c_str(), s->cls.c_str()) == 0) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindDescendant(HWND parent, const std::wstring& className) {
    ClassSearch search{className};
    EnumChildWindows(parent, &FindChildOfClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Chooses a language in the window's selector, as a click in its drop-down list does; false when the
// window has no selector.
bool ChooseLanguage(HWND window, int index) {
    HWND languages = FindDescendant(window, L"ComboBox");
    if (!languages) return false;
    SendMessageW(languages, CB_SETCURSEL, index, 0);
    SendMessageW(GetParent(languages), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(languages), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(languages));
    return true;
}

// A left click at a point of the window's client area, delivered to the innermost child window there,
// as the mouse would deliver it.
void ClickAt(HWND window, POINT point) {
    HWND target = window;
    for (;;) {
        HWND child = ChildWindowFromPointEx(target, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (!child || child == target) break;
        MapWindowPoints(target, child, &point, 1);
        target = child;
    }
    const LPARAM at = MAKELPARAM(point.x, point.y);
    PostMessageW(target, WM_MOUSEMOVE, 0, at);
    PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(target, WM_LBUTTONUP, 0, at);
}

int ClientHeight(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r.bottom - r.top;
}

// The menu entries' panel starts 154 px below the client area's top and 1 px left of it; entry
// panels start 48 px into it and are 60 px high, 8 px apart (20 px more below an entry with a link).
POINT EntryPoint(int entryTop) { return POINT{-1 + 48 + 120, 154 + entryTop + 10}; }

void ForgetStoredLanguage() {
    RegDeleteKeyW(HKEY_CURRENT_USER, kLanguageKey);
}

// One started Setup.exe; a process that a failed test leaves behind is ended with the test.
class SetupProcess {
public:
    SetupProcess() = default;
    SetupProcess(const SetupProcess&) = delete;
    SetupProcess& operator=(const SetupProcess&) = delete;
    ~SetupProcess() {
        if (!info_.hProcess) return;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 99);
        CloseHandle(info_.hProcess);
        CloseHandle(info_.hThread);
    }

    // Started from another current directory, as from a shortcut, with optional arguments.
    bool Start(const fs::path& exe, const std::wstring& arguments = L"") {
        std::wstring commandLine = L"\"" + exe.wstring() + L"\"";
        if (!arguments.empty()) commandLine += L" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        wchar_t currentDir[MAX_PATH] = L"";
        GetSystemDirectoryW(currentDir, MAX_PATH);
        return CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, currentDir,
                              &startup, &info_) != FALSE;
    }

    DWORD Pid() const { return info_.dwProcessId; }
    bool Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

    // The exit code, or STILL_ACTIVE when the process did not end in time.
    DWORD WaitForExit(DWORD timeoutMs) {
        if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }

    // The visible main window with this title; fails the test with the boxes shown instead.
    HWND WaitForWindow(const std::wstring& title) {
        HWND found = nullptr;
        WaitUntil(
            [&] {
                auto windows = VisibleWindowsTitled(title, Pid());
                found = windows.empty() ? nullptr : windows.front();
                return found != nullptr || !Running();
            },
            kStartTimeoutMs);
        EXPECT_TRUE(found) << "no window \"" << Narrow(title) << "\"; boxes shown: " << Narrow(DescribeBoxes(Pid()));
        return found;
    }

    // Closes the window as its close box does and expects a clean end.
    void CloseWindowAndExpectExitZero(HWND window) {
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(WaitForExit(kStartTimeoutMs), 0u) << "boxes shown: " << Narrow(DescribeBoxes(Pid()));
    }

private:
    PROCESS_INFORMATION info_{};
};

// A medium in a fresh folder of its own: Setup.exe, the helper program and the given Setup.ini.
class Medium {
public:
    // leaf, when given, is a folder of that name inside the test's own, where the medium then lives.
    explicit Medium(const std::string& name, const std::wstring& leaf = L"") {
        wchar_t temp[MAX_PATH] = L"";
        GetTempPathW(MAX_PATH, temp);
        root_ = fs::path(temp) / ("setup-e2e-" + name + "-" + std::to_string(GetCurrentProcessId()));
        dir_ = leaf.empty() ? root_ : root_ / leaf;
        fs::remove_all(root_);
        fs::create_directories(dir_);
        fs::copy_file(HostPath(E2E_SETUP_EXE), Exe());
        fs::copy_file(HostPath(E2E_HELPER_EXE), dir_ / "e2e_helper.exe");
    }
    ~Medium() {
        Unlock();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path Exe() const { return dir_ / "Setup.exe"; }
    const fs::path& Dir() const { return dir_; }

    // The configuration as 8-bit text; the fixtures keep to ASCII.
    void WriteIni(const std::string& text) const {
        std::ofstream(dir_ / "Setup.ini", std::ios::binary) << text;
    }
    bool Has(const char* name) const { return fs::exists(dir_ / name); }
    void Touch(const char* name) const { std::ofstream(dir_ / name) << "x"; }

    // Holds Setup.ini open without sharing, as another program that locked it would, until Unlock.
    void Lock() const {
        Unlock();
        lock_ = CreateFileW((dir_ / "Setup.ini").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(lock_, INVALID_HANDLE_VALUE);
    }
    void Unlock() const {
        if (lock_ != INVALID_HANDLE_VALUE) CloseHandle(lock_);
        lock_ = INVALID_HANDLE_VALUE;
    }

private:
    fs::path root_;
    fs::path dir_;
    mutable HANDLE lock_ = INVALID_HANDLE_VALUE;
};

// Starts the medium once more and expects its window under `title`, the stored language's, then
// closes it.
void ExpectNextStartTitled(const Medium& medium, const wchar_t* title) {
    SetupProcess again;
    ASSERT_TRUE(again.Start(medium.Exe()));
    HWND window = again.WaitForWindow(title);
    ASSERT_TRUE(window) << "the language chosen before closing was not stored";
    again.CloseWindowAndExpectExitZero(window);
}

// Runs the helper from the medium's folder: MODE and its arguments.
std::string Helper(const std::string& args) {
    return "RunExe('\"' + ExpandEnvVars('%MYDIR%\\e2e_helper.exe') + '\" " + args + "'";
}

const std::string kTwoLanguages =
    "[Langs]\r\nLangKey1=engb\r\nLangDesc1=English\r\nLangKey2=de\r\nLangDesc2=Deutsch\r\n"
    "[Texts_engb]\r\ntxtTitle=E2E Menu\r\ntxtOne=Wait for a program\r\ntxtTwo=Start a program\r\n"
    "[Texts_de]\r\ntxtTitle=E2E Hauptmenue\r\ntxtOne=Auf ein Programm warten\r\ntxtTwo=Ein Programm starten\r\n";

class SetupEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ForgetStoredLanguage(); }
    void TearDown() override { ForgetStoredLanguage(); }
};

// One entry in two languages: the window comes up with its English title and ends with exit code 0
// when closed.
void ExpectStartWithTitleAndCleanEnd(const Medium& medium) {
    medium.WriteIni(kTwoLanguages + "[List_1]\r\nTitle=txtOne\r\n");
    SetupProcess setup;
    ASSERT_TRUE(setup.Start(medium.Exe()));
    HWND window = setup.WaitForWindow(L"E2E Menu");
    ASSERT_TRUE(window);
    setup.CloseWindowAndExpectExitZero(window);
}

TEST_F(SetupEndToEnd, StartsWithItsTitleAndEndsWithExitCodeZeroWhenClosed) {
    ExpectStartWithTitleAndCleanEnd(Medium("start"));
}

// The size of the signature block that a program file carries (its security directory), 0 for none.
DWORD SignatureSize(const fs::path& program) {
    std::ifstream file(program, std::ios::binary);
    std::string head(4096, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(head.data());
    const size_t optional = static_cast<size_t>(dos->e_lfanew) + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER);
    if (optional + sizeof(IMAGE_OPTIONAL_HEADER64) > head.size()) return 0;
    const WORD magic = *reinterpret_cast<const WORD*>(head.data() + optional);
    const IMAGE_DATA_DIRECTORY& security =
        magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC
            ? reinterpret_cast<const IMAGE_OPTIONAL_HEADER64*>(head.data() + optional)
                  ->DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY]
            : reinterpret_cast<const IMAGE_OPTIONAL_HEADER32*>(head.data() + optional)
                  ->DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY];
    return security.Size;
}

// The stripped program as `make release` signs it (with the test's throwaway certificate) starts and
// ends as the unsigned one does.
TEST_F(SetupEndToEnd, SignedReleaseProgramStartsAndEndsCleanly) {
    Medium medium("signed");
    fs::copy_file(HostPath(E2E_SIGNED_SETUP_EXE), medium.Exe(), fs::copy_options::overwrite_existing);
    ASSERT_GT(SignatureSize(medium.Exe()), 0u) << "the copy carries no signature";
    ExpectStartWithTitleAndCleanEnd(medium);
}

TEST_F(SetupEndToEnd, EntryWaitsForItsProgramWhileAnotherEntryIsClicked) {
    Medium medium("wait");
    medium.WriteIni(kTwoLanguages +
                    "[List_1]\r\nTitle=txtOne\r\nOnClick=" + Helper("hold started1.flag release1.flag") +
                    ", WAIT_FOR_EXIT); " + Helper("touch done1.flag") + ", WAIT_FOR_EXIT)\r\n"
                    "[List_2]\r\nTitle=txtTwo\r\nOnClick=" + Helper("touch clicked2.flag") + ", WAIT_NONE)\r\n");
    SetupProcess setup;
    ASSERT_TRUE(setup.Start(medium.Exe()));
    HWND window = setup.WaitForWindow(L"E2E Menu");
    ASSERT_TRUE(window);

    ClickAt(window, EntryPoint(0));
    ASSERT_TRUE(WaitUntil([&] { return medium.Has("started1.flag"); }, kStartTimeoutMs))
        << Narrow(DescribeBoxes(setup.Pid()));

    // Entry 1 still waits for its program; the window keeps answering the mouse meanwhile.
    ClickAt(window, EntryPoint(68));
    ASSERT_TRUE(WaitUntil([&] { return medium.Has("clicked2.flag"); }, kStartTimeoutMs))
        << Narrow(DescribeBoxes(setup.Pid()));
    EXPECT_FALSE(medium.Has("done1.flag")) << "entry 1 went on before its program ended";

    medium.Touch("release1.flag");
    EXPECT_TRUE(WaitUntil([&] { return medium.Has("done1.flag"); }, kStartTimeoutMs))
        << "entry 1 did not go on after its program ended";
    setup.CloseWindowAndExpectExitZero(window);
}

// Closing the window while an entry waits for its program ends the program at once and cleanly: the
// entry's routine stops where it waited, nothing is shown, the language is stored, and the started
// program runs on.
TEST_F(SetupEndToEnd, ClosingWhileAnEntryWaitsEndsTheProgram) {
    Medium medium("close-wait");
    medium.WriteIni(kTwoLanguages +
                    "[List_1]\r\nTitle=txtOne\r\nOnClick=" + Helper("hold started1.flag release1.flag") +
                    ", WAIT_FOR_EXIT); " + Helper("touch done1.flag") + ", WAIT_FOR_EXIT)\r\n");
    {
        SetupProcess setup;
        ASSERT_TRUE(setup.Start(medium.Exe()));
        HWND window = setup.WaitForWindow(L"E2E Menu");
        ASSERT_TRUE(window);
        ASSERT_TRUE(ChooseLanguage(window, 1));
        ASSERT_TRUE(WaitUntil([&] { return WindowText(window) == L"E2E Hauptmenue"; }, kStepTimeoutMs));

        ClickAt(window, EntryPoint(0));
        ASSERT_TRUE(WaitUntil([&] { return medium.Has("started1.flag"); }, kStartTimeoutMs))
            << Narrow(DescribeBoxes(setup.Pid()));
        setup.CloseWindowAndExpectExitZero(window);
    }
    medium.Touch("release1.flag");  // lets the started program, which ran on, end
    EXPECT_FALSE(medium.Has("done1.flag")) << "the entry's routine went on after the program was closed";

    ExpectNextStartTitled(medium, L"E2E Hauptmenue");
}

TEST_F(SetupEndToEnd, SecondStartHandsOverToTheRunningInstance) {
    Medium medium("single");
    medium.WriteIni(kTwoLanguages + "[List_1]\r\nTitle=txtOne\r\n");
    SetupProcess first;
    ASSERT_TRUE(first.Start(medium.Exe()));
    HWND window = first.WaitForWindow(L"E2E Menu");
    ASSERT_TRUE(window);

    // Minimised first: the hand-over brings the window back.
    PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(window) != FALSE; }, kStepTimeoutMs));

    SetupProcess second;
    ASSERT_TRUE(second.Start(medium.Exe(), L"/ignored argument"));
    EXPECT_EQ(second.WaitForExit(kStartTimeoutMs), 0u);
    EXPECT_EQ(VisibleWindowsTitled(L"E2E Menu").size(), 1u);
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(window) && !IsIconic(window); }, kStepTimeoutMs))
        << "the running instance's window was not restored";
    first.CloseWindowAndExpectExitZero(window);
}

// Starts of one medium at the same moment, as a double-click that the shell turns into two starts.
class SimultaneousStarts {
public:
    // Starts count processes before waiting for any of them.
    bool Start(const fs::path& exe, int count) {
        for (int i = 0; i < count; ++i) processes_.push_back(std::make_unique<SetupProcess>());
        for (auto& p : processes_)
            if (!p->Start(exe)) return false;
        return true;
    }
    std::vector<std::unique_ptr<SetupProcess>>& Processes() { return processes_; }
    bool AnyRunning() const {
        for (const auto& p : processes_)
            if (p->Running()) return true;
        return false;
    }
    // Every visible top-level window of the starts whose class is the main window's.
    std::vector<HWND> MainWindows() const {
        std::vector<HWND> found;
        for (const auto& p : processes_)
            for (HWND h : VisibleTopLevelWindows(p->Pid()))
                if (ClassName(h) == L"SetupShellForm") found.push_back(h);
        return found;
    }

private:
    std::vector<std::unique_ptr<SetupProcess>> processes_;
};

// Two starts at once give one menu every time: the second waits for the first one's guard and hands
// over, and ends with exit code 0 without showing anything.
TEST_F(SetupEndToEnd, TwoStartsAtTheSameMomentGiveOneMenuEveryTime) {
    Medium medium("at-once");
    medium.WriteIni(kTwoLanguages + "[List_1]\r\nTitle=txtOne\r\n");
    constexpr int kTries = 6;  // each start under Wine takes a second or more
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        SimultaneousStarts starts;
        ASSERT_TRUE(starts.Start(medium.Exe(), 2));
        ASSERT_TRUE(WaitUntil([&] { return !starts.MainWindows().empty() || !starts.AnyRunning(); }, kStartTimeoutMs));
        SetupProcess* menu = nullptr;
        for (auto& p : starts.Processes()) {
            if (!VisibleWindowsTitled(L"E2E Menu", p->Pid()).empty()) menu = p.get();
        }
        ASSERT_TRUE(menu) << "no menu came up";
        for (auto& p : starts.Processes()) {
            if (p.get() != menu) {
                EXPECT_EQ(p->WaitForExit(kStartTimeoutMs), 0u) << "the other start ran on";
            }
        }
        EXPECT_EQ(starts.MainWindows().size(), 1u) << "two menus from one double-click";
        EXPECT_EQ(VisibleWindowsTitled(L"E2E Menu").size(), 1u);
        menu->CloseWindowAndExpectExitZero(VisibleWindowsTitled(L"E2E Menu", menu->Pid()).front());
    }
}

TEST_F(SetupEndToEnd, ChosenLanguageIsShownAtTheNextStart) {
    Medium medium("language");
    medium.WriteIni(kTwoLanguages + "[List_1]\r\nTitle=txtOne\r\n");
    {
        SetupProcess setup;
        ASSERT_TRUE(setup.Start(medium.Exe()));
        HWND window = setup.WaitForWindow(L"E2E Menu");  // nothing stored: the first language
        ASSERT_TRUE(window);
        ASSERT_TRUE(ChooseLanguage(window, 1));
        EXPECT_TRUE(WaitUntil([&] { return WindowText(window) == L"E2E Hauptmenue"; }, kStepTimeoutMs))
            << "title after the change: " << Narrow(WindowText(window));
        setup.CloseWindowAndExpectExitZero(window);
    }
    ExpectNextStartTitled(medium, L"E2E Hauptmenue");
}

// Alt+F4 reaches the language box first, which has the focus at start: it closes the window the
// normal way all the same, storing the chosen language and ending with exit code 0.
TEST_F(SetupEndToEnd, AltF4InTheLanguageBoxClosesTheProgramAndStoresTheLanguage) {
    Medium medium("altf4");
    medium.WriteIni(kTwoLanguages + "[List_1]\r\nTitle=txtOne\r\n");
    {
        SetupProcess setup;
        ASSERT_TRUE(setup.Start(medium.Exe()));
        HWND window = setup.WaitForWindow(L"E2E Menu");
        ASSERT_TRUE(window);
        ASSERT_TRUE(ChooseLanguage(window, 1));
        HWND languages = FindDescendant(window, L"ComboBox");
        ASSERT_TRUE(WaitUntil([&] { return WindowText(window) == L"E2E Hauptmenue"; }, kStepTimeoutMs));
        // F4 pressed while Alt is down: a system key, with the context bit (29) set.
        const LPARAM altDown = 1 | (0x3E << 16) | (1 << 29);
        PostMessageW(languages, WM_SYSKEYDOWN, VK_F4, altDown);
        EXPECT_EQ(setup.WaitForExit(kStartTimeoutMs), 0u) << "boxes shown: " << Narrow(DescribeBoxes(setup.Pid()));
    }
    ExpectNextStartTitled(medium, L"E2E Hauptmenue");
}

// The demo medium as it ships: its script compiles, the entry for a prepared network setup stays
// hidden until the network install dialog's catalogue link (run from an entry's routine, and starting
// the stand-in installer from inside the modal dialog) has written its file, and then shows.
TEST_F(SetupEndToEnd, DemoMediumPreparesANetworkSetupThroughTheDialog) {
    Medium medium("demo");
    const fs::path source = HostPath(E2E_DEMO_MEDIUM_DIR);
    fs::copy_file(source / "Setup.ini", medium.Dir() / "Setup.ini", fs::copy_options::overwrite_existing);
    fs::create_directories(medium.Dir() / "Installers");
    fs::copy_file(HostPath(E2E_DEMO_INSTALLER_EXE), medium.Dir() / "Installers" / "DemoInstaller.exe");

    SetupProcess setup;
    ASSERT_TRUE(setup.Start(medium.Exe()));
    HWND window = setup.WaitForWindow(L"Welcome to the Quendra demo medium");
    ASSERT_TRUE(window);
    EXPECT_EQ(DescribeBoxes(setup.Pid()), L"");
    // Entries 1 (with its link), 2, 4 and 5 shown: 88 + 3 * 68 px of entries.
    const int withoutEntry3 = 154 + 88 + 3 * 68 + 43 + 8;
    EXPECT_EQ(ClientHeight(window), withoutEntry3);

    ClickAt(window, EntryPoint(88 + 68 + 68));  // entry 5: ExtractSetups
    HWND dialog = setup.WaitForWindow(L"Prepare Network Install");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(ClientHeight(dialog), 187) << "the medium's folder is writable: no hint";

    ClickAt(dialog, POINT{60, 115 + 8});  // the catalogue link
    HWND installer = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            auto boxes = VisibleWindowsTitled(L"Demo installer (stand-in)");
            installer = boxes.empty() ? nullptr : boxes.front();
            return installer != nullptr;
        },
        kStartTimeoutMs));
    EXPECT_TRUE(medium.Has("Network\\Catalogue\\setup.txt"));
    EXPECT_TRUE(IsWindowVisible(dialog)) << "the link leaves the dialog open";
    PostMessageW(installer, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntil([&] { return VisibleWindowsTitled(L"Demo installer (stand-in)").empty(); }, kStepTimeoutMs));

    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitUntil([&] { return ClientHeight(window) == withoutEntry3 + 68; }, kStepTimeoutMs))
        << "the entries were not laid out again after the dialog closed";
    EXPECT_TRUE(VisibleWindowsTitled(L"Prepare Network Install", setup.Pid()).empty());
    setup.CloseWindowAndExpectExitZero(window);
}

// The demo medium as a customer gets it on a disc: tests/e2e/disc_e2e_test.sh makes its image with
// make-disc-image.sh, lays the image's files out as the CD-ROM drive that E2E_DISC_DRIVE names, runs
// this case alone and checks afterwards that nothing on the drive changed. Started from the drive,
// Setup.exe shows the menu without a box and ends cleanly.
TEST_F(SetupEndToEnd, StartsFromTheDiscImageOnACdRomDrive) {
    const char* drive = std::getenv("E2E_DISC_DRIVE");
    if (!drive || !*drive) GTEST_SKIP() << "run by disc_e2e_test.sh, which lays the disc out as a drive";
    const fs::path root = fs::path(std::string(drive) + "\\");
    ASSERT_EQ(GetDriveTypeW(root.c_str()), static_cast<UINT>(DRIVE_CDROM)) << "the drive is no CD-ROM drive";
    ASSERT_TRUE(fs::exists(root / "autorun.inf"));

    SetupProcess setup;
    ASSERT_TRUE(setup.Start(root / "Setup.exe"));
    HWND window = setup.WaitForWindow(L"Welcome to the Quendra demo medium");
    ASSERT_TRUE(window);
    EXPECT_EQ(DescribeBoxes(setup.Pid()), L"");
    setup.CloseWindowAndExpectExitZero(window);
}

// The template that authors start from, copied as it is beside Setup.exe: the window comes up with its
// English title and no box (its script compiles), a click on the product's entry says that its
// installer is not on the medium instead of Windows' error, the CAD entry hides while CAD\Setup.exe is
// missing, and after the stand-in is put there F5 shows it.
TEST_F(SetupEndToEnd, TemplateMediumStartsAndItsCadEntryFollowsItsFile) {
    Medium medium("template");
    fs::copy_file(HostPath(E2E_TEMPLATE_DIR) / "Setup.ini", medium.Dir() / "Setup.ini",
                  fs::copy_options::overwrite_existing);

    SetupProcess setup;
    ASSERT_TRUE(setup.Start(medium.Exe()));
    HWND window = setup.WaitForWindow(L"Product Catalogue 2026");
    ASSERT_TRUE(window);
    EXPECT_EQ(DescribeBoxes(setup.Pid()), L"");
    // Entry 1 with its link and entries 2 to 4 make 497 px; without entry 2 the window keeps its
    // minimum height (455 px of client area) instead.
    const int withCad = 154 + 88 + 3 * 68 + 43 + 8;
    EXPECT_LT(ClientHeight(window), withCad) << "the CAD entry shows without its setup";

    ClickAt(window, EntryPoint(0));
    HWND box = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
        for (HWND h : VisibleTopLevelWindows(setup.Pid()))
            if (ClassName(h) == L"#32770") box = h;
        return box != nullptr;
    }, kStepTimeoutMs));
    EXPECT_NE(DescribeBoxes(setup.Pid()).find(L"This part is not on the medium."), std::wstring::npos)
        << Narrow(DescribeBoxes(setup.Pid()));
    if (box) PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntil([&] { return DescribeBoxes(setup.Pid()).empty(); }, kStepTimeoutMs));

    fs::create_directories(medium.Dir() / "CAD");
    fs::copy_file(HostPath(E2E_DEMO_INSTALLER_EXE), medium.Dir() / "CAD" / "Setup.exe");
    PostMessageW(window, WM_KEYDOWN, VK_F5, 0);
    EXPECT_TRUE(WaitUntil([&] { return ClientHeight(window) == withCad; }, kStepTimeoutMs))
        << "F5 did not show the CAD entry once its setup was there";
    setup.CloseWindowAndExpectExitZero(window);
}

// Hostile and damaged media. Each is laid out at test time; Setup.exe must show its window (after the
// compile error box where the script cannot compile) within the usual limit, close normally with exit
// code 0, and write nothing: the medium's folder is unchanged and the program's registry key holds at
// most its language value.
using namespace std::string_literals;

std::string Repeat(const std::string& piece, std::size_t count) {
    std::string s;
    s.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) s += piece;
    return s;
}

// Names, sizes and write times of everything below the folder.
std::map<fs::path, std::pair<std::uintmax_t, fs::file_time_type>> Snapshot(const fs::path& dir) {
    std::map<fs::path, std::pair<std::uintmax_t, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        files[fs::relative(entry.path(), dir)] = {entry.is_regular_file() ? entry.file_size() : 0,
                                                  entry.last_write_time()};
    }
    return files;
}

// The value names under the program's registry key; its subkeys count as a name "<subkey>".
std::vector<std::wstring> StoredValueNames() {
    std::vector<std::wstring> names;
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kLanguageKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    DWORD subkeys = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr);
    for (DWORD i = 0; i < subkeys; ++i) names.push_back(L"<subkey>");
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.push_back(name);
    }
    RegCloseKey(key);
    return names;
}

std::wstring FullWindowText(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)), L'\0');
    GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()) + 1);
    return text;
}

// An EnumChildWindows callback: each window's text into the std::vector<std::wstring> that list points to.
BOOL CALLBACK CollectWindowText(HWND hwnd, LPARAM list) {
    reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(FullWindowText(hwnd));
    return TRUE;
}

std::string Utf16LeWithMark(const std::wstring& text) {
    std::string out = "\xFF\xFE";
    for (wchar_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return out;
}

const std::string kOneLanguage = "[Langs]\r\nLangKey1=en\r\nLangDesc1=English\r\n";

// The one box the program shows: inside the work area, its text cut with an ellipsis to what a screen
// holds; then closed.
void ExpectBoxThatFitsTheScreen(SetupProcess& setup) {
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (HWND h : VisibleTopLevelWindows(setup.Pid()))
                if (ClassName(h) == L"#32770") box = h;
            return box != nullptr;
        },
        kStepTimeoutMs))
        << "no box within the limit: the huge text froze the window";
    RECT r{};
    GetWindowRect(box, &r);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_TRUE(r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom)
        << "the box lies outside the screen: " << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    HWND text = GetDlgItem(box, 0xFFFF);
    const int length = GetWindowTextLengthW(text);
    EXPECT_GT(length, 0);
    EXPECT_LT(length, 3000) << "the text is not cut to what a screen holds";
    std::wstring shown(static_cast<std::size_t>(length), L'\0');
    GetWindowTextW(text, shown.data(), length + 1);
    EXPECT_TRUE(!shown.empty() && shown.back() == L'\u2026') << "no ellipsis where the text was cut";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }, kStepTimeoutMs));
}

std::string TwoLanguagesTitled(const std::string& de) {
    return "[Langs]\r\nLangKey1=engb\r\nLangKey2=de\r\n[Texts_engb]\r\ntxtTitle=Future\r\ntxtOne=One\r\n"
           "[Texts_de]\r\ntxtTitle=" + de + "\r\ntxtOne=Eins\r\n";
}

struct HostileMedium {
    const char* name;
    std::wstring folder;                           // empty: the test's own folder
    std::function<void(const Medium&)> layOut;     // writes Setup.ini (or leaves it out)
    const wchar_t* boxBefore;                      // a box whose caption or text holds this comes first
    std::wstring title;                            // the window's title; L"*" for any
    // Acts on the running program and removes what the started programs wrote; may be empty.
    std::function<void(SetupProcess&, HWND, const Medium&)> exercise;
    int starts = 1;  // started at the same moment; exactly one of them shows the window
};

void PrintTo(const HostileMedium& c, std::ostream* os) { *os << c.name; }

std::vector<HostileMedium> HostileMedia() {
    const std::string longText = Repeat("Hostile text ", 60000 / 13);
    const std::wstring longTitle(longText.begin(), longText.begin() + 2047);
    return {
        {"NoSetupIni", L"", [](const Medium&) {}, nullptr, L"", nullptr},
        {"EmptyFile", L"", [](const Medium& m) { m.WriteIni(""); }, nullptr, L"", nullptr},
        {"TwoMegabytesOfRandomBytes", L"",
         [](const Medium& m) {
             std::mt19937 random(14);
             std::string bytes(2 * 1024 * 1024, '\0');
             for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
             m.WriteIni(bytes);
         },
         nullptr, L"*", nullptr},
        {"NulBytesInsideValues", L"",
         [](const Medium& m) {
             m.WriteIni("[Langs]\r\nLangKey1=en\0gb\r\n[Texts_en]\r\ntxtTitle=Hostile\0 Menu\r\ntxtOne=One\r\n"
                        "[List_1]\r\nTitle=txtOne\0txtTwo\r\nOnClick="s +
                        Helper("touch cut.flag") + ", WAIT_NONE)\0 RunExe(broken\r\n"s);
         },
         nullptr, L"Hostile",
         [](SetupProcess& setup, HWND window, const Medium& m) {
             ClickAt(window, EntryPoint(0));
             EXPECT_TRUE(WaitUntil([&] { return m.Has("cut.flag"); }, kStepTimeoutMs))
                 << "the snippet up to the NUL did not run; " << Narrow(DescribeBoxes(setup.Pid()));
             fs::remove(m.Dir() / "cut.flag");
         }},
        {"LinesOf100000Characters", L"",
         [](const Medium& m) {
             const std::string line(100000, 'x');
             m.WriteIni(kOneLanguage + ";" + line + "\r\n[" + line + "]\r\n" + line + "=" + line + "\r\n" +
                        "[Texts_en]\r\ntxtTitle=" + std::string(100000, 'T') + "\r\nJunk=" + line + "\r\n" +
                        "[Info]\r\nOnClick=ShowMessage('info');" + std::string(100000, ' ') + "\r\n" +
                        "[List_1]\r\nTitle=txtTitle\r\nDescription=" + line + "\r\n");
         },
         nullptr, std::wstring(2047, L'T'), nullptr},
        {"TwoThousandEntries", L"",
         [](const Medium& m) {
             std::string ini = kOneLanguage + "[Texts_en]\r\ntxtTitle=Many\r\ntxtE=Entry\r\n";
             for (int n = 1; n <= 2000; ++n) {
                 ini += "[List_" + std::to_string(n) + "]\r\nTitle=txtE\r\nDescription=txtE\r\nOnClick=RunExe('x" +
                        std::to_string(n) + "', WAIT_NONE)\r\nVisible=" + (n % 2 ? "True" : "not False") + "\r\n";
             }
             m.WriteIni(ini);
         },
         nullptr, L"Many", nullptr},
        {"VisibleNested5000Deep", L"",
         [](const Medium& m) {
             // Longer than a value can be: the reader cuts it, and the cut expression does not compile.
             m.WriteIni(kOneLanguage + "[Texts_en]\r\ntxtTitle=Deep\r\n[List_1]\r\nTitle=txtTitle\r\nVisible=" +
                        std::string(5000, '(') + "True" + std::string(5000, ')') + "\r\n");
         },
         L"Script Compile Error", L"Deep", nullptr},
        {"VisibleConditionThatNeverEnds", L"",
         [](const Medium& m) {
             m.WriteIni(kOneLanguage + "[Texts_en]\r\ntxtTitle=Endless\r\n[List_1]\r\nTitle=txtTitle\r\n"
                        "Visible=True; while True do\r\n");
         },
         L"step limit exceeded", L"Endless", nullptr},
        {"SnippetThatDoesNotCompile", L"",
         [](const Medium& m) {
             m.WriteIni(kTwoLanguages + "[List_1]\r\nTitle=txtOne\r\nOnClick=" + Helper("touch clicked.flag") +
                        ", WAIT_NONE\r\n[List_2]\r\nTitle=txtTwo\r\nOnClick=" + Helper("touch clicked.flag") +
                        ", WAIT_NONE);\r\n");
         },
         L"Script Compile Error", L"E2E Menu",
         [](SetupProcess& setup, HWND window, const Medium& m) {
             // The window works (a language change retitles it); the entries run nothing.
             ClickAt(window, EntryPoint(0));
             ClickAt(window, EntryPoint(68));
             ASSERT_TRUE(ChooseLanguage(window, 1));
             EXPECT_TRUE(WaitUntil([&] { return WindowText(window) == L"E2E Hauptmenue"; }, kStepTimeoutMs));
             EXPECT_FALSE(m.Has("clicked.flag")) << "an entry ran although the script did not compile";
             EXPECT_EQ(DescribeBoxes(setup.Pid()), L"");
         }},
        {"Utf16WithAnOddNumberOfBytes", L"",
         [](const Medium& m) {
             m.WriteIni(Utf16LeWithMark(L"[Langs]\r\nLangKey1=en\r\n[Texts_en]\r\ntxtTitle=Odd UTF-16 Men\u00fc\r\n"
                                        L"[List_1]\r\nTitle=txtTitle\r\n") + "A");
         },
         nullptr, L"Odd UTF-16 Men\u00fc", nullptr},
        {"TextsOf60000Characters", L"",
         [longText](const Medium& m) {
             std::string ini = kOneLanguage + "[Texts_en]\r\n";
             for (const char* key : {"txtTitle", "txtLang", "txtInfo", "txtInfoLong", "txtShow", "txtExit", "txtOne"})
                 ini += std::string(key) + "=" + longText + "\r\n";
             ini += "txtDesc=" + Repeat("line\\n", 10000) + "\r\n";
             ini += "[List_1]\r\nTitle=txtOne\r\nDescription=txtDesc\r\nInfoLinkTitle=txtOne\r\n";
             m.WriteIni(ini);
         },
         nullptr, longTitle, nullptr},
        {"MediumInAFolderWithANonAsciiName", L"M\u00e9dium \u00dcn\u00efc\u00f8d\u00e9 \u65e5\u672c",
         [](const Medium& m) {
             const std::string mine = "FileExists(ExpandEnvVars('%MYDIR%\\Setup.ini'))";
             m.WriteIni(kOneLanguage + "[Texts_en]\r\ntxtTitle=Unicode folder\r\n"
                        "[List_1]\r\nTitle=txtTitle\r\nVisible=" + mine + "\r\nOnClick=" + Helper("touch one.flag") +
                        ", WAIT_NONE)\r\n[List_2]\r\nTitle=txtTitle\r\nVisible=not " + mine + "\r\nOnClick=" +
                        Helper("touch two.flag") + ", WAIT_NONE)\r\n[List_3]\r\nTitle=txtTitle\r\nOnClick=" +
                        Helper("touch three.flag") + ", WAIT_NONE)\r\n");
         },
         nullptr, L"Unicode folder",
         [](SetupProcess& setup, HWND window, const Medium& m) {
             // Entry 2 is hidden because FileExists found the medium's Setup.ini, so entry 3 is second.
             ClickAt(window, EntryPoint(0));
             ClickAt(window, EntryPoint(68));
             EXPECT_TRUE(WaitUntil([&] { return m.Has("one.flag") && m.Has("three.flag"); }, kStepTimeoutMs))
                 << "the helper was not started from %MYDIR%; " << Narrow(DescribeBoxes(setup.Pid()));
             EXPECT_FALSE(m.Has("two.flag"));
             fs::remove(m.Dir() / "one.flag");
             fs::remove(m.Dir() / "three.flag");
         }},
        {"TwoStartsAtTheSameMoment", L"",
         [](const Medium& m) { m.WriteIni(kOneLanguage + "[Texts_en]\r\ntxtTitle=Once\r\n[List_1]\r\nTitle=txtTitle\r\n"); },
         nullptr, L"Once", nullptr, 2},
        {"WaitForInputIdleOnAProgramWithoutWindow", L"",
         [](const Medium& m) {
             m.WriteIni(kOneLanguage + "[Texts_en]\r\ntxtTitle=Idle wait\r\n[List_1]\r\nTitle=txtTitle\r\nOnClick=" +
                        Helper("hold started.flag release.flag") + ", WAIT_FOR_INPUT_IDLE)\r\n");
         },
         nullptr, L"Idle wait",
         [](SetupProcess& setup, HWND window, const Medium& m) {
             ClickAt(window, EntryPoint(0));
             ASSERT_TRUE(WaitUntil([&] { return m.Has("started.flag"); }, kStepTimeoutMs))
                 << Narrow(DescribeBoxes(setup.Pid()));
             // The helper never takes input: the entry waits, and the window answers and repaints meanwhile.
             DWORD_PTR ignored = 0;
             EXPECT_NE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored), 0)
                 << "the window does not answer during the wait";
             InvalidateRect(window, nullptr, FALSE);
             EXPECT_TRUE(WaitUntil([&] { return !GetUpdateRect(window, nullptr, FALSE); }, kStepTimeoutMs))
                 << "the window does not repaint during the wait";
             // Alt+F4 ends the wait and the program; the started program runs on.
             PostMessageW(window, WM_SYSKEYDOWN, VK_F4, 0x20000001);
             EXPECT_EQ(setup.WaitForExit(kStepTimeoutMs), 0u) << "Alt+F4 was lost during the wait";
             m.Touch("release.flag");
             EXPECT_TRUE(WaitUntil([&] { return !m.Has("release.flag"); }, kStepTimeoutMs)) << "the helper did not end";
             fs::remove(m.Dir() / "started.flag");
         }},
        {"SetupIniWrittenInTheFuture", L"",
         [](const Medium& m) {
             std::string ini = TwoLanguagesTitled("Zukunft");
             for (int n = 1; n <= 200; ++n) ini += "[List_" + std::to_string(n) + "]\r\nTitle=txtOne\r\n";
             m.WriteIni(ini);
             // A FAT stick stamped in local time east of here, or a clock set wrong: a day ahead.
             fs::last_write_time(m.Dir() / "Setup.ini", fs::file_time_type::clock::now() + std::chrono::hours(24));
         },
         nullptr, L"Future",
         [](SetupProcess& setup, HWND window, const Medium& m) {
             // An edit that keeps a future write time still reaches the next read.
             const fs::path ini = m.Dir() / "Setup.ini";
             const fs::file_time_type written = fs::last_write_time(ini);
             std::ifstream in(ini, std::ios::binary);
             const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
             in.close();
             std::string edited = original;
             edited.replace(edited.find("Zukunft"), 7, "Zukunft, bearbeitet");
             m.WriteIni(edited);
             fs::last_write_time(ini, written + std::chrono::seconds(2));
             ASSERT_TRUE(ChooseLanguage(window, 1));
             EXPECT_TRUE(WaitUntil([&] { return WindowText(window) == L"Zukunft, bearbeitet"; }, kStepTimeoutMs))
                 << Narrow(WindowText(window)) << "; " << Narrow(DescribeBoxes(setup.Pid()));
             ASSERT_TRUE(ChooseLanguage(window, 0));
             m.WriteIni(original);
             fs::last_write_time(ini, written);
         }},
        {"HugeTextsInBoxes", L"",
         [](const Medium& m) {
             m.WriteIni(kOneLanguage + "[Texts_en]\r\ntxtTitle=Huge\r\n"
                        "[List_1]\r\nTitle=txtTitle\r\nOnClick=ShowMessage(StringOfChar('x', 16000000))\r\n"
                        "[List_2]\r\nTitle=txtTitle\r\nOnClick=RunExe(StringOfChar('y', 16000000), WAIT_NONE)\r\n");
         },
         nullptr, L"Huge",
         [](SetupProcess& setup, HWND window, const Medium&) {
             ClickAt(window, EntryPoint(0));
             ExpectBoxThatFitsTheScreen(setup);
             ClickAt(window, EntryPoint(68));
             ExpectBoxThatFitsTheScreen(setup);
         }},
        {"ConditionThatOpensTheNetworkDialog", L"",
         [](const Medium& m) {
             m.WriteIni(kOneLanguage + "[Texts_en]\r\ntxtTitle=Trap\r\ntxtNetInst=Trap Dialog\r\n"
                        "[List_1]\r\nTitle=txtTitle\r\nVisible=True; if FileExists('arm.flag') then ExtractSetups\r\n"
                        "[List_2]\r\nTitle=txtTitle\r\nVisible=True; " + Helper("touch pass.flag") +
                        ", WAIT_FOR_EXIT)\r\n");
         },
         nullptr, L"Trap",
         [](SetupProcess& setup, HWND window, const Medium& m) {
             ASSERT_TRUE(WaitUntil([&] { return m.Has("pass.flag"); }, kStepTimeoutMs));  // the start's layout
             fs::remove(m.Dir() / "pass.flag");
             m.Touch("arm.flag");
             PostMessageW(window, WM_KEYDOWN, VK_F5, 0);
             std::vector<HWND> dialogs;
             ASSERT_TRUE(WaitUntil([&] { return !(dialogs = VisibleWindowsTitled(L"Trap Dialog", setup.Pid())).empty(); },
                                   kStepTimeoutMs))
                 << Narrow(DescribeBoxes(setup.Pid()));
             PostMessageW(dialogs.front(), WM_SYSCOMMAND, SC_CLOSE, 0);
             // Closing the dialog must not run the conditions again inside the running layout.
             EXPECT_TRUE(WaitUntil([&] { return m.Has("pass.flag"); }, kStepTimeoutMs))
                 << "the layout did not complete: the dialog opened again";
             EXPECT_TRUE(VisibleWindowsTitled(L"Trap Dialog", setup.Pid()).empty());
             EXPECT_EQ(DescribeBoxes(setup.Pid()), L"");
             fs::remove(m.Dir() / "arm.flag");
             fs::remove(m.Dir() / "pass.flag");
         }},
        // A valid medium followed by 65 MB of comments: one box naming the file as too large (the
        // 32-bit program once ran out of memory on it, box after box), then an empty window that shows
        // none of the form's design-time texts (they all begin with "~").
        {"SetupIniLargerThan64MB", L"",
         [](const Medium& m) {
             std::string bytes = kOneLanguage + "[Texts_en]\r\ntxtTitle=Too large\r\n[List_1]\r\nTitle=txtTitle\r\n";
             const std::string comments = Repeat("; comment line of a medium grown far too large\r\n", 1400000);
             m.WriteIni(bytes + comments);
         },
         L"larger than 64 MB", L"",
         [](SetupProcess&, HWND window, const Medium&) {
             std::vector<std::wstring> texts;
             EnumChildWindows(window, CollectWindowText, reinterpret_cast<LPARAM>(&texts));
             for (const std::wstring& text : texts)
                 EXPECT_TRUE(text.empty() || text[0] != L'~') << "a design-time text shows: " << Narrow(text);
         }},
        {"MenuLargerThanTheScreen", L"",
         [](const Medium& m) {
             std::string ini = kOneLanguage + "[Texts_en]\r\ntxtTitle=Large\r\ntxtE=" + std::string(300, 'W') +
                               "\r\n";
             for (int n = 1; n <= 30; ++n)
                 ini += "[List_" + std::to_string(n) + "]\r\nTitle=txtE\r\nInfoLinkTitle=txtE\r\n";
             m.WriteIni(ini);
         },
         nullptr, L"Large",
         [](SetupProcess&, HWND window, const Medium&) {
             // The frame inside the work area, whatever the screen's size and DPI; the entries scroll.
             RECT frame{}, work{};
             GetWindowRect(window, &frame);
             SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
             EXPECT_TRUE(frame.left >= work.left && frame.top >= work.top && frame.right <= work.right &&
                         frame.bottom <= work.bottom)
                 << "the window leaves the work area: " << frame.left << "," << frame.top << " " << frame.right
                 << "," << frame.bottom;
         }},
        {"SetupIniLockedAtStart", L"",
         [](const Medium& m) {
             m.WriteIni(kOneLanguage + "[Texts_en]\r\ntxtTitle=Unlocked\r\n[List_1]\r\nTitle=txtTitle\r\n");
             m.Lock();
         },
         L"could not be read", L"",
         [](SetupProcess& setup, HWND window, const Medium& m) {
             m.Unlock();
             PostMessageW(window, WM_KEYDOWN, VK_F5, 0);
             EXPECT_TRUE(WaitUntil([&] { return WindowText(window) == L"Unlocked"; }, kStepTimeoutMs))
                 << "F5 did not read the configuration again; " << Narrow(DescribeBoxes(setup.Pid()));
             EXPECT_EQ(DescribeBoxes(setup.Pid()), L"");
         }},
        // Declarations ride in a snippet that ends its generated routine early, as a hostile medium can.
        {"ConditionThatAllocatesInALoop", L"",
         [](const Medium& m) {
             m.WriteIni(kOneLanguage + "[Texts_en]\r\ntxtTitle=Hungry\r\n[List_1]\r\nTitle=txtTitle\r\n"
                        "Visible=True; end; function Grow: Boolean; var A: array of String; S: String; I: Integer; "
                        "begin S := StringOfChar('x', 1000000); for I := 0 to MaxInt do begin "
                        "SetArrayLength(A, I + 1); A[I] := S; A[I][1] := 'y'; end; Result := True\r\n"
                        "[List_2]\r\nTitle=txtTitle\r\nVisible=Grow\r\n");
         },
         L"Out of memory", L"Hungry", nullptr},
        {"FailedResizeOfHugeElements", L"",
         [](const Medium& m) {
             m.WriteIni(kOneLanguage + "[Texts_en]\r\ntxtTitle=Huge\r\n[List_1]\r\nTitle=txtTitle\r\n"
                        "Visible=True; end; type TBig = array[0..999999] of Integer; var B: array of TBig; "
                        "function Unused: Boolean; begin Result := True\r\n"
                        "[List_2]\r\nTitle=txtTitle\r\nOnClick=try SetArrayLength(B, 400) except end; "
                        "if B[399][0] = 0 then ShowMessage('reached')\r\n");
         },
         nullptr, L"Huge",
         [](SetupProcess& setup, HWND window, const Medium&) {
             ClickAt(window, EntryPoint(68));
             HWND box = nullptr;
             EXPECT_TRUE(WaitUntil([&] {
                 for (HWND h : VisibleTopLevelWindows(setup.Pid()))
                     if (ClassName(h) == L"#32770") box = h;
                 return box != nullptr || !setup.Running();
             }, kStepTimeoutMs));
             ASSERT_TRUE(setup.Running()) << "the program ended after the failed resize";
             EXPECT_NE(DescribeBoxes(setup.Pid()).find(L"Array index out of bounds"), std::wstring::npos)
                 << Narrow(DescribeBoxes(setup.Pid()));
             PostMessageW(box, WM_COMMAND, IDOK, 0);
             EXPECT_TRUE(WaitUntil([&] { return DescribeBoxes(setup.Pid()).empty(); }, kStepTimeoutMs));
         }},
    };
}

class HostileMediumEndToEnd : public ::testing::TestWithParam<HostileMedium> {
protected:
    void SetUp() override { ForgetStoredLanguage(); }
    void TearDown() override { ForgetStoredLanguage(); }
};

TEST_P(HostileMediumEndToEnd, ShowsItsWindowClosesWithExitCodeZeroAndWritesNothing) {
    const HostileMedium& c = GetParam();
    Medium medium(c.name, c.folder);
    c.layOut(medium);
    const auto before = Snapshot(medium.Dir());

    SimultaneousStarts starts;
    ASSERT_TRUE(starts.Start(medium.Exe(), c.starts));
    SetupProcess* shown = starts.Processes().front().get();  // the start whose box or window shows
    HWND window = nullptr;
    HWND box = nullptr;
    auto look = [&] {
        window = box = nullptr;
        for (auto& p : starts.Processes()) {
            for (HWND h : VisibleTopLevelWindows(p->Pid())) {
                if (ClassName(h) == L"#32770") box = h;
                else if (ClassName(h) == L"SetupShellForm") window = h;
                else continue;
                shown = p.get();
            }
        }
        return box || window || !starts.AnyRunning();
    };
    ASSERT_TRUE(WaitUntil(look, kStartTimeoutMs)) << "neither a window nor a box within the limit";
    SetupProcess& setup = *shown;
    if (c.boxBefore) {
        ASSERT_TRUE(box) << "no box before the window";
        EXPECT_NE(DescribeBoxes(setup.Pid()).find(c.boxBefore), std::wstring::npos) << Narrow(DescribeBoxes(setup.Pid()));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitUntil([&] { return look() && !box && window; }, kStepTimeoutMs))
            << "no window after the box; boxes shown: " << Narrow(DescribeBoxes(setup.Pid()));
    }
    ASSERT_TRUE(window) << "boxes shown: " << Narrow(DescribeBoxes(setup.Pid()));
    for (auto& p : starts.Processes()) {
        if (p.get() != &setup) {
            EXPECT_EQ(p->WaitForExit(kStartTimeoutMs), 0u) << "another start ran on";
        }
    }
    EXPECT_EQ(starts.MainWindows().size(), 1u);
    EXPECT_EQ(DescribeBoxes(setup.Pid()), L"");
    if (c.title != L"*") {
        EXPECT_EQ(FullWindowText(window), c.title);
    }
    if (c.exercise) c.exercise(setup, window, medium);
    setup.CloseWindowAndExpectExitZero(window);
    medium.Unlock();

    EXPECT_TRUE(Snapshot(medium.Dir()) == before) << "the medium's folder changed";
    for (const std::wstring& name : StoredValueNames()) EXPECT_EQ(name, L"Language");
}

std::string MediumName(const ::testing::TestParamInfo<HostileMedium>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Media, HostileMediumEndToEnd, ::testing::ValuesIn(HostileMedia()), MediumName);

}  // namespace

// SetupPreview.exe, the authors' preview: it shows a medium's menu as Setup.exe does and shows it again
// when Setup.ini or the registry file named is saved. The tests find the window by its title after every
// save.
namespace {

constexpr wchar_t kPreview[] = L" - Preview";

fs::path PreviewExe() { return HostPath(E2E_PREVIEW_EXE); }

// Two languages with every text of the window, so that the checker finds nothing in the medium until a
// test plants a fault.
const std::string kPreviewLanguages =
    "[Langs]\r\nLangKey1=engb\r\nLangDesc1=English\r\nLangKey2=de\r\nLangDesc2=Deutsch\r\n"
    "[Texts_engb]\r\ntxtTitle=E2E Menu\r\ntxtLang=Language\r\ntxtInfo=Info\r\ntxtInfoLong=About\r\n"
    "txtShow=Show\r\ntxtExit=Exit\r\ntxtOne=Wait for a program\r\ntxtTwo=Start a program\r\n"
    "[Texts_de]\r\ntxtTitle=E2E Hauptmenue\r\ntxtLang=Sprache\r\ntxtInfo=Info\r\ntxtInfoLong=Mehr\r\n"
    "txtShow=Zeigen\r\ntxtExit=Beenden\r\ntxtOne=Auf ein Programm warten\r\ntxtTwo=Ein Programm starten\r\n";
constexpr wchar_t kNoFindings[] = L"Setup.ini: no errors, no warnings";

std::wstring Quoted(const fs::path& path) { return L"\"" + path.wstring() + L"\""; }

BOOL CALLBACK CollectChildText(HWND hwnd, LPARAM lp) {
    reinterpret_cast<std::vector<std::wstring>*>(lp)->push_back(WindowText(hwnd));
    return TRUE;
}

// The texts of a window's child windows: the preview's strip says in them what it found and what the
// last click did.
std::vector<std::wstring> ChildTexts(HWND window) {
    std::vector<std::wstring> texts;
    EnumChildWindows(window, &CollectChildText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

bool HasChildText(HWND window, const std::wstring& part) {
    for (const std::wstring& text : ChildTexts(window)) {
        if (text.find(part) != std::wstring::npos) return true;
    }
    return false;
}

std::string DescribeChildTexts(HWND window) {
    std::string out;
    for (const std::wstring& text : ChildTexts(window)) {
        if (!text.empty()) out += "[" + Narrow(text) + "] ";
    }
    return out;
}

// The window that has the keyboard focus in the window's thread, and its place in the window's client area.
HWND FocusedWindow(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

POINT ClientTopLeft(HWND window, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    POINT p{r.left, r.top};
    ScreenToClient(window, &p);
    return p;
}

// Four entries, so that the window is higher than its minimum and each entry more shows in its height.
std::string FourEntries(const std::string& onClick1 = "") {
    std::string text;
    for (int n = 1; n <= 4; ++n) {
        text += "[List_" + std::to_string(n) + "]\r\nTitle=txtOne\r\n";
        if (n == 1 && !onClick1.empty()) text += "OnClick=" + onClick1 + "\r\n";
    }
    return text;
}

int ClientHeightFor(int entries) { return 154 + entries * 68 + 43 + 8; }

std::string Titled(const std::string& en) {
    std::string text = kPreviewLanguages;
    text.replace(text.find("E2E Menu"), 8, en);
    return text;
}

class PreviewEndToEnd : public SetupEndToEnd {};

// A save that changes a text and adds an entry shows within the same process, in a window at the same
// place, in the language chosen, with the same entry focused; /dry kept the click from starting anything.
TEST_F(PreviewEndToEnd, SaveShowsTheChangeKeepingLanguagePlaceAndFocus) {
    Medium medium("preview-save");
    const std::string click = Helper("touch clicked1.flag") + ", WAIT_NONE)";
    medium.WriteIni(kPreviewLanguages + FourEntries(click));
    SetupProcess preview;
    ASSERT_TRUE(preview.Start(PreviewExe(), L"/dry " + Quoted(medium.Dir())));
    HWND window = preview.WaitForWindow(std::wstring(L"E2E Menu") + kPreview);
    ASSERT_TRUE(window);
    EXPECT_EQ(ClientHeight(window), ClientHeightFor(4));

    ASSERT_TRUE(ChooseLanguage(window, 1));
    ASSERT_TRUE(WaitUntil([&] { return WindowText(window) == std::wstring(L"E2E Hauptmenue") + kPreview; },
                          kStepTimeoutMs));
    SetWindowPos(window, nullptr, 37, 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Tab from the language selector over the information button onto entry 1.
    const POINT entry1{-1 + 48, 154};
    for (int i = 0; i < 4 && ClientTopLeft(window, FocusedWindow(window)).y != entry1.y; ++i) {
        HWND before = FocusedWindow(window);
        PostMessageW(before, WM_KEYDOWN, VK_TAB, 0);
        WaitUntil([&] { return FocusedWindow(window) != before; }, kStepTimeoutMs);
    }
    ASSERT_EQ(ClientTopLeft(window, FocusedWindow(window)).y, entry1.y) << "entry 1 did not take the focus";
    ClickAt(window, EntryPoint(0));
    ASSERT_TRUE(WaitUntil([&] { return HasChildText(window, L"not started (/dry)"); }, kStepTimeoutMs))
        << DescribeChildTexts(window);

    std::string changed = kPreviewLanguages + FourEntries(click) + "[List_5]\r\nTitle=txtTwo\r\n";
    changed.replace(changed.find("E2E Hauptmenue"), 14, "E2E Neues Menue");
    medium.WriteIni(changed);
    HWND next = preview.WaitForWindow(std::wstring(L"E2E Neues Menue") + kPreview);
    ASSERT_TRUE(next);
    EXPECT_EQ(ClientHeight(next), ClientHeightFor(5)) << "the new entry does not show";
    RECT placed{};
    GetWindowRect(next, &placed);
    EXPECT_EQ(placed.left, 37);
    EXPECT_EQ(placed.top, 41);
    const POINT focused = ClientTopLeft(next, FocusedWindow(next));
    EXPECT_EQ(focused.x, entry1.x);
    EXPECT_EQ(focused.y, entry1.y);
    EXPECT_TRUE(HasChildText(next, L"RunExe(")) << "the last click's line was not kept";
    EXPECT_EQ(VisibleWindowsTitled(std::wstring(L"E2E Hauptmenue") + kPreview, preview.Pid()).size(), 0u);
    EXPECT_EQ(VisibleWindowsTitled(std::wstring(L"E2E Neues Menue") + kPreview, preview.Pid()).size(), 1u);
    EXPECT_FALSE(medium.Has("clicked1.flag")) << "/dry started the entry's program";
    EXPECT_EQ(DescribeBoxes(preview.Pid()), L"");
    preview.CloseWindowAndExpectExitZero(next);
}

// A snippet that does not compile: the strip shows setupcheck's finding, no box opens and the menu of the
// last configuration that compiled stays; mended and saved, the new menu shows and the finding goes.
TEST_F(PreviewEndToEnd, BrokenSnippetShowsItsFindingInlineAndTheLastGoodMenuStays) {
    Medium medium("preview-broken");
    medium.WriteIni(kPreviewLanguages + FourEntries());
    SetupProcess preview;
    ASSERT_TRUE(preview.Start(PreviewExe(), Quoted(medium.Dir())));
    HWND window = preview.WaitForWindow(std::wstring(L"E2E Menu") + kPreview);
    ASSERT_TRUE(window);
    EXPECT_TRUE(WaitUntil([&] { return HasChildText(window, kNoFindings); }, kStepTimeoutMs))
        << DescribeChildTexts(window);

    medium.WriteIni(Titled("E2E Broken") + FourEntries("ShowMessage('broken'") + "[List_5]\r\nTitle=txtTwo\r\n");
    ASSERT_TRUE(WaitUntil([&] { return HasChildText(window, L": error: "); }, kStepTimeoutMs))
        << DescribeChildTexts(window);
    EXPECT_TRUE(HasChildText(window, L"Setup.ini:")) << DescribeChildTexts(window);
    EXPECT_TRUE(HasChildText(window, L"[List_1] OnClick")) << DescribeChildTexts(window);
    EXPECT_TRUE(HasChildText(window, L"the last configuration that compiled")) << DescribeChildTexts(window);
    EXPECT_EQ(WindowText(window), std::wstring(L"E2E Menu") + kPreview) << "the menu did not stay";
    EXPECT_EQ(ClientHeight(window), ClientHeightFor(4));
    EXPECT_EQ(DescribeBoxes(preview.Pid()), L"");

    medium.WriteIni(Titled("E2E Mended") + FourEntries("ShowMessage('mended')") + "[List_5]\r\nTitle=txtTwo\r\n");
    HWND mended = preview.WaitForWindow(std::wstring(L"E2E Mended") + kPreview);
    ASSERT_TRUE(mended);
    EXPECT_EQ(ClientHeight(mended), ClientHeightFor(5));
    EXPECT_TRUE(WaitUntil([&] { return HasChildText(mended, kNoFindings); }, kStepTimeoutMs))
        << DescribeChildTexts(mended);
    EXPECT_FALSE(HasChildText(mended, L"last configuration that compiled")) << DescribeChildTexts(mended);
    preview.CloseWindowAndExpectExitZero(mended);
}

// A configuration that is gone for a moment, as while some editors save: the strip says so and the menu
// stays; the file back, the menu is built from it.
TEST_F(PreviewEndToEnd, ConfigurationGoneForAMomentKeepsTheMenu) {
    Medium medium("preview-gone");
    medium.WriteIni(kPreviewLanguages + FourEntries());
    SetupProcess preview;
    ASSERT_TRUE(preview.Start(PreviewExe(), Quoted(medium.Dir())));
    HWND window = preview.WaitForWindow(std::wstring(L"E2E Menu") + kPreview);
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitUntil([&] { return HasChildText(window, kNoFindings); }, kStepTimeoutMs));

    fs::remove(medium.Dir() / "Setup.ini");
    ASSERT_TRUE(WaitUntil([&] { return !HasChildText(window, kNoFindings); }, kStepTimeoutMs));
    EXPECT_TRUE(HasChildText(window, L"Setup.ini")) << DescribeChildTexts(window);
    EXPECT_EQ(WindowText(window), std::wstring(L"E2E Menu") + kPreview);
    EXPECT_EQ(ClientHeight(window), ClientHeightFor(4));

    medium.WriteIni(Titled("E2E Back") + FourEntries() + "[List_5]\r\nTitle=txtTwo\r\n");
    HWND back = preview.WaitForWindow(std::wstring(L"E2E Back") + kPreview);
    ASSERT_TRUE(back);
    EXPECT_EQ(ClientHeight(back), ClientHeightFor(5));
    EXPECT_TRUE(WaitUntil([&] { return HasChildText(back, kNoFindings); }, kStepTimeoutMs))
        << DescribeChildTexts(back);
    preview.CloseWindowAndExpectExitZero(back);
}

// A click with and without /dry: the strip says what it started and whether; only without /dry does
// the program start.
TEST_F(PreviewEndToEnd, DryRunStartsNothingAndSaysWhatWouldStart) {
    struct Case {
        const wchar_t* options;
        const wchar_t* outcome;
        bool starts;
    };
    for (const Case& c : {Case{L"/dry", L"touch clicked1.flag\", no wait): not started (/dry)", false},
                          Case{L"", L"touch clicked1.flag\", no wait): started", true}}) {
        SCOPED_TRACE(Narrow(c.options));
        Medium medium("preview-dry");
        medium.WriteIni(kPreviewLanguages + FourEntries(Helper("touch clicked1.flag") + ", WAIT_NONE)"));
        SetupProcess preview;
        ASSERT_TRUE(preview.Start(PreviewExe(), std::wstring(c.options) + L" " + Quoted(medium.Dir())));
        HWND window = preview.WaitForWindow(std::wstring(L"E2E Menu") + kPreview);
        ASSERT_TRUE(window);
        ClickAt(window, EntryPoint(0));
        ASSERT_TRUE(WaitUntil([&] { return HasChildText(window, c.outcome); }, kStepTimeoutMs))
            << DescribeChildTexts(window);
        // The line is written after the start returned: by now a started helper exists or never will.
        if (c.starts) {
            EXPECT_TRUE(WaitUntil([&] { return medium.Has("clicked1.flag"); }, kStepTimeoutMs));
        } else {
            EXPECT_FALSE(medium.Has("clicked1.flag"));
        }
        preview.CloseWindowAndExpectExitZero(window);
    }
}

// The machine's answers come from the options where they tell (as setupcheck's do): the entries that ask
// for a 64-bit Windows, the CAD add-on's key or its variable show accordingly, and a save of the registry
// file named shows the menu of the machine it now describes.
TEST_F(PreviewEndToEnd, MachineOptionsDecideWhatShowsAndTheRegistryFileIsWatched) {
    Medium medium("preview-machine");
    medium.WriteIni(kPreviewLanguages + FourEntries() +
                    "[List_5]\r\nTitle=txtTwo\r\nVisible=IsWin64\r\n"
                    "[List_6]\r\nTitle=txtTwo\r\nVisible=RegKeyExists(HKLM, 'Software\\Quendra\\Cad')\r\n"
                    "[List_7]\r\nTitle=txtTwo\r\nVisible=GetEnv('QUENDRA_CAD') <> ''\r\n");
    const fs::path withCad = medium.Dir() / "with-cad.reg";
    std::ofstream(withCad, std::ios::binary) << "[HKLM\\Software\\Quendra\\Cad]\r\nPath=C:\\Cad\r\n";
    struct Case {
        std::wstring options;
        int entries;
    };
    const Case cases[] = {
        {L"/windows 32", 4},
        {L"/windows 64", 5},
        {L"/windows 32 /env QUENDRA_CAD=C:\\Cad", 5},
        {L"/windows 64 /env QUENDRA_CAD=C:\\Cad /registry " + Quoted(withCad), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.options));
        SetupProcess preview;
        ASSERT_TRUE(preview.Start(PreviewExe(), c.options + L" " + Quoted(medium.Dir())));
        HWND window = preview.WaitForWindow(std::wstring(L"E2E Menu") + kPreview);
        ASSERT_TRUE(window);
        EXPECT_EQ(ClientHeight(window), ClientHeightFor(c.entries));
        if (c.options.find(L"/registry") != std::wstring::npos) {
            // The machine without the add-on: the file saved without its key.
            std::ofstream(withCad, std::ios::binary) << "[HKLM\\Software\\Quendra\\Other]\r\nPath=C:\\Other\r\n";
            EXPECT_TRUE(WaitUntil(
                [&] {
                    auto windows = VisibleWindowsTitled(std::wstring(L"E2E Menu") + kPreview, preview.Pid());
                    return windows.size() == 1 && ClientHeight(windows.front()) == ClientHeightFor(c.entries - 1);
                },
                kStepTimeoutMs))
                << "the saved registry file did not change the menu";
            window = VisibleWindowsTitled(std::wstring(L"E2E Menu") + kPreview, preview.Pid()).front();
        }
        preview.CloseWindowAndExpectExitZero(window);
    }
}

}  // namespace
