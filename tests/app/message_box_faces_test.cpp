// The system's message boxes in Japanese under Wine, once the authors' guide's font replacements are
// set. The program's own windows find a face for every script by themselves; a box that a snippet's
// ShowMessage shows is drawn by the system in its interface faces, which Wine's prefix replaces only
// when the author ran the kit's scripts/wine-font-replacements.sh. These cases run in a prefix of their
// own in which that script ran (see CMakeLists.txt); every other test sees a prefix without them. A
// real box comes up from an entry's click; its text control is read from a timer inside the box's
// modal loop and checked glyph by glyph in the font it draws with, then the box is closed.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>

#include "app/main_window.h"
#include "glyphs.h"
#include "scratch_medium.h"
#include "window_test_util.h"

using testutil::FaceOf;
using testutil::MissingGlyphs;
using testutil::Utf8;

namespace {

const std::u16string kTitle = u"クエンドラ製品カタログへようこそ";
const std::u16string kMessage = u"カタログのインストールが完了しました。日本語の説明書は「文書」フォルダーにあります。";

// What the timer found in the box while it was up.
struct ShownBox {
    bool seen = false;
    std::u16string caption, text;
    std::u16string missingInText, textFace;
    std::u16string missingInCaption, captionFace;
};
ShownBox* inspected = nullptr;

void CALLBACK InspectBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = testutil::DialogOfThisThread();
    if (!box) return;  // not shown yet: the next tick looks again
    KillTimer(nullptr, id);
    ShownBox& b = *inspected;
    b.seen = true;
    // The message box's text is its static control of id 0xFFFF, on Windows and under Wine.
    HWND text = GetDlgItem(box, 0xFFFF);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0));
    b.text = testutil::WindowText(text);
    b.missingInText = MissingGlyphs(font, b.text);
    b.textFace = FaceOf(font);
    // The caption is drawn with the system's caption font.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT captionFont = CreateFontIndirectW(&metrics.lfCaptionFont);
    b.caption = testutil::WindowText(box);
    b.missingInCaption = MissingGlyphs(captionFont, b.caption);
    b.captionFace = FaceOf(captionFont);
    DeleteObject(captionFont);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

class MessageBoxFaces : public testutil::ScratchMediumTest {
protected:
    MessageBoxFaces() : ScratchMediumTest("message-box-faces") {}

    // A medium in Japanese whose one entry shows its text with ShowMessage, as the guide advises
    // (GetText keeps every letter, whatever the ANSI code page); saved as UTF-8 with byte-order mark.
    void WriteMedium() {
        const std::u16string ini = u"[Langs]\r\nLangKey1=ja\r\nLangDesc1=日本語\r\n[Texts_ja]\r\ntxtTitle=" + kTitle +
                                 u"\r\ntxtEntry=カタログをインストール\r\ntxtDone=" + kMessage +
                                 u"\r\n[List_1]\r\nTitle=txtEntry\r\nOnClick=ShowMessage(GetText('txtDone'))\r\n";
        std::ofstream(dir_ / "Setup.ini", std::ios::binary) << "\xEF\xBB\xBF" << Utf8(ini);
    }
};

TEST_F(MessageBoxFaces, AnEntrysJapaneseInformationBoxDrawsEveryLetter) {
    WriteMedium();
    app::TFMain& w = OpenWindow("");
    ASSERT_EQ(w.ListControls().size(), 1u);

    ShownBox seen;
    inspected = &seen;
    UINT_PTR timer = SetTimer(nullptr, 0, 50, InspectBox);
    UINT_PTR safety = SetTimer(nullptr, 0, 20000, testutil::GiveUpOnDialog);
    testutil::ClickAt(w.ListControls().front().titleLabel);
    testutil::Pump();
    KillTimer(nullptr, timer);
    KillTimer(nullptr, safety);
    inspected = nullptr;

    ASSERT_TRUE(seen.seen) << "the entry showed no box";
    EXPECT_EQ(seen.text, kMessage);
    EXPECT_EQ(seen.missingInText, u"") << "the text in " << Utf8(seen.textFace);
    EXPECT_EQ(seen.caption, kTitle);
    EXPECT_EQ(seen.missingInCaption, u"") << "the caption in " << Utf8(seen.captionFace);
}

}  // namespace
