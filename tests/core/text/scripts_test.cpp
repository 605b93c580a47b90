// The script of a text, which picks the faces a text is drawn in where the named face is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/scripts.h"

namespace {

using text::FaceKind;
using text::Script;

TEST(Scripts, TheScriptThatDecidesTheFace) {
    struct Case {
        const char* name;
        std::u16string text;
        Script script;
    };
    // The mixed rows fix which script wins, whatever the order in the text: in "ł Д α" the Greek
    // letter comes last and still decides, and the Korean row starts with Han. One kana or Hangul
    // letter outranks Han, and Han outranks Latin. The euro sign, dashes and CJK punctuation lie
    // outside Latin-1 but decide nothing, so such texts stay Western.
    const Case cases[] = {
        {"empty", u"", Script::Western},
        {"ASCII", u"Exit", Script::Western},
        {"Latin-1, euro sign and dashes", u"Schließen – 5 €", Script::Western},
        {"line breaks do not count", u"a\r\nb", Script::Western},
        {"Polish", u"Zażółć gęślą jaźń", Script::CentralEuropean},
        {"Turkish dotless i", u"Çıkış", Script::CentralEuropean},
        {"Greek", u"Ελληνικά", Script::Greek},
        {"Russian", u"Русский", Script::Cyrillic},
        {"Japanese with kana", u"製品カタログへようこそ", Script::Japanese},
        {"half-width katakana", u"ｶﾀｶﾅ", Script::Japanese},
        {"Han alone is Chinese", u"简体中文", Script::Chinese},
        {"Korean", u"한국어", Script::Korean},
        {"Hangul beats Han", u"韓國語 한국어", Script::Korean},
        {"kana beats Han", u"日本語の", Script::Japanese},
        {"East Asian beats Latin", u"CAD 製品", Script::Chinese},
        {"Greek beats Cyrillic and Polish", u"ł Д α", Script::Greek},
        {"CJK punctuation alone", u"「」、。", Script::Western},
        {"Hebrew is not covered", u"עברית", Script::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::ScriptOf(c.text), c.script) << c.name;
    }
}

TEST(Scripts, FacesPerScriptAndKind) {
    auto faces = [](Script script, FaceKind kind = FaceKind::Proportional) {
        std::vector<std::u16string> names;
        // Copying each face into a u16string makes the comparisons below look at the characters;
        // the pointers themselves would compare by address.
        for (const char16_t* face : text::FacesFor(script, kind)) names.push_back(face);
        return names;
    };
    using Names = std::vector<std::u16string>;
    EXPECT_EQ(faces(Script::Western), Names{}) << "Western texts keep the named face or the system's choice";
    EXPECT_EQ(faces(Script::Other), Names{});
    // Vector equality fixes the order of the faces as well as their names. The parentheses keep
    // the preprocessor from splitting the macro's arguments at the commas inside the braces.
    EXPECT_EQ(faces(Script::Japanese), (Names{u"Meiryo UI", u"Meiryo", u"MS UI Gothic", u"MS PGothic"}));
    EXPECT_EQ(faces(Script::Korean), (Names{u"Malgun Gothic", u"Gulim"}));
    EXPECT_EQ(faces(Script::Greek), faces(Script::Cyrillic));
    EXPECT_EQ(faces(Script::Greek), faces(Script::CentralEuropean));
    // With the two equalities above, this sets Arial as the first face for Cyrillic and Central
    // European too.
    EXPECT_EQ(faces(Script::Greek).front(), u"Arial");
    EXPECT_EQ(faces(Script::Japanese, FaceKind::FixedPitch), Names{u"MS Gothic"});
    EXPECT_EQ(faces(Script::Chinese, FaceKind::FixedPitch).front(), u"NSimSun");

    // The lower-case spelling shows that the face name is matched without regard to case.
    EXPECT_EQ(text::KindOfFace(u"courier new"), FaceKind::FixedPitch);
    EXPECT_EQ(text::KindOfFace(u"Consolas"), FaceKind::FixedPitch);
    EXPECT_EQ(text::KindOfFace(u"Arial Unicode MS"), FaceKind::Proportional);
    EXPECT_EQ(text::KindOfFace(u"MS Sans Serif"), FaceKind::Proportional);
}

}  // namespace
