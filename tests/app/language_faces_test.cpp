// Texts of every script in a face that holds their letters. The languages medium (Japanese, Simplified
// Chinese, Korean, Greek, Russian, Polish) opens in the main window and the network install dialog on a
// machine without the faces the windows name; every text is checked glyph by glyph in the very font its
// control draws it with, for each language in turn. Then the compile error dialog, whose 8-bit text
// holds Japanese where the ANSI code page is 932: the program runs a second time under a Japanese locale
// for it (LANG=ja_JP.UTF-8, see CMakeLists.txt).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/compile_error_box.h"
#include "app/main_window.h"
#include "app/network_install.h"
#include "win/gui/graphics.h"
#include "win/platform/wide_string.h"
#include "glyphs.h"
#include "scratch_medium.h"
#include "window_test_util.h"

using namespace gui;
using testutil::FaceOf;
using testutil::KeepsColumns;
using testutil::MissingGlyphs;
using testutil::Pump;
using testutil::Utf8;

namespace {

// A text with a letter beyond ASCII: the check of such a text cannot pass by accident of a Latin face.
bool BeyondAscii(const std::u16string& text) {
    for (wchar_t c : text) {
        if (c > 0x7F) return true;
    }
    return false;
}

int CALLBACK AnyFaceHolding(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM param) {
    auto* found = reinterpret_cast<std::u16string*>(param);
    if (lf->lfFaceName[0] == u'@') return 1;
    LOGFONTW probe = *lf;
    probe.lfHeight = -16;
    probe.lfWidth = 0;
    HFONT font = CreateFontIndirectW(&probe);
    bool holds = font && MissingGlyphs(font, u"日本語 中文 한국어").empty();
    if (font) DeleteObject(font);
    if (!holds) return 1;
    *found = platform::WideView(lf->lfFaceName);
    return 0;
}

class NoScript : public app::TScriptRunner {
public:
    void RunScriptProc(const std::string&) override {}
    bool RunScriptBoolFunc(const std::string&, bool def) override { return def; }
};

class LanguageFacesTest : public testutil::ScratchMediumTest {
protected:
    LanguageFacesTest() : ScratchMediumTest("language-faces") {}

    app::TFMain& OpenLanguagesMedium() {
        std::filesystem::copy_file(SETUP_EXAMPLES_DIR "/languages-medium/Setup.ini", dir_ / "Setup.ini");
        return OpenWindow("");
    }

    testutil::BoxRecorder boxes;
};

TEST_F(LanguageFacesTest, TheMachineHasAFaceForEastAsianScripts) {
    // Wine sees the faces of the Linux system through fontconfig; scripts/install-deps.sh installs one
    // that holds Japanese, Chinese and Korean. Without it, the tests below could not pass.
    std::u16string found;
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &all, AnyFaceHolding, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    EXPECT_FALSE(found.empty()) << "no installed face holds Japanese, Chinese and Korean letters";
}

TEST_F(LanguageFacesTest, EveryTextOfBothWindowsIsDrawnInAFaceThatHoldsItsLetters) {
    app::TFMain& w = OpenLanguagesMedium();
    ASSERT_TRUE(boxes.boxes.empty()) << "the medium's script compiles";
    const char* keys[] = {"ja", "zhcn", "ko", "el", "ru", "pl"};
    ASSERT_EQ(w.CBLang->ItemCount(), 6);
    NoScript script;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(keys[i]);
        w.CBLang->SetItemIndex(i);
        w.CBLangChange(w.CBLang);
        ASSERT_EQ(w.GetCurrentLangKey(), keys[i]);
        Pump();

        app::TFNetworkInstall dialog(script);
        dialog.ApplyTexts(*w.IniFile(), keys[i]);
        std::vector<std::pair<const char*, TControl*>> places = {
            {"title", w.LTitle},          {"language heading", w.LLanguage},    {"information heading", w.LInfoTitle},
            {"information text", w.LInfoText}, {"information button", w.PShowInfo}, {"exit button", w.PExit},
            {"dialog heading", dialog.LTitle}, {"dialog description", dialog.LDescription},
            {"dialog hint", dialog.LHint},     {"catalogue link", dialog.LExtractCatalog},
            {"CAD link", dialog.LExtractCAD},  {"information link", dialog.LInfo}, {"close button", dialog.PClose},
        };
        for (const app::ListItemControls& entry : w.ListControls()) {
            places.push_back({"entry title", entry.titleLabel});
            places.push_back({"entry description", entry.descriptionLabel});
            if (entry.linkLabel) places.push_back({"entry link", entry.linkLabel});
        }
        for (const auto& [what, control] : places) {
            const std::u16string& text = control->Caption();
            HFONT font = control->CaptionFont();
            EXPECT_TRUE(BeyondAscii(text)) << what << ": the medium sets every text";
            EXPECT_EQ(MissingGlyphs(font, text), u"")
                << what << ": \"" << Utf8(text) << "\" in " << Utf8(FaceOf(font));
        }
        // The selector draws each language's description in the font the canvas makes for that text.
        const std::u16string descriptions[] = {u"日本語", u"简体中文", u"한국어",
                                             u"Ελληνικά", u"Русский", u"Polski"};
        for (const std::u16string& description : descriptions) {
            HFONT font = FontHandle(w.CBLang->Font(), description);
            EXPECT_EQ(MissingGlyphs(font, description), u"")
                << "selector item \"" << Utf8(description) << "\" in " << Utf8(FaceOf(font));
        }
    }
}

// The dialog's text edits, read from a timer inside its modal loop, then closed with Enter.
struct DialogFonts {
    bool seen = false;
    std::u16string messages, script;
    std::u16string missingInMessages, missingInScript;
    std::u16string scriptFace;
    bool scriptKeepsColumns = false;
};
DialogFonts* inspected = nullptr;

void CALLBACK InspectDialog(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = testutil::DialogOfThisThread();
    if (!dialog) return;  // not shown yet: the next tick looks again
    KillTimer(nullptr, id);
    DialogFonts& d = *inspected;
    d.seen = true;
    HWND messages = GetDlgItem(dialog, 101), script = GetDlgItem(dialog, 103);
    auto fontOf = [](HWND h) { return reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)); };
    d.messages = testutil::WindowText(messages);
    d.script = testutil::WindowText(script);
    d.missingInMessages = MissingGlyphs(fontOf(messages), d.messages);
    d.missingInScript = MissingGlyphs(fontOf(script), d.script);
    d.scriptFace = FaceOf(fontOf(script));
    d.scriptKeepsColumns = KeepsColumns(fontOf(script));
    PostMessageW(GetDlgItem(dialog, IDOK), WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(GetDlgItem(dialog, IDOK), WM_KEYUP, VK_RETURN, 0);
}

TEST(CompileErrorDialogFaces, JapaneseInTheScriptAndTheMessagesShowsInFacesThatHoldIt) {
    if (GetACP() != 932) GTEST_SKIP() << "needs the ANSI code page 932: the program's run under LANG=ja_JP.UTF-8";
    testutil::InitApplication();
    const std::u16string japanese = u"日本語のメッセージ";
    int n = WideCharToMultiByte(CP_ACP, 0, platform::WideArg(japanese), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_ACP, 0, platform::WideArg(japanese), -1, ansi.data(), n, nullptr, nullptr);
    std::string script;
    for (int i = 0; i < 60; ++i) script += "  ShowMessage('" + ansi + "');\r\n";
    const BoxRequest request = app::CompileErrorRequest(
        Application().Handle(), script, "[Error] (3:3): '" + ansi + "' Unknown identifier\r\n", 3);

    DialogFonts seen;
    inspected = &seen;
    UINT_PTR timer = SetTimer(nullptr, 0, 50, InspectDialog);
    UINT_PTR safety = SetTimer(nullptr, 0, 20000, testutil::GiveUpOnDialog);
    app::ShowCompileErrorDialog(request);
    KillTimer(nullptr, timer);
    KillTimer(nullptr, safety);
    inspected = nullptr;

    ASSERT_TRUE(seen.seen);
    EXPECT_NE(seen.script.find(japanese), std::u16string::npos) << "the script reads as Japanese";
    EXPECT_NE(seen.messages.find(japanese), std::u16string::npos) << "the messages read as Japanese";
    EXPECT_EQ(seen.missingInScript, u"") << Utf8(seen.scriptFace);
    EXPECT_EQ(seen.missingInMessages, u"");
    EXPECT_TRUE(seen.scriptKeepsColumns) << Utf8(seen.scriptFace) << ": the script keeps its columns";
}

}  // namespace
