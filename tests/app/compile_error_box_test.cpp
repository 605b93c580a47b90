// The compile error box: the system box while the text fits the work area, our own dialog when it does
// not (a long script, a very long line), and the dialog itself: inside the work area, the messages on
// top, the whole script in a scrollable read-only text below, OK the default button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/compile_error_box.h"
#include "window_test_util.h"

using namespace app;
using namespace gui;

namespace {

std::vector<std::string> ScriptOfLines(int count, const std::string& line) {
    return std::vector<std::string>(static_cast<std::size_t>(count), line);
}

// Ends every line with "\r\n", the last one too. Twelve lines of 32 characters thus give 12 * 34 =
// 408 characters, the scriptLength expected for the short script.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

setup::CompileFailure Failure(std::vector<std::string> script) {
    setup::CompileFailure failure;
    failure.script = std::move(script);
    failure.messages = {{script::MessageKind::Error, 3, 10, "';' expected"}};
    failure.places = {"Setup.ini line 7, column 12: [List_1] OnClick"};
    return failure;
}

// The message of Failure() as the box prints it: kind, position, text, then the place in
// parentheses. It must change along with Failure().
const std::string kMessages = "[Error] (3:10): ';' expected (Setup.ini line 7, column 12: [List_1] OnClick)\r\n";

RECT WorkArea() {
    RECT r;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

// The count passed is one more than the text's length, because GetWindowTextW counts the
// terminating null; that null lands on the string's own terminator.
std::wstring TextOf(HWND h) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(h)), L'\0');
    GetWindowTextW(h, text.data(), static_cast<int>(text.size()) + 1);
    return text;
}

// Widens character by character, which is right for ASCII only.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

class CompileErrorBoxTest : public ::testing::Test {
protected:
    void SetUp() override { testutil::InitApplication(); }
};

struct BoxCase {
    const char* name;
    std::vector<std::string> script;
    BoxKind expected;
};

TEST_F(CompileErrorBoxTest, TheSystemBoxWhileTheTextFitsOurDialogWhenItDoesNot) {
    // The second script is too tall for the system box, the third too wide: it has just six lines,
    // but one of 2000 characters.
    const BoxCase cases[] = {
        {"a short script", ScriptOfLines(12, "  Result := FileExists('a.txt');"), BoxKind::MessageBoxA},
        {"a medium's script of 200 lines", ScriptOfLines(200, "  RunExe('x', WAIT_NONE);"), BoxKind::CompileErrorDialog},
        {"a snippet line of 2000 characters", {"", "", "", "", "", std::string(2000, 'W')}, BoxKind::CompileErrorDialog},
    };
    for (const BoxCase& c : cases) {
        // A new recorder for each case, so that exactly one box is expected each time.
        testutil::BoxRecorder boxes;
        // The script, an empty line, then each message with the place the author wrote it.
        const std::string text = Joined(c.script) + "\r\n" + kMessages;
        EXPECT_EQ(ShowCompileErrorBox(Application().Handle(), Failure(c.script)), IDOK) << c.name;
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
        const BoxRequest& box = boxes.boxes[0];
        EXPECT_EQ(box.kind, c.expected) << c.name;
        EXPECT_EQ(box.captionA, "Script Compile Error") << c.name;
        EXPECT_EQ(box.textA, text) << c.name << ": the content stays the script, then the messages";
        EXPECT_EQ(box.style, static_cast<UINT>(MB_ICONERROR)) << c.name;
        EXPECT_EQ(box.owner, Application().Handle()) << c.name;
        EXPECT_EQ(box.scriptLength, Joined(c.script).size()) << c.name;
        EXPECT_EQ(box.errorLine, 3) << c.name;
    }
}

// The real dialog, inspected from a timer that runs inside its modal loop and then closed with Enter,
// as a user would.
struct Inspection {
    // Everything is copied out while the dialog is open, since its windows no longer exist when
    // the test compares the values.
    bool seen = false;
    RECT window{};
    std::wstring caption, messages, script;
    LONG scriptStyle = 0;
    int messagesTop = 0, scriptTop = 0, firstVisibleLine = -1;
    LRESULT defaultId = 0;
    int focusId = 0;
};
// A timer callback has no parameter for the test's own data, so the result travels through this
// pointer. It must be set before the modal loop starts and stay valid until the timers are killed.
Inspection* currentInspection = nullptr;

using testutil::DialogOfThisThread;

void CALLBACK InspectAndPressEnter(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = DialogOfThisThread();
    if (!dialog) return;  // not shown yet: the next tick looks again
    // Stops the timer at the first tick that finds the dialog, so the inspection and the Enter key
    // happen once.
    KillTimer(nullptr, id);
    Inspection& s = *currentInspection;
    s.seen = true;
    GetWindowRect(dialog, &s.window);
    s.caption = TextOf(dialog);
    HWND messages = GetDlgItem(dialog, 101);
    HWND script = GetDlgItem(dialog, 103);
    s.messages = TextOf(messages);
    s.script = TextOf(script);
    s.scriptStyle = GetWindowLongW(script, GWL_STYLE);
    RECT r;
    GetWindowRect(messages, &r);
    s.messagesTop = r.top;
    GetWindowRect(script, &r);
    s.scriptTop = r.top;
    s.firstVisibleLine = static_cast<int>(SendMessageW(script, EM_GETFIRSTVISIBLELINE, 0, 0));
    // The low word holds the button's id; the high word only tells that there is one.
    s.defaultId = LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0));
    s.focusId = GetDlgCtrlID(GetFocus());
    HWND target = GetFocus() ? GetFocus() : GetDlgItem(dialog, IDOK);
    // Posted, not sent: the modal loop takes the keys from the queue after this callback returns
    // and handles Enter as real input.
    PostMessageW(target, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(target, WM_KEYUP, VK_RETURN, 0);
}

TEST_F(CompileErrorBoxTest, OurDialogFitsTheWorkAreaWithTheMessagesFirstAndOkTheDefault) {
    // 301 lines with one of 3000 characters in the middle, so the text needs scrolling in both
    // directions.
    std::string script = Joined(ScriptOfLines(150, "  RunExe('x', WAIT_NONE);")) + std::string(3000, 'W') + "\r\n" +
                         Joined(ScriptOfLines(150, "  ShowMessage('y');"));
    const std::string messages = "[Error] (120:7): Unknown identifier 'RunEx'\r\n[Hint] (1:1): a second message\r\n";
    const BoxRequest request = CompileErrorRequest(Application().Handle(), script, messages, 120);

    Inspection seen;
    currentInspection = &seen;
    // Without a window SetTimer ignores the id given and returns a new one, which is the id to
    // kill. The second timer ends the wait after 20 seconds if the dialog does not close.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, InspectAndPressEnter);
    UINT_PTR safety = SetTimer(nullptr, 0, 20000, testutil::GiveUpOnDialog);
    int result = ShowCompileErrorDialog(request);
    KillTimer(nullptr, timer);
    KillTimer(nullptr, safety);
    currentInspection = nullptr;

    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(result, IDOK) << "Enter closes the dialog with OK";
    RECT work = WorkArea();
    EXPECT_GE(seen.window.left, work.left);
    EXPECT_GE(seen.window.top, work.top);
    EXPECT_LE(seen.window.right, work.right);
    EXPECT_LE(seen.window.bottom, work.bottom);
    EXPECT_EQ(seen.caption, L"Script Compile Error");
    EXPECT_EQ(seen.messages, Wide(messages));
    EXPECT_EQ(seen.script, Wide(script)) << "the whole script, the long line included";
    EXPECT_LT(seen.messagesTop, seen.scriptTop) << "the messages come first";
    EXPECT_TRUE(seen.scriptStyle & ES_READONLY);
    EXPECT_TRUE(seen.scriptStyle & WS_VSCROLL);
    EXPECT_TRUE(seen.scriptStyle & WS_HSCROLL);
    EXPECT_GT(seen.firstVisibleLine, 100) << "the script is scrolled towards the first error's line 120";
    EXPECT_LE(seen.firstVisibleLine, 119);
    EXPECT_EQ(seen.defaultId, IDOK);
    EXPECT_EQ(seen.focusId, IDOK);
}

}  // namespace
