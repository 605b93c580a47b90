// The modal-box seam with huge texts: what a box shows is cut to what a screen holds, marked with an
// ellipsis, and a real box stays inside the work area even when its owner is off the screen. A kind with
// a shower of its own (the program's compile error dialog) is shown there, whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win/gui/message_box.h"
#include "window_test_util.h"

using namespace gui;

namespace {

// Every line gets its break, the last one too: Lines(2, u"ab") gives "ab\r\nab\r\n". A text that
// must end without a break adds its last row by hand.
std::u16string Lines(int count, const std::u16string& line) {
    std::u16string text;
    for (int i = 0; i < count; ++i) text += line + u"\r\n";
    return text;
}

TEST(FitBoxText, CutsAfterWhatTheRowsHoldAndMarksTheCut) {
    const std::u16string rowOfText(kBoxRowLength, u'r');
    const struct {
        const char* name;
        std::u16string text;
        std::u16string expected;  // empty: a cut one, checked below
    } cases[] = {
        {"a short message", u"Setup could not start.\r\nThe system cannot find the file.", u"Setup could not start.\r\nThe system cannot find the file."},
        {"exactly the rows", Lines(kBoxMaxRows - 1, rowOfText) + rowOfText, Lines(kBoxMaxRows - 1, rowOfText) + rowOfText},
        {"empty", u"", u""},
        {"one row too many", Lines(kBoxMaxRows, rowOfText) + u"x", Lines(kBoxMaxRows - 1, rowOfText) + rowOfText + u"\u2026"},
        {"many empty lines", Lines(100000, u""), std::u16string()},
        {"sixteen million characters in one line", std::u16string(16000000, u'x'), std::u16string()},
        {"long lines wrap into rows", Lines(100, std::u16string(1000, u'w')), std::u16string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string fitted = FitBoxText(c.text);
        // The empty input also expects an empty result, so the second condition keeps it from
        // being taken for a cut case.
        if (!c.expected.empty() || c.text.empty()) {
            EXPECT_EQ(fitted, c.expected);
            continue;
        }
        ASSERT_FALSE(fitted.empty());
        EXPECT_EQ(fitted.back(), u'\u2026');
        // At most kBoxMaxRows rows of kBoxRowLength characters, each with a two-character break,
        // and one ellipsis.
        EXPECT_LE(fitted.size(), kBoxMaxRows * (kBoxRowLength + 2) + 1);
        // The start is kept; line breaks may be added (where a run without a blank was too long).
        auto withoutBreaks = [](std::u16string t) {
            t.erase(std::remove_if(t.begin(), t.end(), [](wchar_t ch) { return ch == u'\r' || ch == u'\n'; }), t.end());
            return t;
        };
        // The ellipsis is dropped first, as it is not part of the input. Breaks are then removed
        // on both sides, so added ones do not count as a difference.
        const std::u16string kept = withoutBreaks(fitted.substr(0, fitted.size() - 1));
        EXPECT_EQ(withoutBreaks(c.text).compare(0, kept.size(), kept), 0) << "the start is kept";
    }
}

TEST(FitBoxText, BreaksRunsWithoutBlankThatAreWiderThanTheScreen) {
    // 9 characters before the p's, 81 p's and 10 after them make 100, which the next line ties to
    // kBoxLongestRun. A change of that constant needs another count of p's here.
    const std::u16string path = u"C:\\Media\\" + std::u16string(81, u'p') + u"\\setup.exe";
    ASSERT_EQ(path.size(), kBoxLongestRun);
    EXPECT_EQ(FitBoxText(path), path) << "a run that a screen row holds is left whole";
    const std::u16string longer = path + u"x";
    EXPECT_EQ(FitBoxText(longer), path + u"\r\nx");
    // The first line comes out 102 characters long: the "a " before the run does not use up any of
    // its 100.
    EXPECT_EQ(FitBoxText(u"a " + longer), u"a " + path + u"\r\nx") << "the run counts from the blank";
}

TEST(FitBoxText, KeepsSurrogatePairsAndEightBitTextWhole) {
    std::u16string pairs;
    // Each pass adds one pair, which is two char16_t units, and there are ten pairs more than the
    // rows have places, so the text has to be cut.
    for (std::size_t i = 0; i < kBoxMaxRows * kBoxRowLength + 10; ++i) pairs += u"\U0001F600";
    std::u16string fitted = FitBoxText(pairs);
    ASSERT_GE(fitted.size(), 2u);
    EXPECT_EQ(fitted.back(), u'\u2026');
    // Each pair is one character of a run, so breaks and the cut fall between two pairs.
    for (std::size_t i = 0; i + 1 < fitted.size(); ++i) {
        // A high half must be followed by a low one, and a low half must follow a high one.
        // Comparing the two tests catches either half left alone, also next to a break or the
        // ellipsis.
        EXPECT_EQ(IS_HIGH_SURROGATE(fitted[i]), IS_LOW_SURROGATE(fitted[i + 1])) << "a pair split at " << i;
    }
    // The first break comes after 100 pairs, which is index 200 in units.
    EXPECT_EQ(fitted.find(u"\r\n"), 2 * kBoxLongestRun);

    // 8-bit text: rows of kBoxLongestRun characters (two rows each) up to kBoxMaxRows, then "...".
    std::string expected;
    for (std::size_t line = 0; line < kBoxMaxRows / 2; ++line)
        expected += (line ? "\r\n" : "") + std::string(kBoxLongestRun, 'a');
    EXPECT_EQ(FitBoxText(std::string(5000000, 'a')), expected + "...");
    EXPECT_EQ(FitBoxText(std::string("short")), "short");
}

class BoxSeam : public ::testing::Test {
protected:
    void SetUp() override { testutil::InitApplication(); }
};

// The first three requests reach the recorder already cut, whether wide, 8-bit or a message
// dialog. The fourth sets measured and must arrive as it was given.
TEST_F(BoxSeam, EveryKindIsCutExceptTextsMeasuredByTheirCaller) {
    const std::u16string huge(16000000, u'h');
    const std::string hugeA(16000000, 'h');
    testutil::BoxRecorder boxes;
    ShowMessageBoxW(nullptr, huge, u"", MB_ICONERROR);
    ShowMessageBoxA(nullptr, hugeA, "", MB_OK);
    BoxRequest dialog;
    dialog.kind = BoxKind::MessageDialog;
    dialog.text = huge;
    ShowBox(dialog);
    BoxRequest measured;
    measured.kind = BoxKind::MessageBoxA;
    // The 200 m's are longer than the longest run of 100, so fitting would put a break among them;
    // an unchanged text shows that measured skips the fitting.
    measured.textA = std::string(200, 'm') + "\r\n" + std::string(100, 'n');
    measured.measured = true;
    ShowBox(measured);
    ASSERT_EQ(boxes.boxes.size(), 4u);
    EXPECT_EQ(boxes.boxes[0].text, FitBoxText(huge));
    EXPECT_EQ(boxes.boxes[1].textA, FitBoxText(hugeA));
    EXPECT_EQ(boxes.boxes[2].text, FitBoxText(huge));
    // A limit apart from FitBoxText: the comparison above would also hold if that function
    // returned its input uncut.
    EXPECT_LT(boxes.boxes[0].text.size(), 3000u);
    EXPECT_EQ(boxes.boxes[3].textA, measured.textA);
}

// Kept outside the test because the shower is a plain function pointer and cannot carry a
// reference to a local list.
std::vector<BoxRequest> shownByShower;

int RecordingShower(const BoxRequest& r) {
    shownByShower.push_back(r);
    // Differs from the IDOK that comes back under a BoxRecorder, so the result of ShowBox tells
    // which of the two answered.
    return IDRETRY;
}

TEST_F(BoxSeam, AKindWithAShowerOfItsOwnGoesThereWholeUnlessAHandlerAnswers) {
    std::vector<BoxRequest>& shown = shownByShower;
    // The list outlives the test, so entries of an earlier run in the same process would spoil the
    // count.
    shown.clear();
    RealDialogShower previous = SetRealDialogShower(BoxKind::CompileErrorDialog, &RecordingShower);
    BoxRequest dialog;
    dialog.kind = BoxKind::CompileErrorDialog;
    dialog.textA = std::string(5000, 's') + "\r\n\r\n" + std::string(2000, 'm');
    dialog.captionA = "caption";
    EXPECT_EQ(ShowBox(dialog), IDRETRY);
    {
        testutil::BoxRecorder boxes;
        EXPECT_EQ(ShowBox(dialog), IDOK);
        EXPECT_EQ(boxes.boxes.size(), 1u);
    }
    // Restored before the ASSERT, which leaves the test when it fails and would otherwise keep
    // RecordingShower registered for later tests.
    SetRealDialogShower(BoxKind::CompileErrorDialog, previous);
    ASSERT_EQ(shown.size(), 1u) << "the handler answered the second request";
    EXPECT_EQ(shown[0].textA, dialog.textA) << "the dialog scrolls what it holds: nothing is cut";
    EXPECT_EQ(shown[0].captionA, "caption");
}

// The real box, seen from a timer inside its modal loop, then closed with Enter.
struct SeenBox {
    bool seen = false;
    RECT window{};
    int textLength = 0;
};
// A timer callback gets no pointer of the caller's, so the result is reached through this global.
// It must be set before the timer starts and stay valid until the timer is killed.
SeenBox* seenBox = nullptr;

BOOL CALLBACK FindBox(HWND h, LPARAM lp) {
    wchar_t cls[32] = L"";
    GetClassNameW(h, cls, 32);
    // #32770 is the window class of system dialogs, message boxes included. The test's own visible
    // STATIC owner is passed over by it.
    if (lstrcmpW(cls, L"#32770") != 0 || !IsWindowVisible(h)) return TRUE;
    *reinterpret_cast<HWND*>(lp) = h;
    return FALSE;
}

// Runs on the test's own thread, called from the message loop of the open box, while
// ShowMessageBoxW has not yet returned.
void CALLBACK LookAndClose(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
    if (!box) return;  // not shown yet: the next tick looks again
    KillTimer(nullptr, id);
    seenBox->seen = true;
    GetWindowRect(box, &seenBox->window);
    seenBox->textLength = GetWindowTextLengthW(GetDlgItem(box, 0xFFFF));
    // Posted rather than sent, so this callback returns before the box handles the command and
    // closes.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

// Ends a box that is still open when the long timer fires, so that the modal call returns and the
// test run does not hang.
void CALLBACK CloseAnyway(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
    if (box) EndDialog(box, IDCANCEL);
}

TEST_F(BoxSeam, RealBoxOfAnOwnerOffTheScreenStaysOnTheScreenWithItsTextCut) {
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // An owner whose centre lies far below and right of the screen.
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, work.right + 2000, work.bottom + 2000,
                                 400, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    SeenBox seen;
    seenBox = &seen;
    // Both timers must exist before the modal call, which blocks until one of the callbacks closes
    // the box.
    UINT_PTR look = SetTimer(nullptr, 0, 50, LookAndClose);
    UINT_PTR safety = SetTimer(nullptr, 0, 30000, CloseAnyway);
    ShowMessageBoxW(owner, std::u16string(16000000, u'x') + u"\r\nend", u"huge", MB_ICONERROR);
    KillTimer(nullptr, look);
    KillTimer(nullptr, safety);
    seenBox = nullptr;
    // Destroyed ahead of the checks, as a failed ASSERT would leave the test with the owner still
    // there.
    DestroyWindow(owner);

    ASSERT_TRUE(seen.seen);
    EXPECT_GE(seen.window.left, work.left);
    EXPECT_GE(seen.window.top, work.top);
    EXPECT_LE(seen.window.right, work.right);
    EXPECT_LE(seen.window.bottom, work.bottom);
    // The expected text leaves out "\r\nend": the first line alone overfills the rows, so the cut
    // falls long before it.
    EXPECT_EQ(static_cast<std::size_t>(seen.textLength), FitBoxText(std::u16string(16000000, u'x')).size());
}

}  // namespace
