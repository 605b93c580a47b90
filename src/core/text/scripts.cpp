/*
 * Sorts a text into one script by the code ranges of its characters, then offers the faces that
 * can draw that script. ScriptOf only collects flags while it reads, so the order of its final
 * tests, not the order of the text, settles mixed texts. KindOfFace and FacesFor work together:
 * the kind of the face asked for selects the fixed-pitch or the proportional list.
 */
#include "core/text/scripts.h"

#include "core/text/wide.h"

namespace text {
namespace {

bool In(char16_t c, char16_t first, char16_t last) { return c >= first && c <= last; }

bool IsKana(char16_t c) { return In(c, 0x3040, 0x30FF) || In(c, 0x31F0, 0x31FF) || In(c, 0xFF66, 0xFF9F); }
bool IsHangul(char16_t c) {
    return In(c, 0xAC00, 0xD7AF) || In(c, 0x1100, 0x11FF) || In(c, 0x3130, 0x318F);
}
// These ranges cover the basic plane only. A rarer ideograph stored as a surrogate pair matches
// none of the tests, so by itself it makes the text Other, not Chinese.
bool IsHan(char16_t c) { return In(c, 0x4E00, 0x9FFF) || In(c, 0x3400, 0x4DBF) || In(c, 0xF900, 0xFAFF); }
// CJK punctuation and full-width forms belong to whichever East Asian script surrounds them.
bool IsEastAsianPunctuation(char16_t c) { return In(c, 0x3000, 0x303F) || In(c, 0xFF00, 0xFF65) || In(c, 0xFFE0, 0xFFEF); }
bool IsGreek(char16_t c) { return In(c, 0x0370, 0x03FF) || In(c, 0x1F00, 0x1FFF); }
bool IsCyrillic(char16_t c) { return In(c, 0x0400, 0x052F); }
// Latin Extended-A and -B, and the Latin extended additional block (Vietnamese).
bool IsLatinExtended(char16_t c) { return In(c, 0x0100, 0x024F) || In(c, 0x1E00, 0x1EFF); }
// What every Western code page shows, and typography Windows' Western faces all carry.
bool IsWestern(char16_t c) { return c < 0x0100 || In(c, 0x2000, 0x206F) || c == 0x20AC || c == 0x2122; }

constexpr const char16_t* kGreekCyrillicLatin[] = {u"Arial", u"Segoe UI", u"Tahoma", u"Microsoft Sans Serif"};
constexpr const char16_t* kJapanese[] = {u"Meiryo UI", u"Meiryo", u"MS UI Gothic", u"MS PGothic"};
// ScriptOf does not tell simplified from traditional Chinese, so one list serves both, with the
// simplified faces first.
constexpr const char16_t* kChinese[] = {u"Microsoft YaHei UI",    u"Microsoft YaHei",    u"SimSun",
                                        u"Microsoft JhengHei UI", u"Microsoft JhengHei", u"PMingLiU"};
constexpr const char16_t* kKorean[] = {u"Malgun Gothic", u"Gulim"};

constexpr const char16_t* kFixedLatin[] = {u"Courier New", u"Consolas", u"Lucida Console"};
constexpr const char16_t* kFixedJapanese[] = {u"MS Gothic"};
constexpr const char16_t* kFixedChinese[] = {u"NSimSun", u"MingLiU"};
constexpr const char16_t* kFixedKorean[] = {u"GulimChe"};

}  // namespace

Script ScriptOf(std::u16string_view text) {
    bool kana = false, hangul = false, han = false, greek = false, cyrillic = false, latin = false, other = false;
    for (char16_t c : text) {
        if (IsKana(c)) kana = true;
        else if (IsHangul(c)) hangul = true;
        else if (IsHan(c)) han = true;
        else if (IsGreek(c)) greek = true;
        else if (IsCyrillic(c)) cyrillic = true;
        else if (IsLatinExtended(c)) latin = true;
        else if (!IsWestern(c) && !IsEastAsianPunctuation(c)) other = true;
    }
    // Kana is tested before Han because Japanese text mixes the two: a single kana among many
    // ideographs still makes the text Japanese. Other comes last, so one Cyrillic letter outweighs
    // any number of unlisted characters.
    if (kana) return Script::Japanese;
    if (hangul) return Script::Korean;
    if (han) return Script::Chinese;
    if (greek) return Script::Greek;
    if (cyrillic) return Script::Cyrillic;
    if (latin) return Script::CentralEuropean;
    if (other) return Script::Other;
    return Script::Western;
}

const char* ScriptName(Script script) {
    switch (script) {
        case Script::Western: return "Western European";
        case Script::CentralEuropean: return "Central European";
        case Script::Greek: return "Greek";
        case Script::Cyrillic: return "Cyrillic";
        case Script::Japanese: return "Japanese";
        case Script::Chinese: return "Chinese";
        case Script::Korean: return "Korean";
        default: return "other";
    }
}

FaceKind KindOfFace(std::u16string_view face) {
    // This list repeats every name in the kFixed tables and adds "Courier". A face added to one of
    // those tables must be added here too, or it will be taken for proportional.
    for (std::u16string_view fixed : {u"Courier New", u"Courier", u"Consolas", u"Lucida Console", u"MS Gothic",
                                      u"NSimSun", u"MingLiU", u"GulimChe"}) {
        if (EqualsIgnoreCase(face, fixed)) return FaceKind::FixedPitch;
    }
    return FaceKind::Proportional;
}

std::span<const char16_t* const> FacesFor(Script script, FaceKind kind) {
    const bool fixed = kind == FaceKind::FixedPitch;
    switch (script) {
        case Script::CentralEuropean:
        case Script::Greek:
        case Script::Cyrillic:
            // The two arrays differ in length and so in type. Naming the span on one arm gives the
            // conditional a common type to convert the other to. The arrays are static, so the
            // returned span stays valid.
            return fixed ? std::span<const char16_t* const>(kFixedLatin) : kGreekCyrillicLatin;
        case Script::Japanese: return fixed ? std::span<const char16_t* const>(kFixedJapanese) : kJapanese;
        case Script::Chinese: return fixed ? std::span<const char16_t* const>(kFixedChinese) : kChinese;
        case Script::Korean: return fixed ? std::span<const char16_t* const>(kFixedKorean) : kKorean;
        default: return {};
    }
}

}  // namespace text
