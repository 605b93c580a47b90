// The choice of a face for a text: the named face where it draws the text's letters, another that does
// where it does not, a monospaced one for a monospaced face; checked glyph by glyph in the font made.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "glyphs.h"
#include "win/gui/font_choice.h"
#include "win/gui/graphics.h"

using namespace gui;
using testutil::FaceOf;
using testutil::KeepsColumns;
using testutil::MissingGlyphs;
using testutil::Utf8;

namespace {

TEST(FaceChoice, TheNamedFaceStaysWhereItDrawsTheTextAndAnotherTakesOverWhereItDoesNot) {
    // DejaVu Sans (installed by scripts/install-deps.sh) holds Latin, Greek and Cyrillic letters and no
    // East Asian ones; "No Such Face" exists nowhere. Whatever the answer, the font made for the text
    // must hold every letter of it.
    struct Case {
        const char* name;
        std::u16string face;
        std::u16string text;
        bool keepsFace;  // the named face itself must be the answer
    };
    const Case cases[] = {
        {"an installed face with its own letters", u"DejaVu Sans", u"Schließen Ελληνικά", true},
        {"an installed face without Japanese", u"DejaVu Sans", u"閉じる", false},
        {"a missing face, Western text: the system's own choice stays", u"No Such Face", u"Schließen", true},
        {"a missing face, no text", u"No Such Face", u"", true},
        {"a missing face, Japanese", u"No Such Face", u"日本語のテキスト", false},
        {"a missing face, Korean", u"No Such Face", u"한국어 텍스트", false},
        {"a missing face, Chinese", u"No Such Face", u"简体中文文本", false},
        {"a missing face, Greek", u"No Such Face", u"Ελληνικά", false},
        {"a missing face, Cyrillic", u"No Such Face", u"Русский текст", false},
        {"a missing face, Polish", u"No Such Face", u"Zażółć gęślą jaźń", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string chosen = FaceFor(c.face, c.text);
        if (c.keepsFace) {
            EXPECT_EQ(chosen, c.face);
        }
        TFont font;
        font.Name = c.face;
        font.Height = -13;
        HFONT handle = FontHandle(font, c.text);
        EXPECT_EQ(FaceOf(handle), chosen) << "the font is made in the chosen face";
        EXPECT_EQ(MissingGlyphs(handle, c.text), u"") << Utf8(chosen);
        EXPECT_EQ(FaceFor(c.face, c.text), chosen) << "the same answer every time";
    }
}

TEST(FaceChoice, AMonospacedFaceIsReplacedByAMonospacedFace) {
    const std::u16string text = u"RunExe('日本語');";
    TFont font;
    font.Name = u"Courier New";
    font.Height = -13;
    HFONT handle = FontHandle(font, text);
    EXPECT_EQ(MissingGlyphs(handle, text), u"") << Utf8(FaceOf(handle));
    EXPECT_TRUE(KeepsColumns(handle)) << Utf8(FaceOf(handle));
}

}  // namespace
