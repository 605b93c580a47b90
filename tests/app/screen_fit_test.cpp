// The main window on the screens it meets: a work area narrower or lower than the menu (an 800 x 600
// screen), more entries than fit, and screens of more than 96 DPI. Whatever the screen, the frame stays
// inside the work area, every box and button inside the client area, no entry under the language or
// information box, and the entry area scrolls exactly when its entries do not fit; on a screen of more
// DPI the window is its layout in the screen's pixels, fonts and pictures included.
//
// The same tests run once more at 120, 144 and 192 DPI (tests/app/CMakeLists.txt), which set
// SETUP_TEST_DPI to the DPI the run is for; the work areas below are given at 96 DPI and scaled.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/pictures.h"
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
        if (b.control == w.CBLang) r.bottom = r.top + ToScreen(w.CBLang->Height());  // the box, not its list
        fault(!Inside(r, client), std::string(b.name) + " is not wholly in the client area: " +
                                      std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                                      std::to_string(r.right) + "," + std::to_string(r.bottom) + " in " +
                                      std::to_string(client.left) + "," + std::to_string(client.top) + " " +
                                      std::to_string(client.right) + "," + std::to_string(client.bottom));
    }
    // The pictures are drawn by the window itself: the logo, and the exit button's face in the bottom bar.
    fault(w.ImgLogo->Left() + w.ImgLogo->Width() > w.ClientWidth(), "the logo is cut at the right");
    fault(w.ImgExit->Left() + w.ImgExit->Width() > w.PBottom->Width() - 1, "the exit button's face is cut");
    fault(w.PListItems->Top() + w.PListItems->Height() >= w.PBottom->Top(), "the entry area runs into the bottom bar");
    {
        // The entry area's own scroll bar lies at its right edge: the whole area in the client area.
        const RECT area = WindowRectOf(w.PListItems->Handle());
        fault(area.right > client.right, "the entry area (and its scroll bar) is cut at the right: " +
                                             std::to_string(area.right) + " > " + std::to_string(client.right));
    }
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

// A work area given at 96 DPI, in the screen's pixels.
RECT Scaled(const RECT& r) { return {ToScreen(r.left), ToScreen(r.top), ToScreen(r.right), ToScreen(r.bottom)}; }

// The DPI this run is for.
int ExpectedDpi() {
    const char* dpi = std::getenv("SETUP_TEST_DPI");
    return dpi ? std::atoi(dpi) : 96;
}

class ScreenFitTest : public testutil::ScratchMediumTest {
protected:
    ScreenFitTest() : ScratchMediumTest("screenfit") {}

    // The window over a medium of `entries` entries in `area`, a work area given at 96 DPI.
    TFMain& Open(int entries, bool links, const RECT& area) {
        std::ofstream(dir_ / "Setup.ini", std::ios::binary) << Medium(entries, links);
        return OpenWindow("", Scaled(area));
    }
};

// A run at another DPI that the system did not tell the program would pass on layout alone.
TEST_F(ScreenFitTest, TheProgramIsToldTheScreensDpi) {
    WindowDC screen(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen.Get(), LOGPIXELSY), ExpectedDpi());
    EXPECT_EQ(ScreenDpi(), ExpectedDpi());
}

// On the screen the program runs on, told no work area: thirty entries with links, more than any screen
// holds, fit the work area with every box whole. On a screen narrower than the stored layout (the
// ctest entry app_tests_800x600) the system would cut the window's first, stored size to the screen,
// and the controls anchored to it would stay too wide once the window fits.
TEST_F(ScreenFitTest, OnTheScreenItselfTheMenuFitsTheWorkArea) {
    std::ofstream(dir_ / "Setup.ini", std::ios::binary) << Medium(30, true);
    TFMain& w = OpenWindow("");
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_EQ(LayoutFaults(w, area), std::vector<std::string>{});
    EXPECT_TRUE(w.PListItems->VertScrollBarShown());
}

// The menu has the size Windows would stretch it to, to the pixel, but is laid out anew at that size.
TEST_F(ScreenFitTest, OnAScreenOfMoreDpiTheMenuIsItsLayoutInTheScreensPixels) {
    const RECT area{0, 0, 1280, 1024};
    TFMain& w = Open(5, false, area);
    RECT client;
    GetClientRect(w.Handle(), &client);
    EXPECT_EQ(client.right, ToScreen(894));
    EXPECT_EQ(client.bottom, ToScreen(154 + 5 * 68 + 51));
    EXPECT_EQ(w.ClientWidth(), 894) << "the layout itself is the same at every DPI";
    EXPECT_EQ(LayoutFaults(w, Scaled(area)), std::vector<std::string>{});
    EXPECT_FALSE(w.PListItems->VertScrollBarShown()) << "five entries fit: no scroll bar";

    // Each window at its place scaled: the language box on the entry area, the exit button on the bar.
    const RECT origin = ClientRectOnScreen(w.Handle());
    const RECT language = WindowRectOf(w.PLanguage->Handle());
    EXPECT_EQ(language.left - origin.left, ToScreen(-1) + ToScreen(w.PLanguage->Left()));
    EXPECT_EQ(language.top - origin.top, ToScreen(154) + ToScreen(11));
    EXPECT_EQ(language.right - language.left, ToScreen(w.PLanguage->Left() + 176) - ToScreen(w.PLanguage->Left()));
    const RECT exit = WindowRectOf(w.PExit->Handle());
    EXPECT_EQ(exit.bottom - exit.top, ToScreen(13 + 19) - ToScreen(13));

    // The texts are drawn in fonts of the screen's pixels: a line of the title takes as much of the
    // layout as at 96 DPI (36 px stored for its height of 27 px), not half of it.
    EXPECT_GE(w.LTitle->Height(), 27);
    EXPECT_LE(w.LTitle->Height(), 40);
    const app::ListItemControls& entry = w.ListControls()[0];
    EXPECT_GE(entry.titleLabel->Height(), 20);
    EXPECT_LE(entry.titleLabel->Height(), 30);
    LOGFONTW title{};
    GetObjectW(w.LTitle->CaptionFont(), sizeof title, &title);
    EXPECT_EQ(title.lfHeight, ToScreen(-27));
}

// The pictures are drawn at the screen's resolution, not stretched from 96 DPI: a sharp edge stays one
// step from the shape's colour to the background's.
TEST_F(ScreenFitTest, PicturesAreDrawnAtTheScreensResolution) {
    struct Case {
        const char* what;
        TBitmap picture;
        int width, height;
        POINT inside, outside;  // at 96 DPI
    };
    const COLORREF accent = RGB(0, 145, 220);
    const Case cases[] = {
        {"the entry arrow", app::EntryArrowPicture(), 16, 16, {4, 8}, {4, 3}},
        {"the link arrow", app::LinkArrowPicture(), 9, 8, {2, 4}, {2, 1}},
        {"the dialog's bullet", app::BulletPicture(clWhite), 16, 13, {6, 6}, {3, 6}},
        {"a button face", app::ButtonFacePicture(136, 19, clWhite, false), 136, 19, {68, 9}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.picture.Width(), c.width);
        EXPECT_EQ(c.picture.Height(), c.height);
        EXPECT_EQ(c.picture.PixelWidth(), ToScreen(c.width));
        EXPECT_EQ(c.picture.PixelHeight(), ToScreen(c.height));
        EXPECT_EQ(c.picture.Pixel(ToScreen(c.inside.x), ToScreen(c.inside.y)), accent);
        EXPECT_NE(c.picture.Pixel(ToScreen(c.outside.x), ToScreen(c.outside.y)), accent);
        // Along the row through the inside point, every pixel is the accent colour or the background:
        // no pixel between the two, as a stretched picture smoothed would have.
        const int y = ToScreen(c.inside.y);
        const COLORREF background = c.picture.Pixel(ToScreen(c.outside.x), ToScreen(c.outside.y));
        for (int x = 0; x < c.picture.PixelWidth(); ++x) {
            const COLORREF p = c.picture.Pixel(x, y);
            EXPECT_TRUE(p == accent || p == background) << "pixel " << x;
        }
    }
}

// The network install dialog's bullet is the same triangle it always was, pixel for pixel, at 96 DPI.
TEST_F(ScreenFitTest, TheBulletIsTheTriangleOfItsCorners) {
    if (ScreenDpi() != 96) GTEST_SKIP() << "the pixels are given at 96 DPI";
    const TBitmap bullet = app::BulletPicture(clWhite);
    for (int y = 0; y < 13; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int fromMiddle = y < 6 ? 6 - y : y - 6;
            const bool in = x >= 5 && x <= 11 && fromMiddle <= 11 - x;
            EXPECT_EQ(bullet.Pixel(x, y), in ? RGB(0, 145, 220) : RGB(255, 255, 255)) << x << "," << y;
        }
    }
}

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
        const RECT area = Scaled(c.area);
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
    EXPECT_EQ(w.Width(), ToScreen(800));
    EXPECT_EQ(w.PLanguage->Left(), 633 + w.ClientWidth() - 817);
    EXPECT_EQ(w.ImgLogo->Left(), 717 + w.ClientWidth() - 817);
    EXPECT_EQ(w.PExit->Left(), 666 + w.ClientWidth() - 817);
    EXPECT_EQ(w.ListControls()[0].entryPanel->Width(), w.PLanguage->Left() - 58);
    EXPECT_EQ(w.ListControls()[0].linkPanel->Width(), w.PLanguage->Left() - 89);
    EXPECT_EQ(w.PTitle->Width(), w.ClientWidth() + 1);
}

}  // namespace
