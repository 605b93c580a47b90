// The main window in-process, built from configuration files that each test writes: entry layout and
// window height, texts and languages, tab order, activation by mouse and keys, hover colours, F5, the
// stored language, and the two ways a script can fail.
//
// Events are real window messages sent to the controls' windows (WM_LBUTTONDOWN/UP, WM_KEYDOWN,
// WM_CHAR, WM_MOUSEMOVE); the language is changed with the arrow key on the focused selector.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "win/gui/gdi_count.h"
#include "win/platform/os_error.h"
#include "core/setup/custom_code.h"
#include "core/setup/script_assembly.h"
#include "win/platform/handles.h"
#include "win/platform/wide_string.h"
#include "window_test_util.h"

using namespace gui;
using app::TFMain;
using testutil::BoxRecorder;
using testutil::Pump;

namespace {

// Hands the window a fixed custom code text. Read returns a copy and leaves text_ as it was, so
// reading again, as an F5 after a failed start may do, gives the same code.
class TextCustomCode final : public setup::CustomCodeSource {
public:
    explicit TextCustomCode(std::string text) : text_(std::move(text)) {}
    std::optional<std::string> Read() const override { return text_; }

private:
    std::string text_;
};

// Read throws rather than returning an empty optional, so the failure reaches the window as an
// exception whose message a test can look for in the error box.
class UnreadableCustomCode final : public setup::CustomCodeSource {
public:
    std::optional<std::string> Read() const override { throw std::runtime_error("CustomCode is locked"); }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testutil::InitApplication();
        wchar_t cwd[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, cwd);
        // Saved because a test can end with another current directory. The scripts use bare names
        // such as 'flag.txt', which have to be found in the test's folder.
        savedCwd_ = platform::WideView(cwd);
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        static int counter = 0;
        // The process id keeps test programs running at the same time apart, and the counter keeps
        // the tests of one process apart. GetTempPathW returns a path that ends in a backslash, so
        // none is added before the name; dir_ itself has none at its end.
        dir_ = std::u16string(platform::WideView(tmp)) + u"mainwin_" + platform::DecimalText(GetCurrentProcessId()) + u"_" +
               platform::DecimalText(++counter);
        CreateDirectoryW(platform::WideArg(dir_), nullptr);
    }
    void TearDown() override {
        // The window goes first: its destruction can still call storeLanguage, which writes to
        // storeLog, and it must not outlive code_. Left to the members' own order, code_ would be
        // destroyed before window, being declared after it.
        window.reset();
        Pump();
        // Windows does not remove a folder that is the current directory of a process, so the old
        // directory is restored before RemoveDirectoryW. The files go before the folder because
        // only an empty folder can be removed.
        SetCurrentDirectoryW(platform::WideArg(savedCwd_));
        for (const std::u16string& f : created_) DeleteFileW(platform::WideArg(f));
        RemoveDirectoryW(platform::WideArg(dir_));
    }

    void WriteFile(const std::u16string& name, const std::string& bytes) {
        std::u16string path = dir_ + u"\\" + name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a window or a script looks for it. Binary mode keeps the \r\n of the
        // texts as written. Writing a name again replaces its content.
        std::ofstream(platform::WideArg(path), std::ios::binary) << bytes;
        created_.push_back(path);
    }

    // Writes Setup.ini and opens the window over it, as the program would from that folder.
    TFMain& Open(const std::string& ini, const std::string& customCode = "",
                 std::unique_ptr<setup::CustomCodeSource> code = nullptr) {
        // An empty ini writes nothing and leaves the folder as it is. The test with the locked
        // configuration relies on this: it has written its own Setup.ini and holds it open.
        if (!ini.empty()) WriteFile(u"Setup.ini", ini);
        // A source given in code wins over the customCode text. This assignment destroys the
        // source of the previous call while the previous window may still point to it, so a test
        // that opens a second window resets the first one beforehand.
        code_ = code ? std::move(code) : std::make_unique<TextCustomCode>(customCode);
        app::MainWindowOptions options;
        options.programPath = dir_ + u"\\Setup.exe";
        // Reads stored at the moment of the call, so a test has to set stored before it calls
        // Open.
        options.loadStoredLanguage = [this] { return stored; };
        options.storeLanguage = [this](const std::string& key) { storeLog.push_back(key); };
        options.builtInCustomCode = code_.get();
        window = std::make_unique<TFMain>(options);
        return *window;
    }

    // Numbers count from 1 like the List_n sections, and hidden entries count too, so Entry(3) is
    // List_3 even when List_2 is not shown. A number outside the list makes at() throw, which
    // fails the test instead of reading past the end.
    const app::ListItemControls& Entry(int n) { return window->ListControls().at(static_cast<std::size_t>(n - 1)); }

    std::string stored;
    // Keeps each stored key in order rather than just the last, so that a test can also tell that
    // the language was stored once and not twice.
    std::vector<std::string> storeLog;
    std::unique_ptr<TFMain> window;
    std::u16string dir_;

private:
    std::u16string savedCwd_;
    std::vector<std::u16string> created_;
    std::unique_ptr<setup::CustomCodeSource> code_;
};

// Entries whose click shows "click <n>" and whose link shows "link <n>", so a test sees which ran.
std::string Section(int n, const std::string& visible = "", bool link = false) {
    // Title and Description are keys into the [Texts_<language>] section, not the texts
    // themselves; without such a section the captions are empty. Section(2, "False", true) gives
    // [List_2] with t2, d2, a click showing "click 2", Visible=False, and a link l2 showing "link
    // 2".
    std::string s = "[List_" + std::to_string(n) + "]\r\nTitle=t" + std::to_string(n) + "\r\nDescription=d" +
                    std::to_string(n) + "\r\nOnClick=ShowMessage('click " + std::to_string(n) + "')\r\n";
    // The value is a script expression, so "1 = 2" works as well as "False". Leaving the key out
    // is its own case: the entry is then shown.
    if (!visible.empty()) s += "Visible=" + visible + "\r\n";
    if (link) s += "InfoLinkTitle=l" + std::to_string(n) + "\r\nInfoLinkClick=ShowMessage('link " + std::to_string(n) + "')\r\n";
    return s;
}

// Two languages with de first, so a window without a stored language starts at index 0 and one
// arrow down reaches engb. There are no texts here; tests that check captions add their own
// [Texts_...] sections.
const std::string kLangs =
    "[Langs]\r\nLangKey1=de\r\nLangDesc1=Deutsch\r\nLangKey2=engb\r\nLangDesc2=Englisch\r\n"
    "[Info]\r\nOnClick=ShowMessage('info')\r\n";

// Used for failure messages only; the comparisons work on the full text. Each unit above 127
// becomes one question mark, so a surrogate pair gives two.
std::string Narrow(const std::u16string& w) {
    std::string s;
    for (char16_t c : w) s += c < 128 ? static_cast<char>(c) : '?';
    return s;
}

// Collects the wide text of each box in the order shown. A MessageBoxA request has its text in
// textA instead, which the compile error test reads directly.
std::vector<std::u16string> Messages(const BoxRecorder& boxes) {
    std::vector<std::u16string> texts;
    for (const BoxRequest& r : boxes.boxes) texts.push_back(r.text);
    return texts;
}

// Entries 1 and 7 have links, entry 2 is hidden and the others are plain, so the expected
// positions cover both row heights as well as a gap that must close.
TEST_F(MainWindowTest, ShownEntriesAreStackedAndHiddenOnesTakeNoRoom) {
    BoxRecorder boxes;
    std::string ini = kLangs + Section(1, "", true) + Section(2, "False") + Section(3) + Section(4) + Section(5) + Section(6) +
                      Section(7, "", true) + "[List_9]\r\nTitle=never read\r\n";
    TFMain& w = Open(ini);
    ASSERT_TRUE(boxes.boxes.empty());
    ASSERT_EQ(w.ListItems().size(), 7u) << "List_8 is missing, so List_9 is never read";

    EXPECT_EQ(w.Width(), 900);
    // The language panel stands at 633 when the client area is 817 wide. Being anchored right, it
    // moves by however much wider the client area now is, which depends on the frame of the
    // running system.
    EXPECT_EQ(w.PLanguage->Left(), 633 + w.ClientWidth() - 817) << "anchored right, moved by the widening";
    struct Expected {
        int n;
        bool visible;
        int top;
        int linkTop;  // -1: no link
    };
    // A plain entry takes 60 px and a gap of 8, one with a link 60 + 20 + 8. So entry 3 follows
    // entry 1 at 88, the hidden entry 2 adding nothing, then come 156, 224, 292 and 360, and the
    // link of entry 7 stands at 360 + 60 = 420.
    const Expected rows[] = {{1, true, 0, 60}, {2, false, -1, -1}, {3, true, 88, -1}, {4, true, 156, -1},
                             {5, true, 224, -1}, {6, true, 292, -1}, {7, true, 360, 420}};
    for (const Expected& e : rows) {
        const app::ListItemControls& c = Entry(e.n);
        SCOPED_TRACE("entry " + std::to_string(e.n));
        EXPECT_EQ(c.entryPanel->Visible(), e.visible);
        if (e.visible) {
            // Positions are compared for shown entries only; a hidden one has no place that
            // matters. The sizes further down hold for hidden entries as well.
            EXPECT_EQ(c.entryPanel->Top(), e.top);
        }
        EXPECT_EQ(c.linkPanel != nullptr, e.linkTop >= 0);
        if (c.linkPanel && e.visible) {
            EXPECT_EQ(c.linkPanel->Top(), e.linkTop);
        }
        EXPECT_EQ(c.entryPanel->Left(), 48);
        // With the left edge at 48 the entry ends 10 px before the language panel: 48 + Left - 58
        // = Left - 10. The link panel starts at 79, is Left - 89 wide and so ends on the same
        // line.
        EXPECT_EQ(c.entryPanel->Width(), w.PLanguage->Left() - 58);
        EXPECT_EQ(c.entryPanel->Height(), 60);
        EXPECT_EQ(c.entryImage->Left(), 1);
        EXPECT_EQ(c.entryImage->Width(), 16);
        // The title's height depends on the font, so the expected place is worked out from the
        // control. A title 19 px high gives (19 - 16) / 2 + 3 = 4, with the half pixel dropped.
        EXPECT_EQ(c.entryImage->Top(), (c.titleLabel->Height() - 16) / 2 + 3);
        EXPECT_EQ(c.titleLabel->Left(), 32);
        EXPECT_EQ(c.titleLabel->Top(), 1);
        EXPECT_EQ(c.descriptionLabel->Left(), 32);
        EXPECT_EQ(c.descriptionLabel->Top(), 1 + c.titleLabel->Height());
        EXPECT_EQ(c.descriptionLabel->Width(), c.entryPanel->Width() - 2 - 32);
        // The description takes whatever height the title leaves, down to 1 px above the lower
        // edge of the 60 px panel.
        EXPECT_EQ(c.descriptionLabel->Top() + c.descriptionLabel->Height(), 59);
        // Each control of an entry carries the entry's number, not just the panel, since a click
        // or a mouse move can arrive at any of them.
        for (TComponent* control : {static_cast<TComponent*>(c.entryPanel), static_cast<TComponent*>(c.entryImage),
                                    static_cast<TComponent*>(c.titleLabel), static_cast<TComponent*>(c.descriptionLabel)})
            EXPECT_EQ(control->Tag, e.n);
        if (c.linkPanel) {
            EXPECT_EQ(c.linkPanel->Left(), 79);
            EXPECT_EQ(c.linkPanel->Width(), w.PLanguage->Left() - 89);
            EXPECT_EQ(c.linkPanel->Height(), 20);
            EXPECT_EQ(c.linkImage->BoundsRect().left, 1);
            EXPECT_EQ(c.linkImage->Top(), 6);
            EXPECT_EQ(c.linkImage->Width(), 9);
            EXPECT_EQ(c.linkImage->Height(), 8);
            EXPECT_EQ(c.linkLabel->Left(), 15);
            EXPECT_EQ(c.linkPanel->Tag, e.n);
            EXPECT_EQ(c.linkLabel->Tag, e.n);
        }
    }
    // y ends at 360 + 60 + 20 + 8 = 448.
    EXPECT_EQ(w.ClientHeight(), 154 + 448 + 43 + 8);
    EXPECT_EQ(w.PBottom->Top(), w.ClientHeight() - 43) << "the bottom bar stays at the bottom";
    // The list ends 44 px above the lower edge and the bottom bar begins at 43, which leaves one
    // pixel between them.
    EXPECT_EQ(w.PListItems->Top() + w.PListItems->Height(), w.ClientHeight() - 44);
}

// A single plain entry asks for a client height of 154 + 68 + 51 = 273, which is under the
// minimum, so the window stays 480 high, frame included.
TEST_F(MainWindowTest, FewOrNoEntriesKeepTheMinimumHeight) {
    struct Case {
        const char* name;
        std::string ini;
    };
    const Case cases[] = {
        {"no List_1", kLangs + Section(2)},
        {"every entry hidden", kLangs + Section(1, "False") + Section(2, "1 = 2")},
        {"one entry", kLangs + Section(1)},
        {"no configuration file at all", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared ahead of Open because the boxes of interest are those shown while the window is
        // being built. A new recorder per case starts the count at none.
        BoxRecorder boxes;
        TFMain& w = Open(c.ini);
        EXPECT_EQ(w.Height(), 480);
        EXPECT_TRUE(boxes.boxes.empty());
        // Destroyed here, before the next round's Open replaces the custom code this window points
        // to.
        window.reset();
    }
}

TEST_F(MainWindowTest, ChangingTheLanguageReplacesEveryCaptionAndOnlyDescriptionsBreakLines) {
    // In these literals \\n is a backslash and an n in the file, not a line break. The test is
    // about where that pair is turned into one: d1 also has a capital \N, which must stay, and d2
    // consists of nothing but two breaks.
    std::string ini = kLangs + Section(1, "", true) + Section(2) +
                      "[Texts_de]\r\ntxtTitle=Titel\\nDE\r\ntxtLang=Sprache\r\ntxtInfo=Info\r\n"
                      "txtInfoLong=Lang\\ntext\r\ntxtShow=Anzeigen\r\ntxtExit=Beenden\r\n"
                      "t1=Eins\\n\r\nd1=Erste\\nZeile\\Nbleibt\r\nl1=Mehr\\n\r\nt2=Zwei\r\nd2=\\n\\n\r\n"
                      "[Texts_engb]\r\ntxtTitle=Title\r\ntxtLang=Language\r\ntxtInfo=About\r\n"
                      "txtInfoLong=Long text\r\ntxtShow=Show\r\ntxtExit=Exit\r\nt1=One\r\nd1=First\r\nl1=More\r\n";
    TFMain& w = Open(ini);
    struct Captions {
        std::u16string window, title, lang, info, infoLong, show, exit, t1, d1, l1, t2, d2;
    };
    // Reads the captions anew on each call, so the same function serves before and after the
    // change of language.
    auto captions = [&] {
        return Captions{w.Caption(), w.LTitle->Caption(), w.LLanguage->Caption(), w.LInfoTitle->Caption(),
                        w.LInfoText->Caption(), w.PShowInfo->Caption(), w.PExit->Caption(),
                        Entry(1).titleLabel->Caption(), Entry(1).descriptionLabel->Caption(),
                        Entry(1).linkLabel->Caption(), Entry(2).titleLabel->Caption(),
                        Entry(2).descriptionLabel->Caption()};
    };
    Captions de = captions();
    EXPECT_EQ(de.window, u"Titel\\nDE");
    EXPECT_EQ(de.title, u"Titel\\nDE");
    EXPECT_EQ(Application().Title(), u"Titel\\nDE");
    EXPECT_EQ(de.lang, u"Sprache");
    EXPECT_EQ(de.info, u"Info");
    EXPECT_EQ(de.infoLong, u"Lang\\ntext");
    EXPECT_EQ(de.show, u"Anzeigen");
    EXPECT_EQ(de.exit, u"Beenden");
    EXPECT_EQ(de.t1, u"Eins\\n");
    // The lower-case pair became \r\n while the upper-case one is kept as text. The titles and the
    // link above and below keep even the lower-case pair.
    EXPECT_EQ(de.d1, u"Erste\r\nZeile\\Nbleibt");
    EXPECT_EQ(de.l1, u"Mehr\\n");
    EXPECT_EQ(de.d2, u"\r\n\r\n");

    // Entry 1 has a link, so this starts at 88. It is remembered here to compare with the position
    // after the language change.
    int top2 = Entry(2).entryPanel->Top();
    w.Show();
    w.CBLang->SetFocus();
    testutil::KeyDown(w.CBLang->Handle(), VK_DOWN);  // the user picks the next language
    ASSERT_EQ(w.GetCurrentLangKey(), "engb");
    Captions en = captions();
    EXPECT_EQ(en.window, u"Title");
    EXPECT_EQ(en.title, u"Title");
    EXPECT_EQ(Application().Title(), u"Title");
    EXPECT_EQ(en.lang, u"Language");
    EXPECT_EQ(en.info, u"About");
    EXPECT_EQ(en.infoLong, u"Long text");
    EXPECT_EQ(en.show, u"Show");
    EXPECT_EQ(en.exit, u"Exit");
    EXPECT_EQ(en.t1, u"One");
    EXPECT_EQ(en.d1, u"First");
    EXPECT_EQ(en.l1, u"More");
    // [Texts_engb] has neither t2 nor d2. The German "Zwei" must not be left standing, nor be used
    // as a fallback.
    EXPECT_EQ(en.t2, u"") << "a key missing in the language gives an empty caption";
    EXPECT_EQ(en.d2, u"");
    EXPECT_EQ(Entry(2).entryPanel->Top(), top2) << "a language change does not lay the list out again";
    EXPECT_TRUE(storeLog.empty()) << "the choice is stored only at the end";
}

TEST_F(MainWindowTest, TheStoredLanguageIsSelectedAndTheChoiceIsStoredOnClose) {
    // LangKey3 repeats LangKey2 in other letter case, so a comparison that ignores case finds two
    // candidates; the first one, index 1, has to win.
    const std::string ini = "[Langs]\r\nLangKey1=de\r\nLangKey2=engb\r\nLangDesc2=Englisch\r\nLangKey3=EnGb\r\n"
                            "[Texts_engb]\r\ntxtTitle=English\r\n[Texts_de]\r\ntxtTitle=Deutsch\r\n";
    struct Case {
        std::string stored;
        int index;
    };
    // "ENGB" must be found despite its case, while an empty or unknown value falls back to the
    // first language.
    const Case cases[] = {{"ENGB", 1}, {"engb", 1}, {"de", 0}, {"de ", 0}, {"", 0}, {"fr", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stored '" + c.stored + "'");
        stored = c.stored;
        storeLog.clear();
        TFMain& w = Open(ini);
        EXPECT_EQ(w.CBLang->ItemIndex(), c.index);
        EXPECT_EQ(w.Caption(), c.index == 1 ? u"English" : u"Deutsch");
        window.reset();
        // What is written is the key as the configuration spells it: a stored "ENGB" comes back as
        // "engb", and an unknown "fr" is replaced by "de". The vector comparison also requires
        // exactly one store per window.
        EXPECT_EQ(storeLog, std::vector<std::string>{c.index == 1 ? "engb" : "de"});
    }

    // Close by the exit button: the key chosen is stored, and the next start opens with it.
    stored = "de";
    storeLog.clear();
    TFMain& w = Open(ini);
    w.Show();
    w.CBLang->SetFocus();
    testutil::KeyDown(w.CBLang->Handle(), VK_DOWN);
    testutil::ClickAt(w.PExit);
    window.reset();
    // The exit click closes the window and the reset destroys it, yet the language is stored only
    // once between the two.
    ASSERT_EQ(storeLog, std::vector<std::string>{"engb"});
    stored = storeLog.back();
    EXPECT_EQ(Open(ini).Caption(), u"English");
}

TEST_F(MainWindowTest, AltF4ClosesTheWindowWhicheverControlHasTheFocus) {
    // The low word is the repeat count 1, bits 16 to 23 hold the scan code of F4, and bit 29 says
    // that Alt was down, as in the message Windows sends for the real key.
    const LPARAM altDown = 1 | (0x3E << 16) | (1 << 29);  // F4 with the Alt context bit
    TFMain& w = Open(kLangs + Section(1));
    for (TWinControl* focused : std::vector<TWinControl*>{w.CBLang, Entry(1).entryPanel, w.PExit}) {
        // Closing only hides the window; its controls and handles live on. So each round shows it
        // again and repeats the test from another control.
        w.Show();
        focused->SetFocus();
        ASSERT_EQ(GetFocus(), focused->Handle());
        SendMessageW(focused->Handle(), WM_SYSKEYDOWN, VK_F4, altDown);
        EXPECT_FALSE(IsWindowVisible(w.Handle())) << "closed from the control with the focus";
    }
    EXPECT_EQ(w.CBLang->ItemIndex(), 0) << "the language box never saw the key";
    window.reset();
    // Three closings and the final destruction together give one store.
    EXPECT_EQ(storeLog, std::vector<std::string>{"de"});
}

// The key in brackets from the left edge, then the language's name in one column for every item: at 42 px,
// or further where the widest key needs it, never touching its key.
TEST_F(MainWindowTest, LanguageItemsShowTheKeyInBracketsAndTheNameInAColumnAfterTheWidestKey) {
    const int kWidth = 260;
    auto draw = [&](TFMain& w, int index) {
        // The declaration order matters for the clean-up: the selection is undone first, then the
        // DC goes, then the bitmap, because GDI does not delete a bitmap that is still selected
        // into a DC.
        TBitmap bmp(kWidth, 18);
        MemoryDC mem;
        ScopedSelect sel(mem.Get(), bmp.Handle());
        // The handler draws through the combo box's canvas, which exists only while an item is drawn;
        // draw the item as the control would, with every state bit set.
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.itemID = static_cast<UINT>(index);
        dis.itemState = ODS_SELECTED | ODS_FOCUS | ODS_HOTLIGHT;
        dis.hDC = mem.Get();
        dis.rcItem = RECT{0, 0, kWidth, 18};
        dis.hwndItem = w.CBLang->Handle();
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(w.CBLang->Handle()));
        // Windows sends WM_DRAWITEM to the parent of an owner-drawn control, with the control's id
        // in wParam, so the message goes to the panel and not to the combo box.
        SendMessageW(w.PLanguage->Handle(), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        // GDI may hold drawing calls back in a batch; flushing makes sure they are done before
        // pixels are read.
        GdiFlush();
        EXPECT_EQ(bmp.Pixel(kWidth - 5, 9), RGB(255, 255, 255)) << "white whatever the state, no highlight colour";
        // The ink columns inside the focus rectangle: where the key ends, the widest gap, and where the
        // name starts.
        std::vector<int> cols;
        // Notes each column that has at least one pixel other than white. The outermost pixel on
        // all sides is left out, since the focus rectangle would put ink in every column.
        for (int x = 1; x < kWidth - 1; ++x) {
            for (int y = 1; y < 17; ++y) {
                if (bmp.Pixel(x, y) != RGB(255, 255, 255)) {
                    cols.push_back(x);
                    break;
                }
            }
        }
        struct Ink {
            int first = -1, keyEnd = -1, nameStart = -1;
        } ink;
        // With nothing drawn there is no front element to read. The -1 values returned instead
        // fail the checks on nameStart.
        if (cols.empty()) return ink;
        ink.first = cols.front();
        int gap = 0;
        // Takes the widest step between neighbouring ink columns as the space between key and
        // name. Columns 2, 3, 4, 42, 43 give steps 1, 1, 38, 1, so keyEnd is 4 and nameStart 42.
        // This holds as long as that space is wider than the spaces between letters.
        for (std::size_t i = 1; i < cols.size(); ++i) {
            if (cols[i] - cols[i - 1] > gap) {
                gap = cols[i] - cols[i - 1];
                ink.keyEnd = cols[i - 1];
                ink.nameStart = cols[i];
            }
        }
        return ink;
    };
    {
        TFMain& w = Open(kLangs);
        auto ink = draw(w, 1);  // "(engb)" "Englisch"
        EXPECT_LE(ink.first, 3);
        EXPECT_GE(ink.nameStart, 42);
        // A name starts close to 42, or at most 9 px after a key that reaches further. This keeps
        // the column from drifting right when the key would have left room.
        EXPECT_LE(ink.nameStart, std::max(44, ink.keyEnd + 9));
        EXPECT_GE(ink.nameStart - ink.keyEnd, 4) << "the key touches its name";
    }
    window.reset();
    {
        TFMain& w = Open("[Langs]\r\nLangKey1=de\r\nLangDesc1=Deutsch\r\nLangKey2=verylongkey\r\nLangDesc2=Lang\r\n");
        auto longKey = draw(w, 1);
        auto shortKey = draw(w, 0);
        EXPECT_GT(longKey.nameStart, 50) << "a long key moves the column";
        EXPECT_GE(longKey.nameStart - longKey.keyEnd, 4) << "the key touches its name";
        // The names begin with different letters, whose ink starts at slightly different distances
        // from the text position, hence the tolerance of 2 px.
        EXPECT_NEAR(shortKey.nameStart, longKey.nameStart, 2) << "one column for every item";
    }
}

TEST_F(MainWindowTest, TabVisitsSelectorInfoShownEntriesAndExitInOrder) {
    // Entry 2 is hidden and has a link, so neither its panel nor its link panel may appear among
    // the stops.
    TFMain& w = Open(kLangs + Section(1, "", true) + Section(2, "False", true) + Section(3));
    w.Show();
    w.CBLang->SetFocus();
    std::vector<HWND> expected{w.PShowInfo->Handle(), Entry(1).entryPanel->Handle(), Entry(1).linkPanel->Handle(),
                               Entry(3).entryPanel->Handle(), w.PExit->Handle(), w.CBLang->Handle()};
    std::vector<HWND> visited;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The focus is read again for each key, because the previous Tab has moved it. Six steps
        // make a full round that ends on the selector again.
        testutil::KeyDown(GetFocus(), VK_TAB);
        visited.push_back(GetFocus());
    }
    EXPECT_EQ(visited, expected);
    testutil::ShiftHeld shift;
    // The focus is back on the selector, the first stop, so going backwards has to wrap round to
    // the last one, the exit button.
    testutil::KeyDown(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), w.PExit->Handle());
}

TEST_F(MainWindowTest, ClicksSpaceAndEnterRunTheRoutineOfTheEntryLinkOrButton) {
    BoxRecorder boxes;
    // Entry 3 has a link title but neither OnClick nor InfoLinkClick. Its clicks must leave no
    // trace in the list of messages.
    TFMain& w = Open(kLangs + Section(1) + Section(2, "", true) + "[List_3]\r\nTitle=t3\r\nInfoLinkTitle=l3\r\n");
    w.Show();
    const app::ListItemControls& e2 = Entry(2);
    testutil::ClickAt(e2.titleLabel);
    testutil::ClickAt(e2.descriptionLabel);
    testutil::ClickAt(e2.entryImage);
    testutil::ClickAt(e2.entryPanel, e2.entryPanel->Width() - 3, 3);
    testutil::ClickAt(e2.linkLabel);
    testutil::ClickAt(e2.linkImage);
    testutil::ClickAt(w.PShowInfo);
    testutil::ClickAt(w.ImgShowInfo, 3, 10);  // the document symbol outside the button's panel
    testutil::ClickAt(Entry(3).entryPanel);   // empty OnClick: runs, shows nothing
    testutil::ClickAt(Entry(3).linkPanel);    // a link without InfoLinkClick: nothing to run
    testutil::DoubleClickAt(Entry(1).titleLabel);  // a double click starts an entry once, not twice
    // Four clicks on parts of entry 2, two on its link, two that reach the info routine and one
    // from the double click make nine messages; entry 3 adds none.
    EXPECT_EQ(Messages(boxes), (std::vector<std::u16string>{u"click 2", u"click 2", u"click 2", u"click 2", u"link 2",
                                                          u"link 2", u"info", u"info", u"click 1"}));
    for (const BoxRequest& r : boxes.boxes) EXPECT_EQ(r.kind, BoxKind::MessageDialog);

    // The recorder keeps adding to its list, so it is emptied before the keyboard part.
    boxes.boxes.clear();
    // For each panel, space and Enter run the routine once and x does nothing, which gives two
    // messages per panel and six in all.
    for (TTntPanel* p : {Entry(1).entryPanel, e2.linkPanel, w.PShowInfo}) {
        p->SetFocus();
        testutil::Char(p->Handle(), u' ');
        testutil::Char(p->Handle(), u'\r');
        testutil::Char(p->Handle(), u'x');  // other keys do nothing
    }
    EXPECT_EQ(Messages(boxes), (std::vector<std::u16string>{u"click 1", u"click 1", u"link 2", u"link 2", u"info",
                                                          u"info"}));
    w.PExit->SetFocus();
    testutil::Char(w.PExit->Handle(), u'\r');
    EXPECT_FALSE(IsWindowVisible(w.Handle())) << "Enter on the exit button closes the window";
}

TEST_F(MainWindowTest, HoverColoursFollowThePointerThroughTheEntrysChildren) {
    TFMain& w = Open(kLangs + Section(1, "", true) + Section(2));
    w.Show();
    const app::ListItemControls& e1 = Entry(1);
    // Title, description and link of entry 1, then the title of entry 2 as a check: it must stay
    // gray throughout, wherever the pointer is within entry 1.
    auto colours = [&] {
        return std::vector<TColor>{e1.titleLabel->Font().Color, e1.descriptionLabel->Font().Color,
                                   e1.linkLabel->Font().Color, Entry(2).titleLabel->Font().Color};
    };
    EXPECT_EQ(colours(), (std::vector<TColor>{clGray, clGray, clGray, clGray}));
    // Puts the pointer outside the entries first, so that the next move enters entry 1 from
    // elsewhere and lands on a child without touching the panel.
    testutil::MouseMove(w.PListItems, 5, 5);
    testutil::MouseMove(e1.titleLabel);  // straight onto a child of the entry
    EXPECT_EQ(colours(), (std::vector<TColor>{clBlack, clBlack, clGray, clGray}));
    testutil::MouseMove(e1.descriptionLabel);
    testutil::MouseMove(e1.entryPanel, e1.entryPanel->Width() - 3, 30);
    testutil::MouseMove(e1.entryImage);
    EXPECT_EQ(colours(), (std::vector<TColor>{clBlack, clBlack, clGray, clGray})) << "stays black within the entry";
    // The link is a hover area of its own: moving onto it turns the entry gray again and the link
    // alone black.
    testutil::MouseMove(e1.linkLabel);
    EXPECT_EQ(colours(), (std::vector<TColor>{clGray, clGray, clBlack, clGray}));
    testutil::MouseMove(w.PListItems, 5, 5);
    EXPECT_EQ(colours(), (std::vector<TColor>{clGray, clGray, clGray, clGray}));
}

TEST_F(MainWindowTest, F5LaysTheEntriesOutAgainAfterAConditionChanged) {
    // Seven entries, so that the height is above the minimum both with and without entry 2. With
    // six shown the client height is 154 + 6 * 68 + 51 = 613; with fewer, the minimum could hide
    // the growth.
    TFMain& w = Open(kLangs + Section(1) + Section(2, "FileExists('flag.txt')") + Section(3) + Section(4) + Section(5) +
                     Section(6) + Section(7));
    w.Show();
    EXPECT_FALSE(Entry(2).entryPanel->Visible());
    EXPECT_EQ(Entry(3).entryPanel->Top(), 68);
    int height = w.ClientHeight();
    RECT before;
    GetWindowRect(w.Handle(), &before);

    WriteFile(u"flag.txt", "x");
    w.CBLang->SetFocus();  // the window previews the key that the focused control receives
    testutil::KeyDown(w.CBLang->Handle(), VK_F5);
    EXPECT_TRUE(Entry(2).entryPanel->Visible());
    EXPECT_EQ(Entry(2).entryPanel->Top(), 68);
    EXPECT_EQ(Entry(3).entryPanel->Top(), 136);
    // Entry 2 adds one plain row of 68 px, here from 613 to 681. The comparison of the corner
    // below shows that the window grows downwards and does not move.
    EXPECT_EQ(w.ClientHeight(), height + 68);
    RECT after;
    GetWindowRect(w.Handle(), &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(w.CBLang->ItemIndex(), 0) << "F5 changes nothing else";
}

// Conditions that ask the machine: an entry only on 64-bit Windows, one only on 32-bit Windows, one
// only when a registry key exists, one by an environment variable; the click picks the installer by
// the Windows it runs on. The answers are the system's own, for either build.
TEST_F(MainWindowTest, ConditionsAskTheMachine) {
    BoxRecorder boxes;
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    // GetNativeSystemInfo describes the machine itself, even to a 32-bit process running on 64-bit
    // Windows, so the expectation does not depend on how the test was built.
    const bool win64 = info.wProcessorArchitecture != PROCESSOR_ARCHITECTURE_INTEL;
    const std::u16string key = u"Software\\MainWindowTests\\Cad-" + platform::DecimalText(GetCurrentProcessId());
    // Set before the window is opened, because the conditions are evaluated while it is being
    // built. Entry 5 asks for a variable that is not set and so compares an empty text with an
    // empty text.
    SetEnvironmentVariableW(L"SETUP_TEST_SITE", L"Berlin");
    const std::string keyA(key.begin(), key.end());
    // Entries 1 and 2 have opposite conditions, so one of them is shown on any machine.
    TFMain& w = Open(kLangs + Section(1, "IsWin64") + Section(2, "not IsWin64") +
                     Section(3, "RegKeyExists(HKCU, '" + keyA + "')") +
                     Section(4, "GetEnv('SETUP_TEST_SITE') = 'Berlin'") + Section(5, "GetEnv('SETUP_TEST_NONE') <> ''") +
                     "[List_6]\r\nTitle=t6\r\nOnClick=if IsWin64 then ShowMessage('x64') else ShowMessage('x86')\r\n");
    // The streamed part is evaluated only when the assertion fails, and then there is at least one
    // box, so boxes[0] exists.
    ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes.size() << " boxes, the first: " << boxes.boxes[0].textA;
    EXPECT_EQ(Entry(1).entryPanel->Visible(), win64);
    EXPECT_EQ(Entry(2).entryPanel->Visible(), !win64);
    EXPECT_FALSE(Entry(3).entryPanel->Visible()) << "no such key yet";
    EXPECT_TRUE(Entry(4).entryPanel->Visible());
    EXPECT_FALSE(Entry(5).entryPanel->Visible());

    platform::UniqueKey created;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, platform::WideArg(key), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, created.Put(),
                              nullptr),
              ERROR_SUCCESS);
    w.CBLang->SetFocus();
    testutil::KeyDown(w.CBLang->Handle(), VK_F5);
    EXPECT_TRUE(Entry(3).entryPanel->Visible()) << "the key exists now";
    RegDeleteTreeW(HKEY_CURRENT_USER, platform::WideArg(key));
    SetEnvironmentVariableW(L"SETUP_TEST_SITE", nullptr);

    // The routine is called by its script name instead of through a click, since this test does
    // not show the window.
    w.RunScriptProc(setup::ListItemOnClickName(6));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, win64 ? u"x64" : u"x86");
}

TEST_F(MainWindowTest, AScriptThatFailsToCompileIsShownAndLeavesEveryEntryShownAndInactive) {
    BoxRecorder boxes;
    // The closing bracket of ShowMessage is missing in entry 2, while entry 1 has a correct
    // condition of False. One bad snippet spoils the whole script, so entry 1 cannot be hidden
    // either.
    TFMain& w = Open(kLangs + Section(1, "False") + "[List_2]\r\nTitle=t2\r\nOnClick=ShowMessage('x'\r\n");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const BoxRequest& box = boxes.boxes[0];
    EXPECT_EQ(box.kind, BoxKind::MessageBoxA);
    EXPECT_EQ(box.captionA, "Script Compile Error");
    EXPECT_EQ(box.style, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(box.owner, Application().Handle());
    // The assembled script starts with the WAIT constants, and with empty custom code the routine
    // of the first entry follows directly. Only this beginning is compared exactly.
    const std::string head = "const\r\nWAIT_NONE=0;\r\nWAIT_FOR_EXIT=1;\r\nWAIT_FOR_INPUT_IDLE=2;\r\n"
                             "function ListItem1Visible: Boolean;\r\nbegin\r\n  Result := False;\r\nend;\r\n";
    EXPECT_EQ(box.textA.substr(0, head.size()), head);
    EXPECT_NE(box.textA.find("end;\r\n\r\n[Error] "), std::string::npos) << "script, empty line, then messages";
    // The bracket left open shows in the next routine's header; the message names the snippet.
    EXPECT_NE(box.textA.find(", column 24: [List_2] OnClick, at the end of the value)\r\n"), std::string::npos)
        << box.textA;

    EXPECT_TRUE(Entry(1).entryPanel->Visible()) << "visibility defaults to shown";
    EXPECT_TRUE(Entry(2).entryPanel->Visible());
    w.Show();
    testutil::ClickAt(Entry(1).entryPanel);
    testutil::ClickAt(Entry(2).titleLabel);
    testutil::ClickAt(w.PShowInfo);
    // The one box is still that of the compile error: neither the two entries nor the info button,
    // whose own snippet is correct, can run anything.
    EXPECT_EQ(boxes.boxes.size(), 1u) << "clicks do nothing";
}

TEST_F(MainWindowTest, ARunTimeErrorInAVisibilityRoutineEndsThePassAndTheWindowLives) {
    const std::string code =
        "var Armed: Boolean;\r\n"
        "function Boom: Boolean; var z: Integer; begin z := 0; Result := (1 div z) = 0; end;\r\n"
        "function Armed2: Boolean; begin Result := not FileExists('calm.txt'); end;\r\n";
    BoxRecorder boxes;
    TFMain& w = Open(kLangs + Section(1) + Section(2, "(not Armed2) or Boom") + Section(3, "False") + Section(4), code);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::ErrorBox);
    // The first letter is left out so that the check does not depend on whether the message writes
    // it as a capital.
    EXPECT_NE(boxes.boxes[0].text.find(u"ivision"), std::u16string::npos) << Narrow(boxes.boxes[0].text);
    EXPECT_TRUE(Entry(1).entryPanel->Visible()) << "entries before the error are placed";
    // Entry 4 has no condition and would be shown in a full pass. It stays hidden because the
    // error in entry 2 ended the pass before its turn.
    for (int n : {2, 3, 4}) EXPECT_FALSE(Entry(n).entryPanel->Visible()) << "entry " << n << " after the error";
    EXPECT_EQ(w.ClientHeight(), 566) << "the height is not set: the stored one stays";
    ASSERT_TRUE(IsWindow(w.Handle()));

    WriteFile(u"calm.txt", "");
    w.Show();
    w.CBLang->SetFocus();
    testutil::KeyDown(w.CBLang->Handle(), VK_F5);
    EXPECT_EQ(boxes.boxes.size(), 1u) << "the next pass calls the script again and succeeds";
    EXPECT_TRUE(Entry(2).entryPanel->Visible());
    EXPECT_FALSE(Entry(3).entryPanel->Visible());
    // This time the pass gets to the end: entries 1 and 2 take 68 px each, entry 3 is hidden and
    // takes none, so entry 4 stands at 136.
    EXPECT_EQ(Entry(4).entryPanel->Top(), 136);
}

// Clean-up in a finally around a routine that fails: the finally runs, the error is shown, and the
// menu goes on; also when the error is raised again from an except two calls up.
TEST_F(MainWindowTest, AnErrorLeavingARoutineThroughTheCallersFinallyIsShownAndTheMenuStays) {
    const std::string code =
        "procedure Inner; begin RaiseException(erCustomError, 'inner failed'); end;\r\n"
        "procedure Cleaned; begin try Inner; finally ShowMessage('cleanup'); end; end;\r\n"
        "procedure Again; begin try Cleaned; except ShowMessage('seen'); RaiseLastException; end; end;\r\n";
    BoxRecorder boxes;
    TFMain& w = Open(kLangs + "[List_1]\r\nTitle=t1\r\nOnClick=Cleaned\r\n" +
                     "[List_2]\r\nTitle=t2\r\nOnClick=Again\r\n" + Section(3), code);
    w.Show();
    // Entry 1 gives "cleanup" and an error box, entry 2 "cleanup", "seen" and an error box, entry
    // 3 its message, and entry 1 once more its pair: 2 + 3 + 1 + 2 = 8 boxes. The last two clicks
    // show that earlier errors leave the script usable.
    for (int n : {1, 2, 3, 1}) testutil::ClickAt(Entry(n).titleLabel);
    std::vector<BoxKind> kinds;
    for (const BoxRequest& r : boxes.boxes) kinds.push_back(r.kind);
    ASSERT_EQ(kinds, (std::vector<BoxKind>{BoxKind::MessageDialog, BoxKind::ErrorBox, BoxKind::MessageDialog,
                                           BoxKind::MessageDialog, BoxKind::ErrorBox, BoxKind::MessageDialog,
                                           BoxKind::MessageDialog, BoxKind::ErrorBox}));
    std::vector<std::u16string> texts = Messages(boxes);
    EXPECT_EQ(texts[0], u"cleanup");
    EXPECT_NE(texts[1].find(u"inner failed"), std::u16string::npos) << Narrow(texts[1]);
    EXPECT_EQ(texts[2], u"cleanup");
    EXPECT_EQ(texts[3], u"seen");
    EXPECT_NE(texts[4].find(u"inner failed"), std::u16string::npos) << Narrow(texts[4]);
    EXPECT_EQ(texts[5], u"click 3");
    EXPECT_EQ(texts[6], u"cleanup");
    EXPECT_TRUE(IsWindowVisible(w.Handle()));
}

TEST_F(MainWindowTest, AConfigurationWithoutLanguagesWorksWithTheEmptyKeyAndStoresNothing) {
    BoxRecorder boxes;
    // With no [Langs] section the language key is empty, and the texts come from the section whose
    // name ends right after the underscore. Captions and the script's GetText have to use the same
    // section.
    TFMain& w = Open("[Texts_]\r\ntxtTitle=No language\r\nt1=Entry\r\n" + Section(1) +
                     "[Info]\r\nOnClick=ShowMessage('[' + GetText('t1') + ']')\r\n");
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(w.CBLang->ItemCount(), 0);
    EXPECT_EQ(w.CBLang->ItemIndex(), -1);
    EXPECT_EQ(w.GetCurrentLangKey(), "");
    EXPECT_EQ(w.Caption(), u"No language");
    EXPECT_EQ(Entry(1).titleLabel->Caption(), u"Entry");
    w.Show();
    testutil::ClickAt(w.PShowInfo);
    EXPECT_EQ(Messages(boxes), std::vector<std::u16string>{u"[Entry]"});
    window.reset();
    // With no language to choose from, the destruction of the window must not overwrite the stored
    // value with an empty key.
    EXPECT_TRUE(storeLog.empty());
}

TEST_F(MainWindowTest, AFailingStartStepIsShownAndTheLaterStepsStillRun) {
    BoxRecorder boxes;
    // The source that throws takes the place of the custom code text, so the script step fails
    // while the steps before and after it can succeed.
    TFMain& w = Open(kLangs + Section(1, "False") + "[Texts_de]\r\ntxtTitle=Titel\r\n", "",
                     std::make_unique<UnreadableCustomCode>());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::ErrorBox);
    EXPECT_EQ(boxes.boxes[0].text, u"CustomCode is locked");
    EXPECT_EQ(boxes.boxes[0].caption, u"Titel") << "the texts were applied before the script step";
    EXPECT_FALSE(w.MediumScript.ScriptCompiled());
    // The condition of entry 1 is False, but without a compiled script it cannot be asked, and an
    // entry is then shown.
    EXPECT_TRUE(Entry(1).entryPanel->Visible()) << "the layout step ran without a script";
    EXPECT_EQ(w.Height(), 480);
}

TEST_F(MainWindowTest, WhenTheSystemRefusesAWindowTheEntriesBuiltSoFarWorkAndTheRestAreAbsent) {
    const std::string texts = "[Texts_de]\r\nt1=Eins\r\nd2=Zwei\\nzeilig\r\nl1=Mehr\r\n";
    // Count the windows of a window without entries, then let the entries have four more: entry 1 with
    // its link and entry 2 get theirs, entry 3 its panel but not its link's.
    const int before = WindowsCreated();
    Open(kLangs);
    // The number of windows an empty main window needs is measured rather than written down, so
    // the test keeps working when controls are added to the form.
    const int base = WindowsCreated() - before;
    window.reset();
    Pump();

    BoxRecorder boxes;
    // The four extra windows are the panel and link panel of entry 1, the panel of entry 2 and the
    // panel of entry 3. The fifth, the link panel of entry 3, is the one refused; images and
    // labels need no window of their own.
    RefuseWindowsAfter(base + 4);
    TFMain& w = Open(kLangs + Section(1, "", true) + Section(2) + Section(3, "", true) + Section(4) + texts);
    // Lifts the limit before the window is shown and used, so that only the building of the
    // entries is affected.
    RefuseWindowsAfter(-1);
    w.Show();

    ASSERT_EQ(boxes.boxes.size(), 1u) << "one error box, then the later start steps ran";
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::ErrorBox);
    EXPECT_EQ(boxes.boxes[0].text, u"A window could not be created.");
    ASSERT_EQ(w.ListItems().size(), 2u);
    ASSERT_EQ(w.ListControls().size(), 2u);
    // The panel of entry 3 had been created when its link failed. It must be removed again, or a
    // half-built entry would stay in the list without a record in ListControls.
    for (TControl* child : w.PListItems->Controls()) EXPECT_LT(child->Tag, 3) << "no control of entry 3 or later stays";

    EXPECT_EQ(Entry(1).titleLabel->Caption(), u"Eins");
    EXPECT_EQ(Entry(1).linkLabel->Caption(), u"Mehr");
    EXPECT_EQ(Entry(2).descriptionLabel->Caption(), u"Zwei\r\nzeilig");
    EXPECT_EQ(Entry(1).entryPanel->Top(), 0);
    EXPECT_EQ(Entry(1).linkPanel->Top(), 60);
    EXPECT_EQ(Entry(2).entryPanel->Top(), 88);
    EXPECT_TRUE(Entry(2).entryPanel->Visible());

    EXPECT_TRUE(w.MediumScript.ScriptCompiled());
    boxes.boxes.clear();
    testutil::ClickAt(Entry(2).titleLabel);
    testutil::ClickAt(Entry(1).linkLabel);
    EXPECT_EQ(Messages(boxes), (std::vector<std::u16string>{u"click 2", u"link 1"}));
}

TEST_F(MainWindowTest, TheEndOfTheSessionStoresTheLanguageOnce) {
    TFMain& w = Open(kLangs);
    // The two messages Windows sends at the end of a session, in its order. A process can be ended
    // at any time once WM_ENDSESSION has been handled, so the language has to be stored by then
    // and cannot wait for the destructor.
    SendMessageW(w.Handle(), WM_QUERYENDSESSION, 0, 0);
    SendMessageW(w.Handle(), WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(storeLog, std::vector<std::string>{"de"});
    window.reset();
    EXPECT_EQ(storeLog.size(), 1u);
}

// A configuration that another program holds open without sharing at start: the user is told, with
// the system's reason, and F5 reads it again (still locked: told again) and builds the window from it.
TEST_F(MainWindowTest, ConfigurationLockedAtStartIsSaidSoAndReadAgainOnF5) {
    // The condition of entry 2 asks for the configuration file itself, so once the file has been
    // read the entry must be shown, at 68 below entry 1.
    WriteFile(u"Setup.ini", "[Langs]\r\nLangKey1=de\r\n[Texts_de]\r\ntxtTitle=Locked Menu\r\nt1=Eins\r\n" +
                                Section(1) + Section(2, "FileExists('Setup.ini')"));
    const std::u16string path = dir_ + u"\\Setup.ini";
    // A share mode of 0 refuses every other attempt to open the file with ERROR_SHARING_VIOLATION
    // until this handle is closed.
    HANDLE lock = CreateFileW(platform::WideArg(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    BoxRecorder boxes;
    TFMain& w = Open("");
    w.Show();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // Asked of the system instead of written down, because the wording depends on the language of
    // Windows.
    const std::u16string reason = platform::SystemErrorText(ERROR_SHARING_VIOLATION);
    auto expectTold = [&](const BoxRequest& box) {
        EXPECT_EQ(box.kind, BoxKind::ErrorBox);
        EXPECT_NE(box.text.find(u"could not be read"), std::u16string::npos) << Narrow(box.text);
        EXPECT_NE(box.text.find(path), std::u16string::npos) << Narrow(box.text);
        // Only the reason without its trailing line break is looked for. "In use.\r\n" has its
        // last other character at 6, so the first 7 characters, "In use.", are compared.
        EXPECT_NE(box.text.find(reason.substr(0, reason.find_last_not_of(u"\r\n") + 1)), std::u16string::npos)
            << "the system's reason; " << Narrow(box.text);
    };
    expectTold(boxes.boxes[0]);
    EXPECT_TRUE(w.ListItems().empty());
    EXPECT_EQ(w.Caption(), u"");

    // The key goes to the main window itself, which has no entries yet, and must work there as it
    // does from a focused control.
    testutil::KeyDown(w.Handle(), VK_F5);
    ASSERT_EQ(boxes.boxes.size(), 2u) << "F5 while it is still locked says so again";
    expectTold(boxes.boxes[1]);
    EXPECT_TRUE(w.ListItems().empty());

    CloseHandle(lock);
    testutil::KeyDown(w.Handle(), VK_F5);
    EXPECT_EQ(boxes.boxes.size(), 2u) << "read: nothing more to say";
    EXPECT_EQ(w.Caption(), u"Locked Menu");
    ASSERT_EQ(w.ListItems().size(), 2u);
    EXPECT_EQ(Entry(1).titleLabel->Caption(), u"Eins");
    EXPECT_TRUE(Entry(2).entryPanel->Visible());
    EXPECT_EQ(Entry(2).entryPanel->Top(), 68);
    EXPECT_EQ(w.CBLang->ItemCount(), 1);
    // The script was built from the file now read: a click runs its entry.
    testutil::ClickAt(Entry(2).titleLabel);
    // The first two boxes are the read errors, so only the last one is looked at.
    EXPECT_EQ(Messages(boxes).back(), u"click 2");
}

TEST_F(MainWindowTest, HostRoutinesAreBoundToTheWindowWithTheirOwners) {
    BoxRecorder boxes;
    WriteFile(u"present.txt", "");
    // One click runs three statements. Both failed starts show a box and let the routine go on, so
    // the message at the end proves that neither stopped the script.
    TFMain& w = Open("[Langs]\r\nLangKey1=de\r\n[Texts_de]\r\ntxtTitle=Titel\r\nk=Wert\r\n"
                     "[Info]\r\nOnClick=RunExe('no_such_program_here.exe', WAIT_NONE); "
                     "ShellExec('no_such_document_here.txt', '-p', WAIT_NONE); "
                     "if FileExists('present.txt') and not FileExists('absent.txt') then "
                     "ShowMessage(ExpandEnvVars('%LANG%') + '|' + GetText('k'))\r\n");
    w.Show();
    testutil::ClickAt(w.PShowInfo);
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::MessageBoxW);
    EXPECT_EQ(boxes.boxes[0].owner, w.Handle()) << "a failed program start belongs to the main window";
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins with this line. What follows it is left open.
    EXPECT_EQ(boxes.boxes[0].text.rfind(u"no_such_program_here.exe\r\n", 0), 0u);
    EXPECT_EQ(boxes.boxes[1].kind, BoxKind::MessageBoxW);
    EXPECT_EQ(boxes.boxes[1].owner, Application().Handle()) << "a failed shell start belongs to the application";
    EXPECT_EQ(boxes.boxes[1].text.rfind(u"\"no_such_document_here.txt\" -p\r\n", 0), 0u);
    EXPECT_EQ(boxes.boxes[2].kind, BoxKind::MessageDialog);
    // %LANG% is replaced by the key of the current language, and GetText looks k up in that
    // language's section.
    EXPECT_EQ(boxes.boxes[2].text, u"de|Wert");
    EXPECT_EQ(boxes.boxes[2].caption, u"Titel") << "the message dialog carries the application's title";
}

// A work area lower than the list: 11 entries with links ask for a client height of 1173.
std::string ElevenEntriesWithLinks() {
    std::string ini = kLangs;
    // Each entry takes 60 + 20 + 8 = 88 px, eleven take 968, and with 154 above and 51 below the
    // client height comes to 1173.
    for (int n = 1; n <= 11; ++n) ini += Section(n, "", true);
    return ini;
}

// The window rectangle of a control's window in screen coordinates.
RECT ScreenRect(TWinControl* c) {
    RECT r;
    GetWindowRect(c->Handle(), &r);
    return r;
}

// Touching edges count as inside. The right and bottom of a RECT lie one past the last pixel, so a
// window that ends at 600 fits an area that ends at 600.
bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The visible client area of a control's window, in screen coordinates.
RECT ClientScreenRect(TWinControl* c) {
    RECT r;
    GetClientRect(c->Handle(), &r);
    // A RECT is laid out as two points, so both corners are converted in one call; a null target
    // window means the screen.
    MapWindowPoints(c->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(MainWindowTest, AListLongerThanTheWorkAreaScrollsAndTheBottomBarStaysInTheWindow) {
    // 600 px is well below the height the eleven entries ask for, so the window has to be cut down
    // and the list has to scroll.
    const RECT area{0, 0, 1280, 600};
    TFMain& w = [&]() -> TFMain& {
        BoxRecorder boxes;
        WriteFile(u"Setup.ini", ElevenEntriesWithLinks());
        auto code = std::make_unique<TextCustomCode>("");
        app::MainWindowOptions options;
        options.programPath = dir_ + u"\\Setup.exe";
        options.loadStoredLanguage = [] { return std::string(); };
        options.storeLanguage = [](const std::string&) {};
        options.builtInCustomCode = code.get();
        options.workArea = area;
        window = std::make_unique<TFMain>(options);
        return *window;
    }();
    w.Show();
    Pump();

    RECT frame;
    GetWindowRect(w.Handle(), &frame);
    EXPECT_EQ(frame.bottom - frame.top, 600) << "as high as the work area, no higher";
    EXPECT_TRUE(Inside(frame, area)) << "moved inside the work area";
    EXPECT_EQ(w.Height(), 600);
    RECT client;
    GetClientRect(w.Handle(), &client);
    // The frame was limited from outside, so the layout must work with the client height that is
    // really left, not the one it asked for. Otherwise the bottom bar would lie below the visible
    // edge.
    EXPECT_EQ(w.ClientHeight(), client.bottom) << "the layout uses the size the window has";
    EXPECT_EQ(w.PBottom->Top() + w.PBottom->Height(), client.bottom);
    EXPECT_EQ(w.PListItems->Top() + w.PListItems->Height(), client.bottom - 44);
    EXPECT_TRUE(Inside(ScreenRect(w.PExit), ClientScreenRect(&w))) << "the exit button can be seen and clicked";

    // The entries keep their places in the list, which scrolls.
    ASSERT_TRUE(w.PListItems->VertScrollBarShown());
    // 968 + 7 = 975. A window with room for everything would have a list of the same height: 1173
    // - 154 - 44 = 975.
    EXPECT_EQ(w.PListItems->ScrollRange(), 11 * 88 + 7) << "as high as the entry area of a window with room";
    EXPECT_EQ(Entry(11).entryPanel->Top(), 880);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // The scroll bar takes its width from the list, so the language panel moves left by the same
    // amount; entry and link widths follow from the panel's position.
    EXPECT_EQ(w.PLanguage->Left(), 633 + w.ClientWidth() - 817 - bar) << "the language box makes room for the bar";
    EXPECT_EQ(Entry(1).entryPanel->Width(), w.PLanguage->Left() - 58) << "and the entries keep their distance";
    EXPECT_EQ(Entry(1).linkPanel->Width(), w.PLanguage->Left() - 89);
    EXPECT_EQ(Entry(1).descriptionLabel->Width(), Entry(1).entryPanel->Width() - 34);

    // The exit button works: a click on it closes the window.
    testutil::ClickAt(w.PExit);
    EXPECT_FALSE(IsWindowVisible(w.Handle()));
}

TEST_F(MainWindowTest, KeysTheWheelAndTheFocusScrollTheEntryArea) {
    WriteFile(u"Setup.ini", ElevenEntriesWithLinks());
    app::MainWindowOptions options;
    options.programPath = dir_ + u"\\Setup.exe";
    options.loadStoredLanguage = [] { return std::string(); };
    options.storeLanguage = [](const std::string&) {};
    TextCustomCode code("");
    options.builtInCustomCode = &code;
    options.workArea = RECT{0, 0, 1280, 600};
    window = std::make_unique<TFMain>(options);
    TFMain& w = *window;
    w.Show();
    Pump();
    TTntPanel* list = w.PListItems;
    ASSERT_TRUE(list->VertScrollBarShown());
    // Scrolling moves the entries but not the list's own window, so this rectangle can be taken
    // once and used throughout.
    const RECT view = ClientScreenRect(list);
    auto inView = [&](TWinControl* c) { return Inside(ScreenRect(c), view); };

    // Tab from the first entry down to the last: each one is scrolled into view as it gets the focus.
    Entry(1).entryPanel->SetFocus();
    EXPECT_EQ(list->VertScrollPos(), 0);
    // Each round starts on the panel of entry n, goes on to its link and ends on the next stop,
    // which after entry 11 is the exit button.
    for (int n = 1; n <= 11; ++n) {
        SCOPED_TRACE("entry " + std::to_string(n));
        ASSERT_EQ(GetFocus(), Entry(n).entryPanel->Handle());
        EXPECT_TRUE(inView(Entry(n).entryPanel));
        testutil::KeyDown(GetFocus(), VK_TAB);
        ASSERT_EQ(GetFocus(), Entry(n).linkPanel->Handle());
        EXPECT_TRUE(inView(Entry(n).linkPanel));
        testutil::KeyDown(GetFocus(), VK_TAB);
    }
    EXPECT_EQ(GetFocus(), w.PExit->Handle()) << "the bottom bar is never scrolled away";
    // The last link ends at 880 + 60 + 20 = 960 and is shown with 8 px below it. That position is
    // 7 px short of the furthest one, because the scroll range is 975 and not 968.
    EXPECT_EQ(list->VertScrollPos(), 880 + 60 + 20 + 8 - list->Height()) << "the last link in view, 8 px above the edge";

    // The arrow keys move the focus as Tab does, here upwards, and scroll as well.
    Entry(11).linkPanel->SetFocus();
    // Eleven panels and eleven links are 22 stops, so it takes 21 steps from the last to the
    // first.
    for (int i = 0; i < 21; ++i) testutil::KeyDown(GetFocus(), VK_UP);
    EXPECT_EQ(GetFocus(), Entry(1).entryPanel->Handle());
    EXPECT_TRUE(inView(Entry(1).entryPanel));
    testutil::KeyDown(GetFocus(), VK_LEFT);
    EXPECT_EQ(GetFocus(), w.PShowInfo->Handle());
    testutil::KeyDown(GetFocus(), VK_RIGHT);
    EXPECT_EQ(GetFocus(), Entry(1).entryPanel->Handle());

    // Page Down and Page Up scroll by a page, also from the language box, which keeps its language.
    list->SetVertScrollPos(0);
    w.CBLang->SetFocus();
    testutil::KeyDown(w.CBLang->Handle(), VK_NEXT);
    const int page = list->VertScrollPos();
    // The size of a page is not fixed here, only its limits: more than half the list, but less
    // than all of it, so that something from the old page stays in view.
    EXPECT_GT(page, list->Height() / 2);
    EXPECT_LT(page, list->Height());
    EXPECT_EQ(w.CBLang->ItemIndex(), 0);
    testutil::KeyDown(w.CBLang->Handle(), VK_NEXT);
    const int end = list->ScrollRange() - list->Height();
    // A list 360 px high has its end at 975 - 360 = 615. With a page of 340 the second key would
    // reach 680 and stops at 615; Page Up then goes back to 615 - 340 = 275.
    EXPECT_EQ(list->VertScrollPos(), std::min(2 * page, end)) << "no further than the end";
    testutil::KeyDown(w.CBLang->Handle(), VK_PRIOR);
    EXPECT_EQ(list->VertScrollPos(), std::min(2 * page, end) - page);

    // The wheel over the window scrolls the entry area: three lines a notch, down for a negative turn.
    list->SetVertScrollPos(0);
    RECT bottom = ClientScreenRect(w.PBottom);
    POINT over{bottom.left + 5, bottom.top + 5};  // over the bottom bar, while the language box has the focus
    // The turn is a signed value in the high word: -120 becomes 0xFF88. The position in lParam is
    // in screen coordinates, and the message goes to the window with the focus, not the one under
    // the pointer.
    SendMessageW(w.CBLang->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                 MAKELPARAM(over.x, over.y));
    const int notch = list->VertScrollPos();
    EXPECT_GT(notch, 0);
    EXPECT_EQ(w.CBLang->ItemIndex(), 0) << "the wheel scrolls rather than changing the language";
    SendMessageW(Entry(1).entryPanel->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA / 2)),
                 MAKELPARAM(over.x, over.y));
    EXPECT_EQ(list->VertScrollPos(), notch) << "half a notch waits for the other half";
    SendMessageW(Entry(1).entryPanel->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA / 2)),
                 MAKELPARAM(over.x, over.y));
    // The two halves add up to one full notch, so the part left over from one message must be kept
    // until the next.
    EXPECT_EQ(list->VertScrollPos(), 2 * notch);
    // Ten notches up are far more than the two scrolled down, so the position has to stop at 0
    // instead of going negative.
    SendMessageW(w.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(10 * WHEEL_DELTA)),
                 MAKELPARAM(over.x, over.y));
    EXPECT_EQ(list->VertScrollPos(), 0) << "no further than the top";

    // A click lands on what is shown under the pointer, whatever the scroll position.
    BoxRecorder boxes;
    Entry(9).entryPanel->SetFocus();
    ASSERT_TRUE(inView(Entry(9).entryPanel));
    RECT r = ScreenRect(Entry(9).entryPanel);
    POINT p{r.left + 100, r.top + 30};
    ScreenToClient(list->Handle(), &p);
    // Asks Windows which child lies at the point, which shows that the entry's real window has
    // moved with the scrolling and not only its picture.
    EXPECT_EQ(ChildWindowFromPoint(list->Handle(), p), Entry(9).entryPanel->Handle());
    testutil::ClickAt(Entry(9).descriptionLabel);
    EXPECT_EQ(Messages(boxes), std::vector<std::u16string>{u"click 9"});
}

TEST_F(MainWindowTest, AWindowWithRoomDoesNotScrollAndKeysKeepTheirOldMeaning) {
    std::string ini = kLangs;
    for (int n = 1; n <= 7; ++n) ini += Section(n, "", true);
    TFMain& w = Open(ini);
    w.Show();
    Pump();
    // Seven entries with links take 616 px, which gives 821. The list gets 821 - 154 - 44 = 623,
    // the 616 plus 7 checked below.
    EXPECT_EQ(w.ClientHeight(), 154 + 7 * 88 + 51);
    EXPECT_FALSE(w.PListItems->VertScrollBarShown());
    EXPECT_EQ(w.PListItems->Height(), 7 * 88 + 7);
    EXPECT_EQ(w.PLanguage->Left(), 633 + w.ClientWidth() - 817);
    LONG style = GetWindowLongW(w.PListItems->Handle(), GWL_STYLE);
    // Checks the real window as well as the control's own answer: the style bit must be absent, or
    // Windows would reserve room for a bar.
    EXPECT_FALSE(style & WS_VSCROLL);
    // Page Down in the language box is the box's own key again when nothing scrolls.
    w.CBLang->SetFocus();
    testutil::KeyDown(w.CBLang->Handle(), VK_NEXT);
    // Page Down moves to the last of the two languages. In the scrolling window the same key left
    // the language at index 0.
    EXPECT_EQ(w.CBLang->ItemIndex(), 1);
}

// A hundred entries are some 7,800 px of content; the window and its paint buffers stay screen-sized.
TEST_F(MainWindowTest, AHundredEntriesPaintNoMoreThanTheVisibleArea) {
    std::string ini = kLangs;
    for (int n = 1; n <= 100; ++n) ini += Section(n, "", n % 2 == 0);
    TFMain& w = Open(ini);
    w.Show();
    Pump();
    RECT frame;
    GetWindowRect(w.Handle(), &frame);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(w.Handle(), MONITOR_DEFAULTTONEAREST), &info);
    EXPECT_TRUE(Inside(frame, info.rcWork)) << "the monitor's own work area bounds the window";
    // The 50 odd entries are plain and the 50 even ones have links: 3400 + 4400 = 7800 px, and 7
    // more as in the other lists.
    EXPECT_EQ(w.PListItems->ScrollRange(), 50 * 68 + 50 * 88 + 7);
    EXPECT_EQ(w.PBottom->Top() + w.PBottom->Height(), w.ClientHeight());

    // Starts the measurement afresh, so that bitmaps made while the window was being built and
    // first shown do not count.
    ResetLargestBitmap();
    // RDW_UPDATENOW paints within the call, so the buffers have been created by the time they are
    // measured.
    RedrawWindow(w.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    w.ListControls().back().entryPanel->SetFocus();  // scrolled to the end, painted again
    RedrawWindow(w.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Makes sure that a bitmap was created at all; without one, the upper limit that follows would
    // hold for no good reason.
    EXPECT_GT(LargestBitmapPixels(), 0);
    // The limit is one client area. A buffer as high as the whole list would be far above it on a
    // usual screen. The product is formed in 64 bits to match the pixel count.
    EXPECT_LE(LargestBitmapPixels(), static_cast<long long>(w.ClientWidth()) * w.ClientHeight());
}

}  // namespace
