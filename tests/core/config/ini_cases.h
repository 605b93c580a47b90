// Configuration files and the answers that the system's profile functions give for them. The native
// tests run them through our reader; the Windows tests run them through our reader and through
// GetPrivateProfileStringW and require both to give these answers.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ini_cases {

using namespace std::string_literals;

// Selects the reader call that answers the query: ReadString, SectionExists or ValueExists. The
// switch in RunCase has no default, so a new operation needs its own branch there.
enum class Op { Value, SectionExists, ValueExists };

// One question and its expected answer; op decides whether value or exists is compared. A missing
// key and an empty one both read as "", so cases that must tell them apart add an existence query.
// RunCase ignores wineDiffers and holds our reader to the Windows answer.
struct Query {
    Op op;
    std::u16string section;
    std::u16string key;
    // The text after shaping: blanks trimmed, one enclosing pair of quotes removed, long text cut.
    std::u16string value;   // Op::Value
    // A section counts as existing only if it has a usable key; a bare header gives false.
    bool exists = false;    // the two existence tests
    // Set where Wine's profile functions answer otherwise than Windows: the reason, and our answer
    // (the one above) is the Windows one.
    const char* wineDiffers = nullptr;
};

inline Query Value(std::u16string section, std::u16string key, std::u16string value,
                   const char* wineDiffers = nullptr) {
    // The initializer is positional, so it must follow the field order of Query.
    return Query{Op::Value, std::move(section), std::move(key), std::move(value), false, wineDiffers};
}
// Takes no Wine reason, so a section query cannot be marked as differing there.
inline Query Section(std::u16string section, bool exists) {
    return Query{Op::SectionExists, std::move(section), u"", u"", exists, nullptr};
}
inline Query Exists(std::u16string section, std::u16string key, bool exists, const char* wineDiffers = nullptr) {
    return Query{Op::ValueExists, std::move(section), std::move(key), u"", exists, wineDiffers};
}

// The name becomes the gtest test name, so it must be unique in its list and use only letters,
// digits and underscores. The queries run in order against one reader, so later ones may be
// answered from what it has already parsed.
struct Case {
    const char* name;
    std::optional<std::string> bytes;  // nullopt: no file at all
    std::vector<Query> queries;
};

// Test names print the case's name rather than its bytes.
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Builds the file bytes by hand, so they do not depend on the host's byte order: the mark FF FE,
// then each unit low byte first. U+03BB becomes BB 03.
inline std::string Utf16Le(const std::u16string& text) {
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

// 3000 characters with a pattern, so that a cut in the wrong place shows.
inline std::string LongValue() {
    std::string v;
    // The letter follows from the index, so the cut is checkable: the last kept character, index
    // 2046, is 's' (2046 % 26 = 18), and a shift by one would end in another letter.
    for (int i = 0; i < 3000; ++i) v.push_back(static_cast<char>('a' + i % 26));
    return v;
}

// Widens byte by byte, which is right for ASCII only; other bytes would need decoding through a
// code page.
inline std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The reading rules that every configuration relies on.
inline std::vector<Case> ReadingRules() {
    // Blanks are trimmed before quotes are removed, so Inner keeps the blanks inside its quotes.
    // Only one matching pair goes: ""x"" becomes "x", while a lone or mixed quote stays. A key
    // ends at the first '=', so Eq==x= holds "=x=". Blanks inside a section name count, so "Two
    // Words" with two blanks finds nothing. Next after the long value shows that the cut does not
    // disturb the following line.
    return {
        {"EmptySectionEndsTheList",
         "[List_1]\r\nTitle=a\r\n[List_2]\r\n[List_3]\r\nTitle=c\r\n",
         {Section(u"List_1", true), Section(u"List_2", false), Section(u"List_3", true),
          Section(u"List_4", false)}},
        {"EmptyValueCountsAsPresent",
         "[Langs]\r\nLangKey1=de\r\nLangKey2=\r\nLangKey3=fr\r\n",
         {Exists(u"Langs", u"LangKey2", true), Value(u"Langs", u"LangKey2", u""),
          Exists(u"Langs", u"LangKey3", true), Exists(u"Langs", u"LangKey4", false),
          Exists(u"NoSuch", u"LangKey1", false)}},
        {"NamesIgnoreCase",
         "[LIST_1]\r\ntitle=txtCatalog\r\n",
         {Value(u"List_1", u"Title", u"txtCatalog"), Value(u"list_1", u"TITLE", u"txtCatalog"),
          Section(u"list_1", true), Exists(u"List_1", u"TITLE", true)}},
        {"SectionNamesTrimmedInsideBrackets",
         "[ List_1 ]\r\nTitle=a\r\n[\tList_2 ]\r\nTitle=b\r\n[  Two Words\t]\r\nk=v\r\n",
         {Section(u"List_1", true), Value(u"List_1", u"Title", u"a"), Section(u"List_2", true),
          Value(u"List_2", u"Title", u"b"), Value(u"Two Words", u"k", u"v"), Value(u"Two  Words", u"k", u""),
          Section(u"List_3", false)}},
        {"LongValueIsCut",
         "[S]\r\nK=" + LongValue() + "\r\nNext=1\r\n",
         {Value(u"S", u"K", Wide(LongValue().substr(0, 2047))), Value(u"S", u"Next", u"1")}},
        {"EnclosingQuotes",
         "[S]\r\nD=\"double\"\r\nS='single'\r\nMixed=\"mixed'\r\nInner=\" a b \"\r\n"
         "Lone=\"\r\nEmpty=\"\"\r\nMiddle=\"a\"b\"\r\nTwice=\"\"x\"\"\r\nOpenOnly=\"abc\r\n",
         {Value(u"S", u"D", u"double"), Value(u"S", u"S", u"single"), Value(u"S", u"Mixed", u"\"mixed'"),
          Value(u"S", u"Inner", u" a b "), Value(u"S", u"Lone", u"\""), Value(u"S", u"Empty", u""),
          Value(u"S", u"Middle", u"a\"b"), Value(u"S", u"Twice", u"\"x\""),
          Value(u"S", u"OpenOnly", u"\"abc")}},
        {"BlanksTrimmed",
         "[S]\r\n  Key  =   two  inner   blanks \t \r\n\tTab\t=\tv\t\r\nNone=\r\nEq==x=\r\n",
         {Value(u"S", u"Key", u"two  inner   blanks"), Value(u"S", u"Tab", u"v"), Value(u"S", u"None", u""),
          Value(u"S", u"Eq", u"=x=")}},
        {"Utf16LeWithMark",
         Utf16Le(u"[Texts_de]\r\ntxtTitle=Gr\u00FC\u00DFe \u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC\r\n"
                 u"[\u0393]\r\n\u03BA=\u03BB\r\n"),
         {Value(u"Texts_de", u"txtTitle", u"Gr\u00FC\u00DFe \u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC"),
          Value(u"\u0393", u"\u03BA", u"\u03BB"),
          Value(u"\u03B3", u"\u039A", u"\u03BB", "Wine folds only ASCII letters in names; Windows folds all")}},
        {"MissingFile",
         std::nullopt,
         {Value(u"List_1", u"Title", u""), Section(u"List_1", false), Exists(u"Langs", u"LangKey1", false)}},
    };
}

// Files that a hand-edited configuration may well contain.
inline std::vector<Case> AwkwardFiles() {
    // The first of duplicate sections and keys wins, so j in the second [s] is not found. In
    // BlankNames a nameless key hides later keys from the existence test but not from reads: after
    // gives "w" although Exists is false. A header name ends at the first ']' or, without one, at
    // the line's end. The s suffix on literals with NUL bytes is needed, as a plain literal would
    // end the string at the first NUL. The split before "e" keeps that letter out of the hex
    // escape \x9F.
    return {
        {"CommentLines",
         "[S]\r\n;c=1\r\n   ;indented=2\r\nk=v\r\n[T]\r\n;only=comment\r\n",
         {Value(u"S", u"k", u"v"),
          Value(u"S", u";c", u"", "Wine reads a ';' line as a key; for Windows it is a comment"),
          Value(u"S", u";indented", u"", "Wine reads a ';' line as a key; for Windows it is a comment"),
          Exists(u"S", u";c", false), Section(u"T", false)}},
        {"LinesWithoutEquals",
         "[S]\r\nbare\r\nk=v\r\n[T]\r\nonly bare\r\n",
         {Value(u"S", u"k", u"v"), Value(u"S", u"bare", u""), Exists(u"S", u"bare", false),
          Section(u"T", false)}},
        {"DuplicateSectionsAndKeys",
         "[S]\r\nk=1\r\nK=2\r\n[T]\r\nx=1\r\n[s]\r\nk=3\r\nj=4\r\n",
         {Value(u"S", u"k", u"1"), Value(u"T", u"x", u"1"), Value(u"S", u"j", u""),
          Exists(u"S", u"j", false)}},
        {"BlankNames",
         "[S]\r\nk=v\r\n=orphan\r\nafter=w\r\n[T]\r\n  =x\r\n",
         {Value(u"S", u"k", u"v"), Value(u"S", u"after", u"w"), Exists(u"S", u"k", true),
          Exists(u"S", u"after", false), Section(u"T", false)}},
        {"StrayWhitespace",
         "\r\n\r\n   [S]   \r\n\r\n   k   =   v   \r\n\t\r\n  j=w\r\n",
         {Value(u"S", u"k", u"v"), Value(u"S", u"j", u"w"), Section(u"S", true)}},
        {"LoneCrLineEnds",
         "[S]\rk=v\rj=w\r[T]\rx=y",
         {Value(u"S", u"k", u"v"), Value(u"S", u"j", u"w"), Value(u"T", u"x", u"y")}},
        {"LoneLfLineEnds",
         "[S]\nk=v\n\n[T]\nx=y\n",
         {Value(u"S", u"k", u"v"), Value(u"T", u"x", u"y")}},
        {"HeaderWithTrailingText",
         "[S] trailing text\r\nk=v\r\n",
         {Value(u"S", u"k", u"v"), Section(u"S", true)}},
        {"KeysBeforeFirstSection",
         "k=v\r\n[S]\r\nx=1\r\n",
         {Value(u"", u"k", u"", "Wine puts keys before the first header into the section \"\""),
          Value(u"S", u"k", u""), Value(u"S", u"x", u"1")}},
        {"HeaderWithoutClosingBracket",
         "[S]\r\nk=1\r\n[T\r\nk=2\r\n",
         {Value(u"T", u"k", u"2", "Wine ignores a header without ']'"),
          Value(u"S", u"k", u"1")}},
        {"HeaderWithTwoClosingBrackets",
         "[A]B]\r\nk=v\r\n",
         {Value(u"A", u"k", u"v", "Wine ends the section name at the last ']'")}},
        {"Utf16BeMark",
         "\xFE\xFF\0[\0S\0]\0\r\0\n\0k\0=\0v\0\r\0\n"s,
         {Value(u"S", u"k", u"", "Wine decodes UTF-16BE; Windows reads nothing")}},
        // Windows would read this file as ANSI and glue the mark to "[S]"; we read UTF-8 on purpose,
        // as Wine does, so that files saved by current editors work.
        {"Utf8WithMark",
         "\xEF\xBB\xBF[S]\r\nk=Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\r\n",
         {Value(u"S", u"k", u"Gr\u00FC\u00DFe \u20AC"), Section(u"S", true)}},
        {"ValueCutAtNul",
         "[S]\r\nk=ab\0cd\r\nj=x\r\n"s,
         {Value(u"S", u"k", u"ab"), Value(u"S", u"j", u"x")}},
    };
}

}  // namespace ini_cases
