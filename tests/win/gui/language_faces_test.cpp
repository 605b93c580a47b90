// Texts of every script in a face that holds their letters. The languages medium (Japanese, Simplified
// Chinese, Korean, Greek, Russian, Polish) opens in the main window and the network install dialog on a
// machine without the faces the windows name; every text is checked glyph by glyph in the very font its
// control draws it with, for each language in turn. Then the choice of face on its own, and the compile
// error dialog, whose 8-bit text holds Japanese where the ANSI code page is 932: the program runs a
// second time under a Japanese locale for it (LANG=ja_JP.UTF-8, see CMakeLists.txt).
//
// Glyphs, not pixels: GetGlyphIndicesW with GGI_MARK_NONEXISTING_GLYPHS says whether a font holds a
// character, where a picture would only show that something was drawn (the missing-glyph box is
// something too).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/compile_error_box.h"
#include "app/main_window.h"
#include "app/network_install.h"
#include "win/gui/font_choice.h"
#include "win/gui/graphics.h"
#include "scratch_medium.h"
#include "window_test_util.h"

using namespace gui;
using testutil::Pump;

namespace {

// The characters of text that the font has no glyph of its own for; control characters never show.
std::wstring MissingGlyphs(HFONT font, const std::wstring& text) {
    std::wstring shown;
    for (wchar_t c : text) {
        if (c >= 0x20) shown.push_back(c);
    }
    if (shown.empty()) return {};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<WORD> glyphs(shown.size());
    DWORD n = GetGlyphIndicesW(dc, shown.c_str(), static_cast<int>(shown.size()), glyphs.data(),
                               GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    DeleteDC(dc);
    if (n == GDI_ERROR) return shown;
    std::wstring missing;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (glyphs[i] == 0xFFFF) missing.push_back(shown[i]);
    }
    return missing;
}

std::wstring FaceOf(HFONT font) {
    LOGFONTW lf{};
    GetObjectW(font, sizeof lf, &lf);
    return lf.lfFaceName;
}

// Whether the font keeps a script's columns: a narrow and a wide Latin letter are equally wide.
bool KeepsColumns(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    INT narrow = 0, wide = 0;
    GetCharWidth32W(dc, L'i', L'i', &narrow);
    GetCharWidth32W(dc, L'W', L'W', &wide);
    SelectObject(dc, old);
    DeleteDC(dc);
    return narrow > 0 && narrow == wide;
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// A text with a letter beyond ASCII: the check of such a text cannot pass by accident of a Latin face.
bool BeyondAscii(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c > 0x7F) return true;
    }
    return false;
}

int CALLBACK AnyFaceHolding(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM param) {
    auto* found = reinterpret_cast<std::wstring*>(param);
    if (lf->lfFaceName[0] == L'@') return 1;
    LOGFONTW probe = *lf;
    probe.lfHeight = -16;
    probe.lfWidth = 0;
    HFONT font = CreateFontIndirectW(&probe);
    bool holds = font && MissingGlyphs(font, L"日本語 中文 한국어").empty();
    if (font) DeleteObject(font);
    if (!holds) return 1;
    *found = lf->lfFaceName;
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
    std::wstring found;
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
            const std::wstring& text = control->Caption();
            HFONT font = control->CaptionFont();
            EXPECT_TRUE(BeyondAscii(text)) << what << ": the medium sets every text";
            EXPECT_EQ(MissingGlyphs(font, text), L"")
                << what << ": \"" << Utf8(text) << "\" in " << Utf8(FaceOf(font));
        }
        // The selector draws each language's description in the font the canvas makes for that text.
        const std::wstring descriptions[] = {L"日本語", L"简体中文", L"한국어",
                                             L"Ελληνικά", L"Русский", L"Polski"};
        for (const std::wstring& description : descriptions) {
            HFONT font = FontHandle(w.CBLang->Font(), description);
            EXPECT_EQ(MissingGlyphs(font, description), L"")
                << "selector item \"" << Utf8(description) << "\" in " << Utf8(FaceOf(font));
        }
    }
}

TEST(FaceChoice, TheNamedFaceStaysWhereItDrawsTheTextAndAnotherTakesOverWhereItDoesNot) {
    // DejaVu Sans (installed by scripts/install-deps.sh) holds Latin, Greek and Cyrillic letters and no
    // East Asian ones; "No Such Face" exists nowhere. Whatever the answer, the font made for the text
    // must hold every letter of it.
    struct Case {
        const char* name;
        std::wstring face;
        std::wstring text;
        bool keepsFace;  // the named face itself must be the answer
    };
    const Case cases[] = {
        {"an installed face with its own letters", L"DejaVu Sans", L"Schließen Ελληνικά", true},
        {"an installed face without Japanese", L"DejaVu Sans", L"閉じる", false},
        {"a missing face, Western text: the system's own choice stays", L"No Such Face", L"Schließen", true},
        {"a missing face, no text", L"No Such Face", L"", true},
        {"a missing face, Japanese", L"No Such Face", L"日本語のテキスト", false},
        {"a missing face, Korean", L"No Such Face", L"한국어 텍스트", false},
        {"a missing face, Chinese", L"No Such Face", L"简体中文文本", false},
        {"a missing face, Greek", L"No Such Face", L"Ελληνικά", false},
        {"a missing face, Cyrillic", L"No Such Face", L"Русский текст", false},
        {"a missing face, Polish", L"No Such Face", L"Zażółć gęślą jaźń", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring chosen = FaceFor(c.face, c.text);
        if (c.keepsFace) {
            EXPECT_EQ(chosen, c.face);
        }
        TFont font;
        font.Name = c.face;
        font.Height = -13;
        HFONT handle = FontHandle(font, c.text);
        EXPECT_EQ(FaceOf(handle), chosen) << "the font is made in the chosen face";
        EXPECT_EQ(MissingGlyphs(handle, c.text), L"") << Utf8(chosen);
        EXPECT_EQ(FaceFor(c.face, c.text), chosen) << "the same answer every time";
    }
}

TEST(FaceChoice, AMonospacedFaceIsReplacedByAMonospacedFace) {
    const std::wstring text = L"RunExe('日本語');";
    TFont font;
    font.Name = L"Courier New";
    font.Height = -13;
    HFONT handle = FontHandle(font, text);
    EXPECT_EQ(MissingGlyphs(handle, text), L"") << Utf8(FaceOf(handle));
    EXPECT_TRUE(KeepsColumns(handle)) << Utf8(FaceOf(handle));
}

// The dialog's text edits, read from a timer inside its modal loop, then closed with Enter.
struct DialogFonts {
    bool seen = false;
    std::wstring messages, script;
    std::wstring missingInMessages, missingInScript;
    std::wstring scriptFace;
    bool scriptKeepsColumns = false;
};
DialogFonts* inspected = nullptr;

std::wstring TextOf(HWND h) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(h, text.data(), static_cast<int>(text.size()))));
    return text;
}

void CALLBACK InspectDialog(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = testutil::DialogOfThisThread();
    if (!dialog) return;  // not shown yet: the next tick looks again
    KillTimer(nullptr, id);
    DialogFonts& d = *inspected;
    d.seen = true;
    HWND messages = GetDlgItem(dialog, 101), script = GetDlgItem(dialog, 103);
    auto fontOf = [](HWND h) { return reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)); };
    d.messages = TextOf(messages);
    d.script = TextOf(script);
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
    const std::wstring japanese = L"日本語のメッセージ";
    int n = WideCharToMultiByte(CP_ACP, 0, japanese.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_ACP, 0, japanese.c_str(), -1, ansi.data(), n, nullptr, nullptr);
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
    EXPECT_NE(seen.script.find(japanese), std::wstring::npos) << "the script reads as Japanese";
    EXPECT_NE(seen.messages.find(japanese), std::wstring::npos) << "the messages read as Japanese";
    EXPECT_EQ(seen.missingInScript, L"") << Utf8(seen.scriptFace);
    EXPECT_EQ(seen.missingInMessages, L"");
    EXPECT_TRUE(seen.scriptKeepsColumns) << Utf8(seen.scriptFace) << ": the script keeps its columns";
}

}  // namespace
