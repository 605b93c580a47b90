// The main window on the screens it meets: a work area narrower or lower than the menu (an 800 x 600
// screen), and more entries than fit. Whatever the screen, the frame stays inside the work area, every
// box and button inside the client area, no entry under the language or information box, and the entry
// area scrolls exactly when its entries do not fit.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "scratch_medium.h"

using app::TFMain;
using namespace gui;

namespace {

// `entries` menu entries, each with an information link when `links` is set, in two languages.
std::string Medium(int entries, bool links) {
    std::string ini =
        "[Langs]\r\nLangKey1=en\r\nLangDesc1=English\r\nLangKey2=de\r\nLangDesc2=Deutsch\r\n"
        "[Texts_en]\r\ntxtTitle=Screen fit\r\ntxtLang=Language\r\ntxtInfo=Information\r\n"
        "txtInfoLong=About this medium\r\ntxtShow=Show\r\ntxtExit=Exit\r\nt=Install\r\nd=Starts the setup.\r\n"
        "l=What is new?\r\n";
    for (int n = 1; n <= entries; ++n) {
        ini += "[List_" + std::to_string(n) + "]\r\nTitle=t\r\nDescription=d\r\nOnClick=ShowMessage('x')\r\n";
        if (links) ini += "InfoLinkTitle=l\r\nInfoLinkClick=ShowMessage('y')\r\n";
    }
    return ini;
}

RECT WindowRectOf(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
}

RECT ClientRectOnScreen(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Overlap(const RECT& a, const RECT& b) {
    RECT common;
    return IntersectRect(&common, &a, &b) != FALSE;
}

// What is wrong with the window as it stands on the screen, one line per fault.
std::vector<std::string> LayoutFaults(TFMain& w, const RECT& area) {
    std::vector<std::string> faults;
    auto fault = [&](bool bad, const std::string& what) {
        if (bad) faults.push_back(what);
    };
    fault(!Inside(WindowRectOf(w.Handle()), area), "the frame leaves the work area");
    const RECT client = ClientRectOnScreen(w.Handle());
    struct Named {
        const char* name;
        TWinControl* control;
    };
    const Named boxes[] = {{"the language box", w.PLanguage}, {"the selector", w.CBLang},
                           {"the information box", w.PInfo}, {"the Show button", w.PShowInfo},
                           {"the exit button", w.PExit}};
    for (const Named& b : boxes) {
        RECT r = WindowRectOf(b.control->Handle());
        if (b.control == w.CBLang) r.bottom = r.top + w.CBLang->Height();  // the box, not its list
        fault(!Inside(r, client), std::string(b.name) + " is not wholly in the client area: " +
                                      std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                                      std::to_string(r.right) + "," + std::to_string(r.bottom) + " in " +
                                      std::to_string(client.left) + "," + std::to_string(client.top) + " " +
                                      std::to_string(client.right) + "," + std::to_string(client.bottom));
    }
    // The pictures are drawn by the window itself: the logo, and the exit button's face in the bottom bar.
    fault(w.Image2->Left() + w.Image2->Width() > w.ClientWidth(), "the logo is cut at the right");
    fault(w.ImgExit->Left() + w.ImgExit->Width() > w.PBottom->Width() - 1, "the exit button's face is cut");
    fault(w.PListItems->Top() + w.PListItems->Height() >= w.PBottom->Top(), "the entry area runs into the bottom bar");
    fault(!w.PListItems->VertScrollBarShown() &&
              WindowRectOf(w.PInfo->Handle()).bottom > ClientRectOnScreen(w.PListItems->Handle()).bottom,
          "the information box is cut by the bottom bar and cannot be scrolled to");
    const RECT language = WindowRectOf(w.PLanguage->Handle());
    const RECT info = WindowRectOf(w.PInfo->Handle());
    const RECT entryArea = ClientRectOnScreen(w.PListItems->Handle());
    for (const app::ListItemControls& c : w.ListControls()) {
        for (TWinControl* panel : {static_cast<TWinControl*>(c.entryPanel), static_cast<TWinControl*>(c.linkPanel)}) {
            if (!panel || !panel->Visible()) continue;
            const RECT r = WindowRectOf(panel->Handle());
            fault(r.right > language.left, "entry " + std::to_string(panel->Tag) + " reaches under the boxes");
            fault(Overlap(r, language) || Overlap(r, info), "entry " + std::to_string(panel->Tag) + " covers a box");
            fault(r.left < entryArea.left || r.right > entryArea.right,
                  "entry " + std::to_string(panel->Tag) + " is cut at the side");
        }
    }
    return faults;
}

class ScreenFitTest : public testutil::ScratchMediumTest {
protected:
    ScreenFitTest() : ScratchMediumTest("screenfit") {}

    // The window over a medium of `entries` entries in the work area `area`.
    TFMain& Open(int entries, bool links, const RECT& area) {
        std::ofstream(dir_ / "Setup.ini", std::ios::binary) << Medium(entries, links);
        return OpenWindow("", area);
    }
};

TEST_F(ScreenFitTest, TheWindowFitsTheWorkAreaAndScrollsOnlyWhatDoesNotFit) {
    struct Case {
        const char* what;
        int entries;
        bool links;
        RECT area;
        bool scrolls;
    };
    const Case cases[] = {
        {"one entry on a screen with room", 1, false, {0, 0, 1280, 1024}, false},
        {"seven entries with links on a screen with room", 7, true, {0, 0, 1280, 1024}, false},
        {"one entry on 800 x 600", 1, false, {0, 0, 800, 600}, false},
        {"five entries on 800 x 600", 5, false, {0, 0, 800, 600}, false},
        {"six entries on 800 x 600", 6, false, {0, 0, 800, 600}, true},
        {"eleven entries with links on 800 x 600", 11, true, {0, 0, 800, 600}, true},
        {"three entries on 640 x 480", 3, false, {0, 0, 640, 480}, false},
        {"four entries on 640 x 480", 4, false, {0, 0, 640, 480}, true},
        {"one entry beside a task bar on 640 x 480: the boxes scroll", 1, false, {0, 0, 640, 440}, true},
        {"a work area that does not start at the origin", 6, false, {200, 100, 1000, 700}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFMain& w = Open(c.entries, c.links, c.area);
        const RECT area = c.area;
        EXPECT_EQ(LayoutFaults(w, area), std::vector<std::string>{});
        EXPECT_EQ(w.PListItems->VertScrollBarShown(), c.scrolls);
        if (c.scrolls) {
            EXPECT_EQ(WindowRectOf(w.Handle()).bottom - WindowRectOf(w.Handle()).top, area.bottom - area.top)
                << "as high as the work area";
        }
        window.reset();
    }
}

// Narrower than the menu: the boxes on the right keep their distance from the edge and the entries
// theirs from the boxes, as when the window is widened.
TEST_F(ScreenFitTest, ANarrowWorkAreaNarrowsTheWindowAndTheAnchoredControlsFollow) {
    TFMain& w = Open(2, true, {0, 0, 800, 600});
    EXPECT_EQ(w.Width(), 800);
    EXPECT_EQ(w.PLanguage->Left(), 633 + w.ClientWidth() - 817);
    EXPECT_EQ(w.Image2->Left(), 717 + w.ClientWidth() - 817);
    EXPECT_EQ(w.PExit->Left(), 666 + w.ClientWidth() - 817);
    EXPECT_EQ(w.ListControls()[0].entryPanel->Width(), w.PLanguage->Left() - 58);
    EXPECT_EQ(w.ListControls()[0].linkPanel->Width(), w.PLanguage->Left() - 89);
    EXPECT_EQ(w.PTitle->Width(), w.ClientWidth() + 1);
}

}  // namespace
