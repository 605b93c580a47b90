/*
 * Tells which Windows ANSI code pages can hold a run of bytes, whether two of them show it alike,
 * and which one a language needs. Everything starts from the fixed array of pages, and lookups
 * hand out pointers into it, so they stay valid while the program runs. Single-byte pages are
 * decoded through a table of their upper 128 bytes. Double-byte pages are only checked for
 * well-formed pairs, so comparing readings works on single-byte pages alone, apart from the
 * shortcuts for equal pages and ASCII.
 */
#include "code_pages.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace setupcheck {
namespace tables {
// Each table covers bytes 0x80 to 0xFF and is indexed with the byte minus 0x80. An entry of zero
// marks a byte that the page leaves undefined.
extern const char16_t kSingle874[128], kSingle1250[128], kSingle1251[128], kSingle1252[128], kSingle1253[128],
    kSingle1254[128], kSingle1255[128], kSingle1256[128], kSingle1257[128], kSingle1258[128];
// One letter for each byte from 0x80: 'S' is a character by itself, 'L' the first byte of a pair,
// and Fits refuses whatever else stands there.
extern const char kKinds932[], kKinds936[], kKinds949[], kKinds950[];
// Sets of allowed second bytes, one bit for each of the 256 values in eight words of 32 bits.
extern const unsigned kTrails932[8], kTrails936[8], kTrails949[8], kTrails950[8];
}  // namespace tables

namespace {

using text::Script;

// A page added here also needs a case in SingleTable or DoubleTables: their defaults would
// otherwise give it the tables of 1258 or 950.
constexpr AnsiCodePage kPages[] = {
    {1252, "Western European", false, Script::Western},
    {1250, "Central European", false, Script::CentralEuropean},
    {1251, "Cyrillic", false, Script::Cyrillic},
    {1253, "Greek", false, Script::Greek},
    {1254, "Turkish", false, Script::CentralEuropean},
    {1255, "Hebrew", false, Script::Other},
    {1256, "Arabic", false, Script::Other},
    {1257, "Baltic", false, Script::CentralEuropean},
    {1258, "Vietnamese", false, Script::CentralEuropean},
    {874, "Thai", false, Script::Other},
    {932, "Japanese", true, Script::Japanese},
    {936, "Simplified Chinese", true, Script::Chinese},
    {949, "Korean", true, Script::Korean},
    {950, "Traditional Chinese", true, Script::Chinese},
};

// Expects the number of a single-byte page from kPages; the default is how 1258 is reached, not an
// error case.
const char16_t* SingleTable(int number) {
    switch (number) {
        case 874: return tables::kSingle874;
        case 1250: return tables::kSingle1250;
        case 1251: return tables::kSingle1251;
        case 1252: return tables::kSingle1252;
        case 1253: return tables::kSingle1253;
        case 1254: return tables::kSingle1254;
        case 1255: return tables::kSingle1255;
        case 1256: return tables::kSingle1256;
        case 1257: return tables::kSingle1257;
        default: return tables::kSingle1258;
    }
}

// Expects 932, 936, 949 or 950; the last one is reached through the default. The pair holds the
// kinds first, then the second bytes.
std::pair<const char*, const unsigned*> DoubleTables(int number) {
    switch (number) {
        case 932: return {tables::kKinds932, tables::kTrails932};
        case 936: return {tables::kKinds936, tables::kTrails936};
        case 949: return {tables::kKinds949, tables::kTrails949};
        default: return {tables::kKinds950, tables::kTrails950};
    }
}

// The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass as
// ASCII. Empty input counts as ASCII.
bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Language keys as authors write them, after lower-casing and dropping "-" and "_": the whole key
// first, then its first two letters (so "engb", "dech" and "ptbr" find their language).
struct LanguageCodePage {
    const char* key;
    int codePage;
};
// Keys must be in lower case without "-" or "_", because they are compared with a key already
// brought to that form. Each number must occur in kPages, or the language finds nothing.
constexpr LanguageCodePage kLanguages[] = {
    // Whole keys: the Chinese variants and the three-letter abbreviations Windows uses.
    {"zhcn", 936}, {"zhsg", 936}, {"zhhans", 936}, {"chs", 936}, {"zhtw", 950}, {"zhhk", 950}, {"zhmo", 950},
    {"zhhant", 950}, {"cht", 950}, {"jpn", 932}, {"kor", 949}, {"plk", 1250}, {"csy", 1250}, {"hun", 1250},
    {"rus", 1251}, {"ukr", 1251}, {"ell", 1253}, {"trk", 1254}, {"deu", 1252}, {"enu", 1252}, {"eng", 1252},
    {"fra", 1252}, {"ita", 1252}, {"esp", 1252}, {"nld", 1252},
    // Two-letter language codes.
    {"pl", 1250}, {"cs", 1250}, {"sk", 1250}, {"hu", 1250}, {"sl", 1250}, {"hr", 1250}, {"ro", 1250},
    {"sq", 1250}, {"bs", 1250}, {"ru", 1251}, {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"mk", 1251},
    {"kk", 1251}, {"en", 1252}, {"de", 1252}, {"fr", 1252}, {"it", 1252}, {"es", 1252}, {"pt", 1252},
    {"nl", 1252}, {"da", 1252}, {"sv", 1252}, {"no", 1252}, {"nb", 1252}, {"nn", 1252}, {"fi", 1252},
    {"is", 1252}, {"ca", 1252}, {"ga", 1252}, {"eu", 1252}, {"gl", 1252}, {"af", 1252}, {"id", 1252},
    {"ms", 1252}, {"el", 1253}, {"tr", 1254}, {"az", 1254}, {"he", 1255}, {"iw", 1255}, {"ar", 1256},
    {"fa", 1256}, {"ur", 1256}, {"et", 1257}, {"lv", 1257}, {"lt", 1257}, {"vi", 1258}, {"th", 874},
    {"ja", 932}, {"jp", 932}, {"ko", 949},
};

const AnsiCodePage* LookUp(std::string_view key) {
    for (const LanguageCodePage& l : kLanguages) {
        if (key == l.key) return FindCodePage(l.codePage);
    }
    return nullptr;
}

}  // namespace

std::span<const AnsiCodePage> AnsiCodePages() { return kPages; }

const AnsiCodePage* FindCodePage(int number) {
    for (const AnsiCodePage& page : kPages) {
        if (page.number == number) return &page;
    }
    return nullptr;
}

// A single-byte page fits when its reading succeeds. A double-byte page is walked byte by byte,
// with a pair taken as one step; empty input fits.
bool Fits(const AnsiCodePage& page, std::string_view bytes) {
    if (!page.doubleByte) return ReadSingleByte(page, bytes).has_value();
    auto [kinds, trails] = DoubleTables(page.number);
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) continue;
        char kind = kinds[b - 0x80];
        if (kind == 'S') continue;
        // Refuses an undefined byte and also a first byte at the very end, whose partner is
        // missing. The length test must come before the next byte is read.
        if (kind != 'L' || i + 1 >= bytes.size()) return false;
        // Moving the index here consumes the second byte, so the loop does not judge it again as a
        // character of its own.
        auto t = static_cast<unsigned char>(bytes[++i]);
        // Picks the word, then the bit: for 0x81, which is 129, that is word 4 and bit 1.
        if (!(trails[t / 32] & (1u << (t % 32)))) return false;
    }
    return true;
}

std::optional<std::u16string> ReadSingleByte(const AnsiCodePage& page, std::string_view bytes) {
    if (page.doubleByte) return std::nullopt;
    const char16_t* table = SingleTable(page.number);
    std::u16string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        // ASCII stands for itself in these pages; 0xE9 is looked up at index 105.
        char16_t wide = b < 0x80 ? b : table[b - 0x80];
        // One undefined byte spoils the whole text, with no replacement character. A NUL byte in
        // the input gives zero as well and ends the reading the same way.
        if (wide == 0) return std::nullopt;
        text.push_back(wide);
    }
    return text;
}

bool SameReading(const AnsiCodePage& a, const AnsiCodePage& b, std::string_view bytes) {
    if (a.number == b.number || IsAscii(bytes)) return true;
    if (a.doubleByte || b.doubleByte) return false;
    std::optional<std::u16string> first = ReadSingleByte(a, bytes);
    // The test of first is needed because two empty optionals compare equal: bytes that neither
    // page can read would otherwise count as the same reading.
    return first && first == ReadSingleByte(b, bytes);
}

// "pt-BR" becomes "ptbr", is not found whole, and its first two letters "pt" give 1252; "zh-TW"
// becomes "zhtw" and gives 950 at once.
const AnsiCodePage* CodePageOfLanguage(std::string_view key) {
    std::string plain;
    for (char c : key) {
        if (c == '-' || c == '_') continue;
        // tolower is undefined for negative values other than EOF, so the character goes through
        // unsigned char first.
        plain.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    // The whole key has to be tried first: "chs" and "cht" have no two-letter entry to fall back
    // on, and the Chinese variants differ only after "zh".
    if (const AnsiCodePage* whole = LookUp(plain)) return whole;
    // "zh" alone says neither simplified nor traditional.
    if (plain.size() > 2 && plain.compare(0, 2, "zh") != 0) return LookUp(std::string_view(plain).substr(0, 2));
    return nullptr;
}

std::string Describe(const AnsiCodePage& page) { return std::to_string(page.number) + " (" + page.name + ")"; }

}  // namespace setupcheck
