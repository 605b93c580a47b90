// GDI hygiene of the program: its pictures, and the main window driven through thousands of language
// changes, layouts and openings of the network install dialog with the layer's count of fonts, brushes,
// pens, bitmaps and device contexts back where it started. The system's own count is of no help here:
// it reads 0 under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/network_install.h"
#include "app/pictures.h"
#include "win/gui/gdi_count.h"
#include "win/gui/graphics.h"
#include "gdi_failure_recorder.h"
#include "scratch_medium.h"
#include "window_test_util.h"

using namespace gui;
using testutil::Pump;

namespace {

std::string Describe(const GdiCounts& c) {
    const char* names[kGdiKinds] = {"fonts", "brushes", "pens", "bitmaps", "memory DCs", "window DCs"};
    std::string text;
    for (std::size_t i = 0; i < kGdiKinds; ++i) text += std::string(names[i]) + " " + std::to_string(c.live[i]) + ", ";
    return text + "failed deletions " + std::to_string(c.failedDeletes);
}

TEST(GdiCount, DrawnPicturesLeaveNothingBehind) {
    testutil::GdiFailureRecorder recorder;
    const GdiCounts before = CountedGdiObjects();
    for (int i = 0; i < 3; ++i) {
        app::LogoPicture();
        app::EntryArrowPicture();
        app::LinkArrowPicture();
        app::ButtonFacePicture(159, 19, clWhite, true);
    }
    const GdiCounts after = CountedGdiObjects();
    EXPECT_EQ(after.live, before.live) << Describe(before) << " / " << Describe(after);
    EXPECT_TRUE(recorder.Failures().empty()) << recorder.Failures().front();
}

class GdiHygieneTest : public testutil::ScratchMediumTest {
protected:
    GdiHygieneTest() : ScratchMediumTest("gdi-hygiene") {}
};

// A named CALLBACK, not a lambda: on 32-bit x86 only a stdcall function converts to TIMERPROC.
void CALLBACK CloseTheDialogTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (!app::FNetworkInstall) return;
    // Over a link first, so that its hover font is made too.
    testutil::MouseMove(app::FNetworkInstall->LInfo);
    testutil::MouseMove(app::FNetworkInstall->LTitle);
    SendMessageW(app::FNetworkInstall->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Closes the network install dialog as soon as its modal loop runs (after it has painted).
void CloseTheDialogOnceShown() { SetTimer(nullptr, 0, 1, CloseTheDialogTimer); }

TEST_F(GdiHygieneTest, LanguageChangesLayoutsAndDialogOpeningsLeaveTheCountWhereItStarted) {
    testutil::GdiFailureRecorder recorder;
    std::ofstream(dir_ / "Setup.ini", std::ios::binary)
        << "[Langs]\r\nLangKey1=de\r\nLangKey2=engb\r\n"
           "[List_1]\r\nTitle=t1\r\nDescription=d1\r\nInfoLinkTitle=l1\r\nOnClick=ExtractSetups\r\n"
           "[List_2]\r\nTitle=t2\r\nDescription=d2\r\nVisible=FileExists('show.txt')\r\n"
           "[Texts_de]\r\ntxtTitle=Titel\r\nt1=Netz\r\nd1=Eins\\nZwei\r\nl1=Mehr\r\ntxtExit=Ende\r\n"
           "[Texts_engb]\r\ntxtTitle=Title\r\nt1=Network\r\nd1=One\\nTwo\r\nl1=More\r\ntxtExit=Exit\r\n";
    app::MainWindowOptions options;
    options.programPath = (dir_ / "Setup.exe").u16string();
    options.loadStoredLanguage = [] { return std::string("de"); };
    options.storeLanguage = [](const std::string&) {};
    window = std::make_unique<app::TFMain>(options);
    app::TFMain& w = *window;
    w.Show();
    Pump();

    HWND languages = w.CBLang->Handle();
    auto changeLanguage = [&](int i) {
        w.CBLang->SetFocus();
        testutil::KeyDown(languages, i % 2 == 0 ? VK_DOWN : VK_UP);
    };
    auto layOut = [&](int i) {
        // Every other layout shows the second entry, so that the window's height changes too.
        if (i % 2 == 0) std::ofstream(dir_ / "show.txt") << "x";
        else std::filesystem::remove(dir_ / "show.txt");
        testutil::KeyDown(languages, VK_F5);
    };
    auto openDialog = [&] {
        CloseTheDialogOnceShown();
        testutil::ClickAt(w.ListControls().at(0).titleLabel);
        ASSERT_EQ(app::FNetworkInstall, nullptr);
    };
    auto paint = [&] { RedrawWindow(w.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); };

    // One round first: fonts are made once per face, size and style and kept for the process.
    changeLanguage(0);
    changeLanguage(1);
    layOut(0);
    layOut(1);
    openDialog();
    paint();
    const GdiCounts start = CountedGdiObjects();

    for (int i = 0; i < 1000; ++i) {
        changeLanguage(i);
        if (i % 50 == 0) paint();
    }
    ASSERT_EQ(w.GetCurrentLangKey(), "de");
    for (int i = 0; i < 1000; ++i) {
        layOut(i);
        if (i % 50 == 0) paint();
    }
    for (int i = 0; i < 100; ++i) openDialog();
    paint();
    Pump();

    const GdiCounts end = CountedGdiObjects();
    EXPECT_EQ(end.live, start.live) << "start: " << Describe(start) << "\nend:   " << Describe(end);
    EXPECT_EQ(end.failedDeletes, start.failedDeletes);
    EXPECT_TRUE(recorder.Failures().empty()) << recorder.Failures().front();

    window.reset();
    Pump();
    const GdiCounts closed = CountedGdiObjects();
    EXPECT_LE(closed.Live(GdiKind::Bitmap), start.Live(GdiKind::Bitmap)) << "the window's pictures went with it";
    EXPECT_EQ(closed.Live(GdiKind::MemoryDC), 1) << "only the one that measures labels stays, for the program's life";
    EXPECT_EQ(closed.Live(GdiKind::WindowDC), 0);
}

}  // namespace
