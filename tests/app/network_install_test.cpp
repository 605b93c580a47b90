// The network install dialog in-process: its two heights, the hidden catalogue link, texts with line
// breaks, hover, keyboard, link clicks inside the modal loop, and the opening and freeing around it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/network_install.h"
#include "app/pictures.h"
#include "win/platform/ansi_codepage.h"
#include "win/platform/wide_file_source.h"
#include "win/platform/os_error.h"
#include "win/platform/wide_string.h"
#include "scratch_medium.h"
#include "window_test_util.h"

using namespace app;
using namespace gui;
using testutil::Pump;

namespace {

// The main window's script as the dialog sees it: routines that it knows, and the calls it got.
class FakeScript : public TScriptRunner {
public:
    // Routines without a result, by upper-case name as the dialog asks for them. A name with no
    // entry stands for a routine that the script lacks.
    std::map<std::string, std::function<void()>> procs;
    std::map<std::string, std::function<bool()>> boolFuncs;
    // Both kinds of call land in this one list in the order they came, so a test can compare the
    // whole sequence. Creating the dialog already adds EXTRACTCATVISIBLE, which is why tests about
    // later calls clear the list first.
    std::vector<std::string> calls;

    void RunScriptProc(const std::string& name) override {
        // Logged before the lookup, so a request for a routine that the script lacks still shows.
        // The link test relies on this: EXTRACTCADONCLICK has no entry in procs and yet is
        // expected in the list.
        calls.push_back(name);
        auto it = procs.find(name);
        if (it != procs.end()) it->second();
    }
    // A function missing from the map yields the caller's default instead of failing. With an
    // entry, the result, or an exception thrown inside it, goes straight through to the dialog.
    bool RunScriptBoolFunc(const std::string& name, bool def) override {
        calls.push_back(name);
        auto it = boolFuncs.find(name);
        return it == boolFuncs.end() ? def : it->second();
    }
};

// A configuration file on disk, read through the program's own reader.
class IniFixture {
public:
    // Writes the text to a file in the temporary folder and then opens it with the program's
    // reader. The process id in the name keeps test programs running side by side apart, but two
    // fixtures alive at once in one process would share a file.
    explicit IniFixture(const std::string& text) {
        wchar_t dir[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        // No separator is added, because GetTempPathW returns a path that already ends in a
        // backslash. Process 4321 gets netinst-test-4321.ini.
        path_ = std::u16string(platform::WideView(dir)) + u"netinst-test-" + platform::DecimalText(GetCurrentProcessId()) + u".ini";
        // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
        // the file closed before the reader opens it below. Binary mode keeps the line ends as the
        // test wrote them.
        std::ofstream(std::filesystem::path(path_), std::ios::binary) << text;
        ini_ = std::make_unique<config::TTntIniFile>(std::u16string(path_.begin(), path_.end()),
                                                     platform::WideFiles(), platform::Ansi());
    }
    ~IniFixture() { DeleteFileW(platform::WideArg(path_)); }
    // The reference is good for as long as the fixture lives, so the fixture has to outlast any
    // dialog call that uses it.
    const config::TTntIniFile& Ini() const { return *ini_; }

private:
    std::u16string path_;
    std::unique_ptr<config::TTntIniFile> ini_;
};

// Runs steps inside the dialog's modal loop, then makes sure the loop ends even when a step failed.
int ShowModalWith(TFNetworkInstall& dialog, const std::function<void()>& steps) {
    // The timer callback captures nothing and finds its work through these statics. Calls
    // therefore must not nest: an inner one would overwrite the steps and the dialog of the outer
    // one.
    static std::function<void()> pending;
    static TFNetworkInstall* running = nullptr;
    pending = steps;
    running = &dialog;
    testutil::RunFromTimer([] {
        // Moved into a local so that the steps, which refer to the test's local variables, end
        // with this callback instead of lingering in the static.
        std::function<void()> run = std::move(pending);
        run();
        // Lets messages that the steps posted take effect before the modal result is judged.
        Pump();
        // A result of mrNone means that nothing has ended the modal loop. Without the Close,
        // ShowModal would not return and the test run would hang instead of reporting a failure.
        if (running->ModalResult() == mrNone) {
            ADD_FAILURE() << "the steps left the dialog open; closing it";
            running->Close();
        }
    });
    // This blocks until the dialog closes, so the timer has to be armed beforehand; it fires from
    // the messages that the modal loop dispatches.
    return dialog.ShowModal();
}

// Asks the window itself, not the control's stored caption, so it shows whether a text reached the
// system. At most 255 characters come back; the buffer starts empty.
std::u16string WindowTextOf(HWND hwnd) {
    wchar_t text[256] = L"";
    GetWindowTextW(hwnd, text, 256);
    return std::u16string(platform::WideView(text));
}

// The height that the system reports for the client area, to set against the height that the form
// has stored. The rectangle starts zeroed, so a failed call gives 0.
int ClientHeightOf(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r.bottom - r.top;
}

class NetworkInstallTest : public ::testing::Test {
protected:
    void SetUp() override { testutil::InitApplication(); }
    // The test's dialog is a local and is gone by now; messages still queued are handled here
    // rather than in the next test.
    void TearDown() override { Pump(); }

    // The substitute probe is in force only while the constructor runs and is taken back on
    // return. That suffices because the dialog settles its height during creation; anything that
    // probed later would no longer see the chosen answer.
    std::unique_ptr<TFNetworkInstall> Open(bool writable) {
        ScopedWriteProbe probe([writable] { return writable; });
        return std::make_unique<TFNetworkInstall>(script);
    }

    // A member of the fixture, so it outlives the dialogs that the test bodies create with it.
    FakeScript script;
    testutil::BoxRecorder boxes;
};

TEST_F(NetworkInstallTest, HeightAndLinkWeightFollowTheWriteProbe) {
    struct Case {
        bool writable;
        int clientHeight;
        bool hintVisible;
        bool linksBold;
        int catalogTop, cadTop, catalogBulletTop, cadBulletTop, imgCloseTop, pCloseTop;
    };
    // The two rows differ by the hint's 81 pixels: 268 - 81 = 187 for the height, and the controls
    // anchored to the bottom move up with it, for example 196 - 81 = 115 for the catalogue link
    // and 243 - 81 = 162 for the close button. Change one of these numbers and the others of its
    // row usually have to follow.
    const Case cases[] = {
        {true, 187, false, true, 115, 139, 117, 141, 161, 162},
        {false, 268, true, false, 196, 220, 198, 222, 242, 243},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writable ? "writable folder" : "read-only folder");
        auto dialog = Open(c.writable);
        EXPECT_EQ(dialog->ClientHeight(), c.clientHeight);
        EXPECT_EQ(ClientHeightOf(dialog->Handle()), c.clientHeight);
        EXPECT_EQ(dialog->ClientWidth(), 546);
        EXPECT_EQ(dialog->LHint->Visible(), c.hintVisible);
        EXPECT_TRUE(dialog->LHint->Font().Bold);
        EXPECT_EQ(dialog->LExtractCatalog->Font().Bold, c.linksBold);
        EXPECT_EQ(dialog->LExtractCAD->Font().Bold, c.linksBold);
        EXPECT_EQ(dialog->LExtractCatalog->Top(), c.catalogTop);
        EXPECT_EQ(dialog->LExtractCAD->Top(), c.cadTop);
        EXPECT_EQ(dialog->ImgExtractCatalog->Top(), c.catalogBulletTop);
        EXPECT_EQ(dialog->ImgExtractCAD->Top(), c.cadBulletTop);
        EXPECT_EQ(dialog->ImgClose->Top(), c.imgCloseTop);
        EXPECT_EQ(dialog->PClose->Top(), c.pCloseTop);
        // The top-anchored controls stay where they are stored.
        EXPECT_EQ(dialog->LTitle->Top(), 8);
        EXPECT_EQ(dialog->LDescription->Top(), 40);
        EXPECT_EQ(dialog->LInfo->Top(), 85);
        EXPECT_EQ(dialog->Image1->Top(), 87);
        // The hint is anchored to the bottom too, but its top anchor holds this edge in place, so
        // it is checked with the fixed controls.
        EXPECT_EQ(dialog->LHint->Top(), 112);
        EXPECT_EQ(dialog->PClose->Left(), 400);
        // The real window followed, not just the stored bounds.
        RECT r;
        // GetWindowRect answers in screen coordinates, so the corner has to be converted before it
        // can be compared with a position inside the dialog.
        GetWindowRect(dialog->PClose->Handle(), &r);
        POINT p{r.left, r.top};
        ScreenToClient(dialog->Handle(), &p);
        EXPECT_EQ(p.y, c.pCloseTop);
    }
}

// The stored form as the read-only case shows it (nothing moved): where each component sits, what it
// keeps its distance to, how it writes, and which ones take the focus.
TEST_F(NetworkInstallTest, StoredComponentsKeepTheirPlacesFontsAndTabStops) {
    auto dialog = Open(false);
    EXPECT_EQ(dialog->Color(), clWhite);
    EXPECT_EQ(dialog->Font(), (TFont{u"Arial Unicode MS", -13, clWindowText}));
    EXPECT_TRUE(dialog->CenterOnFirstShow);

    constexpr int kAuto = -1;  // sizes itself to its text or picture
    const char16_t* const kArial = u"Arial Unicode MS";
    struct Case {
        const char* name;
        TControl* control;
        int left, top, width, height;
        TAnchors anchors;
        TFont font;  // Name empty: a picture, no font to check
        bool hand;
        int tabOrder;  // -1: no tab stop
    };
    // The empty name is what makes the loop below skip the font comparison for pictures.
    const TFont none{u"", 0, clBlack};
    // The close button lies inside its picture: the picture spans 396 to 538 across and 242 to 263
    // down, the button 400 to 534 and 243 to 262. That leaves 4 pixels of the picture at either
    // end and 1 above and below, so moving one means moving the other.
    const Case cases[] = {
        {"LTitle", dialog->LTitle, 8, 8, kAuto, kAuto, akLeft | akTop, {u"MS Sans Serif", -19, clBlack}, false, -1},
        {"LDescription", dialog->LDescription, 8, 40, 530, 41, akLeft | akTop | akRight, {kArial, -13, clBlack},
         false, -1},
        {"LInfo", dialog->LInfo, 40, 85, kAuto, kAuto, akLeft | akTop | akRight, {kArial, -13, clBlack}, true, 0},
        {"Image1", dialog->Image1, 16, 87, 16, 13, akLeft | akTop, none, false, -1},
        {"LHint", dialog->LHint, 8, 112, 530, 81, akLeft | akTop | akRight | akBottom,
         {kArial, -13, clBlack, true}, false, -1},
        // Regular weight here: the hint shows.
        {"LExtractCatalog", dialog->LExtractCatalog, 40, 196, kAuto, kAuto, akLeft | akBottom,
         {kArial, -13, clBlack}, true, 1},
        {"ImgExtractCatalog", dialog->ImgExtractCatalog, 16, 198, 16, 13, akLeft | akBottom, none, false, -1},
        {"LExtractCAD", dialog->LExtractCAD, 40, 220, kAuto, kAuto, akLeft | akBottom, {kArial, -13, clBlack}, true,
         2},
        {"ImgExtractCAD", dialog->ImgExtractCAD, 16, 222, 16, 13, akLeft | akBottom, none, false, -1},
        {"ImgClose", dialog->ImgClose, 396, 242, 142, 21, akRight | akBottom, none, true, -1},
        {"PClose", dialog->PClose, 400, 243, 134, 19, akRight | akBottom, {kArial, -13, clWhite}, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->Left(), c.left);
        EXPECT_EQ(c.control->Top(), c.top);
        // Sizes that follow from a text or picture are not compared, since a text's extent depends
        // on the font that the machine supplies.
        if (c.width != kAuto) {
            EXPECT_EQ(c.control->Width(), c.width);
        }
        if (c.height != kAuto) {
            EXPECT_EQ(c.control->Height(), c.height);
        }
        EXPECT_EQ(c.control->Anchors(), c.anchors);
        if (!c.font.Name.empty()) {
            EXPECT_EQ(c.control->Font(), c.font);
        }
        EXPECT_EQ(c.control->Cursor() == TCursor::crHandPoint, c.hand);
        // Controls without a window of their own have no tab stop to ask for, and the cast is
        // valid only for windowed ones; the null pointer makes the next line answer false for the
        // rest.
        auto* windowed = c.control->IsWinControl() ? static_cast<TWinControl*>(c.control) : nullptr;
        const bool tabStop = windowed && windowed->TabStop();
        // The sign of tabOrder carries the expectation: 0 and up means a tab stop in that place,
        // -1 means none.
        EXPECT_EQ(tabStop, c.tabOrder >= 0);
        if (tabStop) {
            EXPECT_EQ(windowed->TabOrder(), c.tabOrder);
        }
    }
    // The links take the dialog's white; the close button is a bar in the accent colour on its centred
    // rounded face.
    for (TTntStaticText* link : {dialog->LExtractCatalog, dialog->LExtractCAD, dialog->LInfo})
        EXPECT_EQ(link->Color(), clWhite);
    EXPECT_EQ(dialog->PClose->Color(), app::kAccentColor);
    EXPECT_TRUE(dialog->ImgClose->Center);
    EXPECT_FALSE(dialog->LDescription->AutoSize());
    EXPECT_FALSE(dialog->LDescription->WordWrap());
    EXPECT_FALSE(dialog->LHint->AutoSize());
    EXPECT_TRUE(dialog->LHint->WordWrap());
}

TEST_F(NetworkInstallTest, TheProgramFolderOfTheTestsIsWritable) {
    // The real probe: the build tree can be written, so the dialog takes its low form and leaves no
    // probe file behind.
    auto countFiles = [] {
        wchar_t path[MAX_PATH];
        DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::u16string pattern(platform::WideView(path, n));
        // Cuts the program's path after its last separator, so C:\build\tests.exe becomes
        // C:\build\*.txt. Only text files are counted, which keeps other build output from
        // disturbing the comparison.
        pattern = pattern.substr(0, pattern.find_last_of(u"\\/") + 1) + u"*.txt";
        int count = 0;
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW(platform::WideArg(pattern), &data);
        // An invalid handle also means that no file matched, and the count then stays 0.
        if (h != INVALID_HANDLE_VALUE) {
            // FindFirstFileW has already delivered the first match, so it is counted before the
            // next one is asked for.
            do ++count;
            while (FindNextFileW(h, &data));
            FindClose(h);
        }
        return count;
    };
    const int before = countFiles();
    // Built directly and not through Open, which would put a substitute in place of the real
    // probe.
    TFNetworkInstall dialog(script);
    EXPECT_FALSE(dialog.LHint->Visible());
    EXPECT_EQ(dialog.ClientHeight(), 187);
    EXPECT_EQ(countFiles(), before);
}

TEST_F(NetworkInstallTest, CatalogueLinkFollowsTheScriptConditionAndTabSkipsItWhenHidden) {
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible ? "condition true" : "condition false");
        // Replaces the entry of the previous round. The value is captured by copy, so the function
        // does not depend on the loop variable.
        script.boolFuncs["EXTRACTCATVISIBLE"] = [visible] { return visible; };
        auto dialog = Open(true);
        EXPECT_EQ(dialog->LExtractCatalog->Visible(), visible);
        EXPECT_EQ(dialog->ImgExtractCatalog->Visible(), visible);
        EXPECT_TRUE(dialog->LExtractCAD->Visible());
        EXPECT_TRUE(dialog->ImgExtractCAD->Visible());
        EXPECT_EQ(dialog->LExtractCAD->Top(), 139) << "the CAD link keeps its place below the gap";

        dialog->Show();
        Pump();
        EXPECT_EQ(GetFocus(), dialog->LInfo->Handle()) << "the information link is the first tab stop";
        std::vector<HWND> visited;
        // Four steps are enough to see the focus wrap in both cases. With the catalogue link there
        // are four stops, so the fourth Tab returns to the information link; without it there are
        // three, so the third returns there and the fourth starts over at the CAD link.
        for (int i = 0; i < 4; ++i) {
            // The key goes to whichever control has the focus now, as it would from a real
            // keyboard, so each step starts where the last one ended.
            testutil::KeyDown(GetFocus(), VK_TAB);
            visited.push_back(GetFocus());
        }
        const HWND cat = dialog->LExtractCatalog->Handle(), cad = dialog->LExtractCAD->Handle(),
                   close = dialog->PClose->Handle(), info = dialog->LInfo->Handle();
        const std::vector<HWND> expected =
            visible ? std::vector<HWND>{cat, cad, close, info} : std::vector<HWND>{cad, close, info, cad};
        EXPECT_EQ(visited, expected);
    }
}

TEST_F(NetworkInstallTest, MissingConditionShowsTheCatalogueLink) {
    auto dialog = Open(true);
    EXPECT_TRUE(dialog->LExtractCatalog->Visible());
    // Comparing the whole list also shows that creation asks the script just this one question,
    // once.
    EXPECT_EQ(script.calls, std::vector<std::string>{"EXTRACTCATVISIBLE"});
}

TEST_F(NetworkInstallTest, ErrorInTheCreationHandlerIsShownAndSkipsTheRemainingSteps) {
    // The return type has to be spelled out: a body that only throws would be deduced as void and
    // would not fit a function that returns bool.
    script.boolFuncs["EXTRACTCATVISIBLE"] = []() -> bool { throw std::runtime_error("condition failed"); };
    auto dialog = Open(true);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::ErrorBox);
    // Looks for the message inside the text, so wording around it does not matter here.
    EXPECT_NE(boxes.boxes[0].text.find(u"condition failed"), std::u16string::npos);
    // The probe and the height change never ran; the CAD link got no handlers.
    EXPECT_TRUE(dialog->LHint->Visible());
    // The folder was given as writable, which would have led to 187; the stored 268 shows that the
    // step was not reached.
    EXPECT_EQ(dialog->ClientHeight(), 268);
    EXPECT_FALSE(dialog->LExtractCAD->ShowFocusRect());
    EXPECT_TRUE(dialog->LExtractCatalog->ShowFocusRect()) << "steps before the error took effect";
}

TEST_F(NetworkInstallTest, TextsOfTheLanguageWithLineBreaksOnlyInDescriptionAndHint) {
    // In the file each \\n is a backslash followed by a letter, not a line break. The texts cover
    // what must stay as it is: a capital \N, the \t in a path, and \n in the captions that are not
    // expanded. The key for the CAD link is left out on purpose.
    IniFixture ini(
        "[Texts_de]\r\n"
        "txtNetInst=Netzwerkinstallation\r\n"
        "txtNetInstMoreInfo=Mehr\\nInfo\r\n"
        "txtNetInstDesc=Erste Zeile\\nZweite Zeile\\Nbleibt C:\\temp\r\n"
        "txtNetInstHint=Hinweis\\n\\nAbsatz\r\n"
        "txtNetInstCat=Katalog\\n\r\n"
        "txtClose=Schliessen\r\n"
        "[Texts_engb]\r\ntxtNetInst=Network\r\n");
    auto dialog = Open(false);
    dialog->ApplyTexts(ini.Ini(), "de");
    EXPECT_EQ(dialog->Caption(), u"Netzwerkinstallation");
    EXPECT_EQ(dialog->LTitle->Caption(), u"Netzwerkinstallation");
    EXPECT_EQ(WindowTextOf(dialog->Handle()), u"Netzwerkinstallation");
    EXPECT_EQ(dialog->LInfo->Caption(), u"Mehr\\nInfo");
    EXPECT_EQ(dialog->LDescription->Caption(), u"Erste Zeile\r\nZweite Zeile\\Nbleibt C:\\temp");
    // Two escapes in a row give two line breaks, and so an empty line between the paragraphs.
    EXPECT_EQ(dialog->LHint->Caption(), u"Hinweis\r\n\r\nAbsatz");
    EXPECT_EQ(dialog->LExtractCatalog->Caption(), u"Katalog\\n");
    EXPECT_EQ(dialog->LExtractCAD->Caption(), u"") << "a missing key gives an empty caption";
    EXPECT_EQ(dialog->PClose->Caption(), u"Schliessen");

    dialog->ApplyTexts(ini.Ini(), "ENGB");  // section names match without regard to case
    EXPECT_EQ(dialog->Caption(), u"Network");
    // The second section has no txtClose. The empty caption shows that applying a language
    // replaces the earlier text instead of leaving the German one behind.
    EXPECT_EQ(dialog->PClose->Caption(), u"");
}

TEST_F(NetworkInstallTest, HoverUnderlinesInTheAccentColourAndLeavingRestoresBlack) {
    auto dialog = Open(true);
    dialog->Show();
    Pump();
    for (TTntStaticText* link : {dialog->LExtractCatalog, dialog->LExtractCAD, dialog->LInfo}) {
        // Taken before the pointer arrives, because hovering may change underline and colour but
        // must keep the weight that the write probe chose.
        const bool bold = link->Font().Bold;
        testutil::MouseMove(link);
        EXPECT_TRUE(link->Font().Underline);
        EXPECT_EQ(link->Font().Color, app::kAccentColor);
        EXPECT_EQ(link->Font().Bold, bold);
        // Onto the dialog's empty top right corner.
        SendMessageW(dialog->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(540, 4));
        EXPECT_FALSE(link->Font().Underline);
        EXPECT_EQ(link->Font().Color, clBlack);
        EXPECT_EQ(link->Font().Bold, bold);
    }
    // The close button gets no hover handling.
    const TFont closeFont = dialog->PClose->Font();
    testutil::MouseMove(dialog->PClose);
    EXPECT_EQ(dialog->PClose->Font(), closeFont);
}

TEST_F(NetworkInstallTest, LinkClicksRunTheirRoutinesAndLeaveTheDialogOpen) {
    int catalogRuns = 0;
    script.procs["EXTRACTCATONCLICK"] = [&] { ++catalogRuns; };
    auto dialog = Open(true);
    // Opening has already logged the visibility condition; without this the exact comparison after
    // the loop would fail.
    script.calls.clear();
    ShowModalWith(*dialog, [&] {
        testutil::ClickAt(dialog->LExtractCatalog);
        testutil::ClickAt(dialog->LExtractCAD);  // a routine that the script lacks: nothing happens
        testutil::ClickAt(dialog->LInfo);
        Pump();
        EXPECT_EQ(dialog->ModalResult(), mrNone) << "link clicks leave the dialog open";
        EXPECT_TRUE(boxes.boxes.empty());
        // The picture's left edge is at 396, so this hits 397 in the dialog, just left of the
        // button that starts at 400. The click thus reaches the picture itself, which has to close
        // the dialog as well.
        testutil::ClickAt(dialog->ImgClose, 1, 10);  // the rounded end of the close button's face
    });
    EXPECT_EQ(script.calls, (std::vector<std::string>{"EXTRACTCATONCLICK", "EXTRACTCADONCLICK", "NETINSTINFO"}));
    EXPECT_EQ(catalogRuns, 1);
    EXPECT_FALSE(dialog->Visible());
}

TEST_F(NetworkInstallTest, SpaceAndEnterClickEscapeDoesNotClose) {
    auto dialog = Open(true);
    script.calls.clear();
    ShowModalWith(*dialog, [&] {
        HWND info = dialog->LInfo->Handle();
        testutil::Char(info, u' ');
        dialog->LExtractCAD->SetFocus();
        testutil::Char(dialog->LExtractCAD->Handle(), u'\r');
        // An ordinary letter must not count as a click; if it did, EXTRACTCADONCLICK would appear
        // twice in the list below.
        testutil::Char(dialog->LExtractCAD->Handle(), u'x');
        // Escape is tried both as a key press and, on the next line, as the character 27, since a
        // control or form could react to either.
        testutil::KeyDown(GetFocus(), VK_ESCAPE);
        testutil::Char(GetFocus(), 27);
        Pump();
        EXPECT_EQ(dialog->ModalResult(), mrNone) << "Escape does not close the dialog";
        dialog->PClose->SetFocus();
        testutil::Char(dialog->PClose->Handle(), u' ');
    });
    EXPECT_EQ(script.calls, (std::vector<std::string>{"NETINSTINFO", "EXTRACTCADONCLICK"}));
    EXPECT_FALSE(dialog->Visible()) << "Space on the close button closes";

    // The same dialog object goes through a second modal run, so the result of the first must not
    // end this one at once.
    ShowModalWith(*dialog, [&] {
        dialog->PClose->SetFocus();
        testutil::Char(dialog->PClose->Handle(), u'\r');
    });
    EXPECT_FALSE(dialog->Visible()) << "Enter on the close button closes";
}

TEST_F(NetworkInstallTest, TheCloseBoxEndsTheDialog) {
    auto dialog = Open(true);
    // Sends the system command that the close box in the title bar produces, so the result comes
    // from the window's own closing path and not from the close button.
    const int result = ShowModalWith(*dialog, [&] { SendMessageW(dialog->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); });
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(dialog->Visible());
}

class ShowNetworkInstallTest : public NetworkInstallTest {
protected:
    void SetUp() override {
        // The base has to go first, because it initialises the application before a form is
        // created.
        NetworkInstallTest::SetUp();
        mainWindow = std::make_unique<TTntForm>();
        mainWindow->Show();
        Pump();
    }
    IniFixture ini{"[Texts_de]\r\ntxtNetInst=Netzwerk\r\ntxtClose=Zu\r\n"};
    std::unique_ptr<TTntForm> mainWindow;  // stands in for the main window
    // The steps of an opening, appended by the callbacks as they run, so one comparison checks
    // their whole sequence.
    std::vector<std::string> order;
};

TEST_F(ShowNetworkInstallTest, OpensWithTheCurrentLanguageAndLaysTheEntriesOutAfterClosing) {
    // ShowNetworkInstall creates the dialog itself, so Open and its short-lived probe are of no
    // use; this one has to last through both openings.
    ScopedWriteProbe probe([] { return true; });
    script.boolFuncs["EXTRACTCATVISIBLE"] = [&] {
        order.push_back("create");
        return true;
    };
    // Static so that the timer callback can reach it without captures, and assigned anew for the
    // second opening. It refers to locals of the test, so it must run before the test ends.
    static std::function<void()> whileShown;
    whileShown = [&] {
        order.push_back("shown");
        // A failed ASSERT leaves only this function, not the test; the timer callback then still
        // goes on to its own check and closes a dialog that is open.
        ASSERT_TRUE(FNetworkInstall);
        EXPECT_TRUE(FNetworkInstall->Visible());
        EXPECT_EQ(FNetworkInstall->Caption(), u"Netzwerk");
        EXPECT_EQ(FNetworkInstall->PClose->Caption(), u"Zu");
        EXPECT_FALSE(IsWindowEnabled(mainWindow->Handle())) << "the other windows take no input meanwhile";
        testutil::ClickAt(FNetworkInstall->PClose);
    };
    auto armTimer = [] {
        testutil::RunFromTimer([] {
            whileShown();
            // A dialog that the steps already closed has a result other than mrNone and is left
            // alone. Otherwise this ends the modal loop, so a failed step cannot hang the run.
            if (FNetworkInstall && FNetworkInstall->ModalResult() == mrNone) FNetworkInstall->Close();
        });
    };
    armTimer();
    ShowNetworkInstall(
        script, ini.Ini(),
        [&] {
            order.push_back("language");
            return std::string("de");
        },
        [&] {
            order.push_back("layout");
            // Accepts a dialog that is hidden or already freed, but not one still on the screen.
            // That it is freed in the end is checked after the call.
            EXPECT_FALSE(FNetworkInstall && FNetworkInstall->Visible());
        });
    EXPECT_EQ(order, (std::vector<std::string>{"create", "language", "shown", "layout"}));
    EXPECT_EQ(FNetworkInstall, nullptr);
    EXPECT_TRUE(IsWindowEnabled(mainWindow->Handle()));

    // A second opening is a fresh dialog: the condition is asked again.
    order.clear();
    whileShown = [&] { FNetworkInstall->Close(); };
    armTimer();
    ShowNetworkInstall(script, ini.Ini(), [] { return std::string("de"); }, [&] { order.push_back("layout"); });
    // Language and shown are missing because the callbacks of this second call do not record them,
    // not because the steps were skipped.
    EXPECT_EQ(order, (std::vector<std::string>{"create", "layout"}));
}

// The key is taken after creation and before the dialog shows, so the exception strikes while the
// dialog exists. It must be freed, the error passed on, and the layout skipped. No timer is
// needed, as no modal loop starts.
TEST_F(ShowNetworkInstallTest, AnErrorWhileOpeningReachesTheCallerAfterTheDialogIsFreed) {
    ScopedWriteProbe probe([] { return true; });
    bool laidOut = false;
    EXPECT_THROW(ShowNetworkInstall(
                     script, ini.Ini(),
                     []() -> std::string {
                         EXPECT_TRUE(FNetworkInstall) << "the dialog exists while the key is taken";
                         throw std::runtime_error("no language");
                     },
                     [&] { laidOut = true; }),
                 std::runtime_error);
    EXPECT_EQ(FNetworkInstall, nullptr);
    EXPECT_FALSE(laidOut);
}

// The dialog opened by a script of the real main window: from an entry's click routine, with the texts
// of the selected language, running further routines of the same script from inside its modal loop,
// and with the entries laid out again once it has closed.
class ExtractSetupsTest : public testutil::ScratchMediumTest {
protected:
    ExtractSetupsTest() : ScratchMediumTest("extract-setups") {}

    app::TFMain& Open(const std::string& ini) {
        // The file is complete and closed at the end of this statement, before the window that
        // reads it is opened.
        std::ofstream(dir_ / "Setup.ini", std::ios::binary) << ini;
        return OpenWindow("engb");
    }

    testutil::BoxRecorder boxes;
};

// Runs steps once the dialog shows, then makes sure it closes.
void WhenTheDialogShows(std::function<void()> steps) {
    static std::function<void()> pending;
    pending = std::move(steps);
    testutil::RunFromTimer([] {
        if (!FNetworkInstall) {
            ADD_FAILURE() << "the dialog is not open";
            return;
        }
        std::function<void()> run = std::move(pending);
        run();
        // The steps may have closed the dialog, so both the pointer and the result are looked at
        // again before closing.
        if (FNetworkInstall && FNetworkInstall->ModalResult() == mrNone) FNetworkInstall->Close();
    });
}

TEST_F(ExtractSetupsTest, LinkRoutinesRunInsideTheEntrysRoutineAndTheEntriesAreLaidOutAfterwards) {
    // The catalogue routine and the second entry are tied through extracted.txt: the link creates
    // it, which makes the entry's condition true and the link's own condition false. WAIT_FOR_EXIT
    // holds the routine until the command has finished, so the file is there before anything tests
    // for it.
    app::TFMain& w = Open(
        "[Langs]\r\nLangKey1=de\r\nLangKey2=engb\r\n"
        "[List_1]\r\nTitle=t1\r\nOnClick=ShowMessage('before'); ExtractSetups; ShowMessage('after')\r\n"
        "[List_2]\r\nTitle=t2\r\nVisible=FileExists('extracted.txt')\r\n"
        "[NetworkInstall]\r\n"
        "ExtractCat=RunExe('cmd.exe /c echo x>extracted.txt', WAIT_FOR_EXIT); ShowMessage('extracted')\r\n"
        "ExtractCatVisible=not FileExists('extracted.txt')\r\n"
        "Info=ShowMessage(GetText('txtNetInst'))\r\n"
        "[Texts_de]\r\ntxtNetInst=Netzwerk\r\n"
        "[Texts_engb]\r\ntxtNetInst=Network\r\n");
    ASSERT_TRUE(boxes.boxes.empty()) << "the script compiles";
    ASSERT_FALSE(w.ListControls().at(1).entryPanel->Visible());

    WhenTheDialogShows([&] {
        EXPECT_EQ(FNetworkInstall->Caption(), u"Network") << "texts of the selected language";
        EXPECT_TRUE(FNetworkInstall->LExtractCatalog->Visible());
        testutil::ClickAt(FNetworkInstall->LExtractCatalog);
        testutil::ClickAt(FNetworkInstall->LInfo);
        EXPECT_FALSE(w.ListControls().at(1).entryPanel->Visible()) << "laid out only when the dialog closes";
        testutil::ClickAt(FNetworkInstall->PClose);
    });
    testutil::ClickAt(w.ListControls().at(0).titleLabel);

    std::vector<std::u16string> shown;
    for (const BoxRequest& r : boxes.boxes) shown.push_back(r.text);
    // The order shows the nesting: the link routines report between before and after, so
    // ExtractSetups holds up the entry's routine until the dialog is closed.
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"before", u"extracted", u"Network", u"after"}));
    EXPECT_EQ(FNetworkInstall, nullptr);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "extracted.txt"));
    EXPECT_TRUE(w.ListControls().at(1).entryPanel->Visible());
    EXPECT_EQ(w.ListControls().at(1).entryPanel->Top(), 68);

    // The next opening is a fresh dialog: the condition now hides the catalogue link.
    WhenTheDialogShows([&] {
        // The file from the first opening is still on disk, and the condition is evaluated again
        // for the new dialog.
        EXPECT_FALSE(FNetworkInstall->LExtractCatalog->Visible());
        SendMessageW(FNetworkInstall->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    testutil::ClickAt(w.ListControls().at(0).titleLabel);
    EXPECT_EQ(FNetworkInstall, nullptr);
}

// A condition that opens the dialog: closing it asks for a layout while the layout that runs the
// condition is still under way, which must not run the condition again (and reopen the dialog, over
// and over). At start and on F5 the dialog shows once each, and the layout completes.
TEST_F(ExtractSetupsTest, ConditionThatOpensTheDialogOpensItOncePerLayout) {
    int openings = 0;
    std::function<void()> closeEachDialog;
    closeEachDialog = [&] {
        // A tick that finds no dialog ends the chain, since nothing arms the timer again.
        if (!FNetworkInstall) return;
        ++openings;
        // Armed before the Close, so that a dialog reopened by the closing would be counted and
        // closed as well, instead of waiting for input without end.
        testutil::RunFromTimer(closeEachDialog);  // for a dialog that its closing would open again
        FNetworkInstall->Close();
    };
    testutil::RunFromTimer(closeEachDialog);  // the first layout runs while the window is created
    app::TFMain& w = Open(
        "[Langs]\r\nLangKey1=engb\r\n"
        "[List_1]\r\nTitle=t1\r\nVisible=True; ExtractSetups\r\n"
        "[List_2]\r\nTitle=t2\r\nVisible=FileExists('Setup.ini')\r\n");
    EXPECT_EQ(openings, 1) << "closing the dialog opened it again";
    EXPECT_TRUE(boxes.boxes.empty()) << "no error while the conditions ran";
    EXPECT_TRUE(w.ListControls().at(0).entryPanel->Visible());
    EXPECT_TRUE(w.ListControls().at(1).entryPanel->Visible()) << "the layout did not complete";
    EXPECT_EQ(w.ListControls().at(1).entryPanel->Top(), 68);

    // Starts a new chain for the layout that F5 triggers. The count goes on from the first layout,
    // so one more opening makes 2.
    testutil::RunFromTimer(closeEachDialog);
    testutil::KeyDown(w.CBLang->Handle(), VK_F5);
    EXPECT_EQ(openings, 2);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(w.ListControls().at(1).entryPanel->Visible());
    EXPECT_EQ(FNetworkInstall, nullptr);
}

}  // namespace
