// Screen readers, as they reach the program: through AccessibleObjectFromWindow on each control's
// window. Names, roles, descriptions, values and states of the entries, links, buttons and the
// language box of the main window and of the network install dialog, the default action running an
// entry's routine, and objects that outlive their window.
#include <gtest/gtest.h>

#include <windows.h>

#include <ole2.h>
#include <oleacc.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/network_install.h"
#include "scratch_medium.h"
#include "window_test_util.h"

using namespace gui;
using testutil::BoxRecorder;
using testutil::Pump;

namespace {

// Gives back the one COM reference that ObjectOf received, so a test that leaves early through an
// ASSERT still releases its object.
struct Released {
    void operator()(IAccessible* a) const {
        if (a) a->Release();
    }
};
using Accessible = std::unique_ptr<IAccessible, Released>;

// Asks for the client object of a window, as a screen reader does. A failure is recorded but does
// not stop the test: the result is then empty, so callers must ASSERT it before they use it.
Accessible ObjectOf(HWND hwnd) {
    IAccessible* object = nullptr;
    // The interface's identity from its declaration (the import library's IID_IAccessible symbol is not
    // reliable in every tool chain).
    HRESULT hr = AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&object));
    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    return Accessible(SUCCEEDED(hr) ? object : nullptr);
}

// The child id that means the object itself and not one of its parts. A VT_I4 variant owns no
// memory, so it can be passed by value and never needs VariantClear.
VARIANT Self() {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}

// Reads one of the string properties through a member pointer, as the three getters share a
// signature. The HRESULT is not looked at: a getter that gives no string leaves the BSTR null,
// which reads as empty text, so a missing description and an empty one compare equal. The caller
// owns the BSTR, and SysFreeString accepts null.
std::u16string Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), IAccessible* a) {
    BSTR text = nullptr;
    (a->*get)(Self(), &text);
    std::u16string result = text ? std::u16string(platform::WideView(text, SysStringLen(text))) : u"";
    SysFreeString(text);
    return result;
}

std::u16string Name(IAccessible* a) { return Text(&IAccessible::get_accName, a); }
std::u16string Description(IAccessible* a) { return Text(&IAccessible::get_accDescription, a); }
std::u16string Value(IAccessible* a) { return Text(&IAccessible::get_accValue, a); }

// The variant starts as VT_EMPTY, so an object that gives no numeric role yields -1, which equals
// none of the roles expected here.
LONG Role(IAccessible* a) {
    VARIANT v;
    VariantInit(&v);
    a->get_accRole(Self(), &v);
    return v.vt == VT_I4 ? v.lVal : -1;
}

// A set of STATE_SYSTEM_ bits read afresh at each call. The tests mask single bits and do not
// compare the whole value, since a control may carry other states too.
LONG State(IAccessible* a) {
    VARIANT v;
    VariantInit(&v);
    a->get_accState(Self(), &v);
    return v.vt == VT_I4 ? v.lVal : -1;
}

class AccessibilityTest : public testutil::ScratchMediumTest {
protected:
    AccessibilityTest() : ScratchMediumTest("accessibility") {}

    // Writes the configuration, then opens the window in German. The stream is a temporary that
    // closes at the end of its statement, so the file is complete before OpenWindow runs; binary
    // mode keeps the "\r\n" line ends as given.
    app::TFMain& Open(const std::string& ini, std::optional<RECT> workArea = std::nullopt) {
        std::ofstream(dir_ / "Setup.ini", std::ios::binary) << ini;
        return OpenWindow("de", workArea);
    }
};

// Three entries that differ on purpose: the first has a link with its own routine, the second is
// hidden, the third has no link title. Titles and descriptions are keys into the [Texts_]
// sections, so Title=t1 shows "Katalog installieren" in German and "Install the catalogue" in
// English. The tests rely on these texts and on the order of the entries.
const std::string kMedium =
    "[Langs]\r\nLangKey1=de\r\nLangDesc1=Deutsch\r\nLangKey2=engb\r\nLangDesc2=English\r\n"
    "[List_1]\r\nTitle=t1\r\nDescription=d1\r\nInfoLinkTitle=l1\r\nOnClick=ShowMessage('one')\r\n"
    "InfoLinkClick=ShowMessage('more')\r\n"
    "[List_2]\r\nTitle=t2\r\nDescription=d2\r\nVisible=False\r\nInfoLinkTitle=l2\r\n"
    "[List_3]\r\nTitle=t3\r\nDescription=d3\r\nOnClick=ShowMessage('three')\r\n"
    "[Texts_de]\r\ntxtLang=Sprache\r\ntxtShow=Anzeigen\r\ntxtInfoLong=Mehr zum Katalog\r\ntxtExit=&Beenden\r\nt1=Katalog installieren\r\n"
    "d1=Installiert den Katalog.\\nDauert etwas.\r\nl1=Mehr erfahren\r\nt2=Versteckt\r\nd2=Nie zu sehen\r\n"
    "t3=Handbuch && Hilfe\r\nd3=Liest sich gut.\r\n"
    "[Texts_engb]\r\ntxtLang=Language\r\nt1=Install the catalogue\r\n";

TEST_F(AccessibilityTest, EntriesLinksButtonsAndTheLanguageBoxSayWhatTheyAre) {
    app::TFMain& w = Open(kMedium);
    // The hidden entry keeps its place in the list, so index 2 is [List_3] and index 1 is the
    // invisible one.
    const auto& entries = w.ListControls();
    struct Case {
        const char* what;
        TWinControl* control;
        LONG role;
        std::u16string name;
        std::u16string description;
    };
    // The names are the captions as read aloud, not as written: "&Beenden" loses its accelerator
    // mark, "Handbuch && Hilfe" keeps one ampersand, and "\n" in a description becomes a line
    // break. The information button takes its name from txtShow and its description from
    // txtInfoLong.
    const Case cases[] = {
        {"entry 1", entries[0].entryPanel, ROLE_SYSTEM_PUSHBUTTON, u"Katalog installieren",
         u"Installiert den Katalog.\r\nDauert etwas."},
        {"link 1", entries[0].linkPanel, ROLE_SYSTEM_LINK, u"Mehr erfahren", u""},
        {"entry 3", entries[2].entryPanel, ROLE_SYSTEM_PUSHBUTTON, u"Handbuch & Hilfe", u"Liest sich gut."},
        {"information button", w.PShowInfo, ROLE_SYSTEM_PUSHBUTTON, u"Anzeigen", u"Mehr zum Katalog"},
        {"exit button", w.PExit, ROLE_SYSTEM_PUSHBUTTON, u"Beenden", u""},
        {"language box", w.CBLang, ROLE_SYSTEM_COMBOBOX, u"Sprache", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Accessible a = ObjectOf(c.control->Handle());
        ASSERT_TRUE(a);
        EXPECT_EQ(Role(a.get()), c.role);
        EXPECT_EQ(Name(a.get()), c.name);
        // The description of the language box is left open; the empty text in its row is only a
        // filler.
        if (c.role != ROLE_SYSTEM_COMBOBOX) {
            EXPECT_EQ(Description(a.get()), c.description);
        }
        LONG state = State(a.get());
        EXPECT_TRUE(state & STATE_SYSTEM_FOCUSABLE);
        EXPECT_FALSE(state & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN | STATE_SYSTEM_UNAVAILABLE));
        // Compared in both directions: links must carry the linked state, and buttons and the box
        // must not.
        EXPECT_EQ((state & STATE_SYSTEM_LINKED) != 0, c.role == ROLE_SYSTEM_LINK);
    }
    Accessible box = ObjectOf(w.CBLang->Handle());
    ASSERT_TRUE(box);
    EXPECT_EQ(Value(box.get()), u"(de) Deutsch") << "the language as the box shows it";

    // The hidden entry and its link are invisible to the reader.
    for (TWinControl* hidden : {static_cast<TWinControl*>(entries[1].entryPanel), static_cast<TWinControl*>(entries[1].linkPanel)}) {
        Accessible a = ObjectOf(hidden->Handle());
        ASSERT_TRUE(a);
        EXPECT_TRUE(State(a.get()) & STATE_SYSTEM_INVISIBLE);
    }

    // The focus, and the names after a language change: the object reads the texts shown now.
    Accessible first = ObjectOf(entries[0].entryPanel->Handle());
    ASSERT_TRUE(first);
    entries[0].entryPanel->SetFocus();
    EXPECT_TRUE(State(first.get()) & STATE_SYSTEM_FOCUSED);
    w.CBLang->SetFocus();
    EXPECT_FALSE(State(first.get()) & STATE_SYSTEM_FOCUSED);
    // One step down from "de" selects "engb". Both objects were obtained before the change, so the
    // checks below fail if an object keeps the texts it had when it was made.
    testutil::KeyDown(w.CBLang->Handle(), VK_DOWN);
    EXPECT_EQ(Name(first.get()), u"Install the catalogue");
    EXPECT_EQ(Name(box.get()), u"Language");
    EXPECT_EQ(Value(box.get()), u"(engb) English");

    // The screen reader's own window of the control is where it is on the screen.
    LONG x, y, cx, cy;
    // accLocation gives a corner and a size, GetWindowRect two corners, so the width and height
    // are compared with differences of edges.
    ASSERT_EQ(first->accLocation(&x, &y, &cx, &cy, Self()), S_OK);
    RECT r;
    GetWindowRect(entries[0].entryPanel->Handle(), &r);
    EXPECT_EQ(x, r.left);
    EXPECT_EQ(y, r.top);
    EXPECT_EQ(cx, r.right - r.left);
    EXPECT_EQ(cy, r.bottom - r.top);
}

TEST_F(AccessibilityTest, TheDefaultActionRunsTheEntrysRoutine) {
    BoxRecorder boxes;
    app::TFMain& w = Open(kMedium);
    const auto& entries = w.ListControls();
    Accessible entry = ObjectOf(entries[2].entryPanel->Handle());
    Accessible link = ObjectOf(entries[0].linkPanel->Handle());
    ASSERT_TRUE(entry && link);
    BSTR action = nullptr;
    ASSERT_EQ(entry->get_accDefaultAction(Self(), &action), S_OK);
    EXPECT_STREQ(action, L"Press");
    SysFreeString(action);
    // Both actions are requested before any message is pumped. The boxes must then come in the
    // order of the requests: "three" from the third entry, "more" from the first entry's link.
    EXPECT_EQ(entry->accDoDefaultAction(Self()), S_OK);
    EXPECT_EQ(link->accDoDefaultAction(Self()), S_OK);
    EXPECT_TRUE(boxes.boxes.empty()) << "the routine runs after the reader's call has returned";
    Pump();
    std::vector<std::u16string> shown;
    for (const BoxRequest& b : boxes.boxes) shown.push_back(b.text);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"three", u"more"}));

    // Hidden entries do nothing.
    Accessible hidden = ObjectOf(entries[1].entryPanel->Handle());
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(SUCCEEDED(hidden->accDoDefaultAction(Self())));

    // An object kept beyond its window fails cleanly instead of reaching a control that is gone.
    window.reset();
    Pump();
    BSTR name = nullptr;
    // The test still holds its reference, so the object itself is alive and must answer by itself
    // that its control is gone.
    EXPECT_EQ(entry->get_accName(Self(), &name), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(entry->accDoDefaultAction(Self()), CO_E_OBJNOTCONNECTED);
}

TEST_F(AccessibilityTest, EntriesScrolledOutOfViewAreOffScreen) {
    std::string ini = "[Langs]\r\nLangKey1=de\r\n";
    // Twelve entries are meant to be more than a work area 600 pixels high can show. The ASSERT on
    // the scroll bar below confirms it, as the off-screen checks mean nothing without scrolling.
    for (int n = 1; n <= 12; ++n) ini += "[List_" + std::to_string(n) + "]\r\nTitle=t\r\nInfoLinkTitle=l\r\n";
    app::TFMain& w = Open(ini, RECT{0, 0, 1280, 600});
    const auto& entries = w.ListControls();
    ASSERT_TRUE(w.PListItems->VertScrollBarShown());
    Accessible first = ObjectOf(entries.front().entryPanel->Handle());
    Accessible last = ObjectOf(entries.back().entryPanel->Handle());
    ASSERT_TRUE(first && last);
    EXPECT_FALSE(State(first.get()) & STATE_SYSTEM_OFFSCREEN);
    EXPECT_TRUE(State(last.get()) & STATE_SYSTEM_OFFSCREEN);
    EXPECT_FALSE(State(last.get()) & STATE_SYSTEM_INVISIBLE) << "it is there, only scrolled away";
    // Focusing an entry scrolls it into view, which pushes the first one out, so the two states
    // change places.
    entries.back().entryPanel->SetFocus();
    EXPECT_FALSE(State(last.get()) & STATE_SYSTEM_OFFSCREEN);
    EXPECT_TRUE(State(first.get()) & STATE_SYSTEM_OFFSCREEN);
}

// A script runner that runs nothing and answers each condition with its default, for a dialog
// tested without a medium.
class StillScript : public app::TScriptRunner {
public:
    void RunScriptProc(const std::string&) override {}
    bool RunScriptBoolFunc(const std::string&, bool def) override { return def; }
};

TEST_F(AccessibilityTest, TheDialogsLinksAndCloseButtonAreNamedByTheirCaptions) {
    StillScript script;
    // Answers that the folder is writable, whatever the machine says, so the hint starts hidden.
    // It is in place before the dialog is built and, declared earlier, outlives it.
    app::ScopedWriteProbe probe([] { return true; });
    app::TFNetworkInstall dialog(script);
    dialog.LInfo->SetCaption(u"Mehr &Informationen");
    dialog.LExtractCAD->SetCaption(u"CAD vorbereiten");
    dialog.PClose->SetCaption(u"Schlie\u00dfen");
    dialog.LDescription->SetCaption(u"Bereitet vor.");
    dialog.LHint->SetCaption(u"Schreibrechte n\u00f6tig.");
    dialog.Show();
    Pump();
    // The hint is hidden in a writable folder, so it describes nothing; shown, it describes the links.
    Accessible cad = ObjectOf(dialog.LExtractCAD->Handle());
    Accessible info = ObjectOf(dialog.LInfo->Handle());
    ASSERT_TRUE(cad && info);
    // The two links take their descriptions from different labels: the information link from
    // LDescription, the CAD link from LHint, and from the latter only while it is visible.
    EXPECT_EQ(Description(info.get()), u"Bereitet vor.");
    EXPECT_EQ(Description(cad.get()), u"");
    dialog.LHint->SetVisible(true);
    EXPECT_EQ(Description(cad.get()), u"Schreibrechte n\u00f6tig.");
    struct Case {
        TWinControl* control;
        LONG role;
        std::u16string name;
    };
    const Case cases[] = {{dialog.LInfo, ROLE_SYSTEM_LINK, u"Mehr Informationen"},
                          {dialog.LExtractCAD, ROLE_SYSTEM_LINK, u"CAD vorbereiten"},
                          {dialog.PClose, ROLE_SYSTEM_PUSHBUTTON, u"Schlie\u00dfen"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.role == ROLE_SYSTEM_LINK ? "link" : "button"));
        Accessible a = ObjectOf(c.control->Handle());
        ASSERT_TRUE(a);
        EXPECT_EQ(Role(a.get()), c.role);
        EXPECT_EQ(Name(a.get()), c.name);
    }
    Accessible close = ObjectOf(dialog.PClose->Handle());
    ASSERT_TRUE(close);
    EXPECT_EQ(close->accDoDefaultAction(Self()), S_OK);
    // The action is carried out from the message queue, so the dialog may still be open until the
    // messages are pumped.
    Pump();
    EXPECT_FALSE(dialog.Visible()) << "the close button's default action closes the dialog";
}

}  // namespace
