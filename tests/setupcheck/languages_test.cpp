// Languages beyond Western Europe: 8-bit files read in other code pages, languages that need different
// code pages, letters lost when the file was saved, and the face each language shows in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "setupcheck.h"
#include "code_pages.h"

namespace {

namespace fs = std::filesystem;
using setupcheck::Finding;
using setupcheck::Severity;

// The pointers lead into the report's own findings, in the report's order. The report must outlive
// them, so keep it in a variable and do not pass a temporary.
std::vector<const Finding*> Of(const setupcheck::Report& report, Severity severity, const std::string& check) {
    std::vector<const Finding*> found;
    for (const Finding& f : report.findings) {
        if (f.severity == severity && f.check == check) found.push_back(&f);
    }
    return found;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// "Setup.ini:57:13 [Texts_fr] txtInfoLong": the line and column an editor opens, and the entry.
std::string Where(const Finding& f) {
    // A finding about the whole file has neither section nor key, and then the place stands alone
    // without a trailing blank.
    std::string entry = f.place.section.empty() ? "" : " [" + f.place.section + "]";
    if (!f.place.key.empty()) entry += " " + f.place.key;
    return setupcheck::FormatPlace(f.place) + entry;
}

TEST(CodePages, LanguageKeysNameTheirCodePage) {
    struct Case {
        const char* key;
        int codePage;  // 0: the key says nothing clear
    };
    // Case and separators make no difference: "zhcn" and "zh-CN" give the same page. A bare "zh"
    // gives none, since simplified Chinese needs 936 and traditional Chinese 950.
    const Case cases[] = {
        {"pl", 1250},  {"PL", 1250},    {"cs", 1250},   {"ru", 1251},   {"uk", 1251}, {"de", 1252},
        {"engb", 1252}, {"en-US", 1252}, {"ptbr", 1252}, {"el", 1253},   {"tr", 1254}, {"he", 1255},
        {"ar", 1256},  {"lt", 1257},    {"vi", 1258},   {"th", 874},    {"ja", 932},  {"jpn", 932},
        {"zhcn", 936}, {"zh-CN", 936},  {"zh_Hans", 936}, {"chs", 936}, {"zhtw", 950}, {"zh-HK", 950},
        {"ko", 949},   {"zh", 0},       {"xx", 0},      {"", 0},        {"lang1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The result is null for a key that names no language, which the comparison below turns
        // into 0.
        const setupcheck::AnsiCodePage* page = setupcheck::CodePageOfLanguage(c.key);
        EXPECT_EQ(page ? page->number : 0, c.codePage);
    }
}

TEST(CodePages, WhichCodePagesHoldBytesAndReadThemAlike) {
    // Dereferences what FindCodePage returns, so use it just for code pages that the checker
    // knows.
    const auto& cp = [](int number) { return *setupcheck::FindCodePage(number); };
    struct Case {
        const char* what;
        std::string bytes;
        int page;
        bool fits;
    };
    // Some strings are split because a hex escape takes in every hex digit that follows: "\xF1cz"
    // would swallow the "c". In the double-byte pages a first byte needs a valid second one, so
    // "\x93\xFA\x96" fails at its last byte, while 0xB1 is a whole character in 932.
    const Case fitting[] = {
        {"ASCII fits everywhere", "Exit", 950, true},
        {"Polish l with stroke in 1250", "Zako\xF1" "cz \xB3", 1250, true},
        {"a byte 1252 leaves undefined", "a\x81z", 1252, false},
        {"a Shift-JIS pair", "\x93\xFA\x96\x7B", 932, true},
        {"a Shift-JIS first byte at the end", "\x93\xFA\x96", 932, false},
        {"a Shift-JIS first byte before ASCII it cannot take", "\x93\x0A", 932, false},
        {"a half-width katakana alone", "\xB1", 932, true},
        {"a byte Big5 never uses first", "\x80" "a", 950, false},
    };
    for (const Case& c : fitting) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(setupcheck::Fits(cp(c.page), c.bytes), c.fits);
    }
    // The same three bytes under two code pages: 0xF3 is ó in both, the other two bytes differ.
    // This is how text saved on one Windows turns into other letters on another.
    EXPECT_EQ(*setupcheck::ReadSingleByte(cp(1250), "\xB3\xF3\xBF"), u"łóż");
    EXPECT_EQ(*setupcheck::ReadSingleByte(cp(1252), "\xB3\xF3\xBF"), u"³ó¿");
    EXPECT_EQ(*setupcheck::ReadSingleByte(cp(1251), "\xC4\xE0"), u"Да");
    // A double-byte page gives no value at all, even for plain ASCII, so callers have to test the
    // result before they use it.
    EXPECT_FALSE(setupcheck::ReadSingleByte(cp(932), "a").has_value());

    // The answer depends on the bytes at hand, not on the pages as a whole: 1250 and 1252 agree on
    // 0xF6 and 0xDF but not on 0xE0.
    EXPECT_TRUE(setupcheck::SameReading(cp(1250), cp(1252), "Sch\xF6n \xDF")) << "o umlaut and sharp s alike";
    EXPECT_FALSE(setupcheck::SameReading(cp(1250), cp(1252), "voil\xE0")) << "a grave is r acute in 1250";
    EXPECT_TRUE(setupcheck::SameReading(cp(932), cp(936), "plain")) << "ASCII reads alike everywhere";
    EXPECT_FALSE(setupcheck::SameReading(cp(932), cp(936), "\x93\xFA"));
    EXPECT_TRUE(setupcheck::SameReading(cp(932), cp(932), "\x93\xFA"));
}

// The five-language medium (en, de, fr, pl, ja): as UTF-16 it is clean, with a note on the faces of
// Polish and Japanese; saved as ANSI on a Polish or a Japanese Windows, its languages need different
// code pages, and the letters the saving code page lacked are gone.
TEST(Languages, FiveLanguagesSavedAsUnicodeAndAsAnsi) {
    struct Case {
        const char* medium;
        std::vector<std::string> errorParts;  // of the one error, empty: none
        std::vector<std::string> lostPlaces;  // the warnings about lost letters, at the first "?" of each language
    };
    // The columns count from the start of the line. "LangDesc5=" has 10 characters, so column 11
    // is the first one of the value; "LangDesc3=" is as long, so column 15 is the fifth, and
    // "txtInfoLong=" puts the first at 13.
    const Case cases[] = {
        {"five_languages", {}, {}},
        {"five_languages_cp1250",
         {"need different code pages", "de and fr need 1252 (Western European)", "ja needs 932 (Japanese)",
          "pl needs 1250 (Central European)", "UTF-16 little-endian", "UTF-8 with a byte-order mark"},
         {"Setup.ini:57:13 [Texts_fr] txtInfoLong", "Setup.ini:12:11 [Langs] LangDesc5"}},
        {"five_languages_cp932",
         {"need different code pages", "de and fr need 1252 (Western European)", "ja needs 932 (Japanese)",
          "pl needs 1250 (Central European)", "UTF-16 little-endian"},
         {"Setup.ini:44:13 [Texts_de] txtInfoLong", "Setup.ini:8:15 [Langs] LangDesc3",
          "Setup.ini:67:12 [Texts_pl] txtTitle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.medium);
        setupcheck::Report report = setupcheck::CheckMedium(fs::path(SETUPCHECK_MEDIA) / c.medium, {});
        const std::string all = setupcheck::FormatHuman(report);
        std::vector<const Finding*> errors = Of(report, Severity::Error, "encoding");
        // Counts the errors of every check, not just those about the encoding, so an unrelated
        // error in the medium fails here too.
        EXPECT_EQ(report.Count(Severity::Error), c.errorParts.empty() ? 0u : 1u) << all;
        // The size is tested again because EXPECT_EQ does not stop the test, and errors[0] must
        // exist.
        if (!c.errorParts.empty() && errors.size() == 1) {
            for (const std::string& part : c.errorParts) {
                EXPECT_TRUE(Has(errors[0]->message, part)) << part << "\n" << all;
            }
        }
        std::vector<std::string> lost;
        // Other encoding warnings may stand beside these, so the message picks out the ones about
        // lost letters.
        for (const Finding* f : Of(report, Severity::Warning, "encoding")) {
            if (Has(f->message, "hold \"?\" where letters were")) lost.push_back(Where(*f));
        }
        EXPECT_EQ(lost, c.lostPlaces) << all;
    }
}

TEST(Languages, AnEightBitFileOfOneCodePageIsAWarningThatNamesWhereItShows) {
    // German and French saved as ANSI on a German Windows: right wherever the code page reads them alike.
    const fs::path dir = fs::temp_directory_path() / "setupcheck-ansi-de-fr";
    fs::create_directories(dir);
    {
        // The inner block closes the stream, so the whole file is on disk before CheckMedium reads
        // it.
        std::ofstream ini(dir / "Setup.ini", std::ios::binary);
        // 0xE7 is ç and 0xDF is ß in both 1252 and 1250, so both pages show these texts as
        // written. The literals are split after the escapes because "a" and "e" are hex digits
        // too.
        ini << "[Langs]\r\nLangKey1=de\r\nLangDesc1=Deutsch\r\nLangKey2=fr\r\nLangDesc2=Fran\xE7" "ais\r\n"
               "[Texts_de]\r\ntxtExit=Schlie\xDF" "en\r\n[Texts_fr]\r\ntxtExit=Quitter\r\n";
    }
    setupcheck::Report report = setupcheck::CheckMedium(dir, {});
    // Deleted before the assertions, since a failing ASSERT returns at once and would leave the
    // folder behind. The report holds what the checks below need.
    fs::remove_all(dir);
    std::vector<const Finding*> warnings = Of(report, Severity::Warning, "encoding");
    ASSERT_EQ(warnings.size(), 1u) << setupcheck::FormatHuman(report);
    EXPECT_TRUE(Has(warnings[0]->message, "the texts of de and fr show as written only where that is 1252 (Western "
                                          "European), 1250 (Central European)"))
        << warnings[0]->message;
    EXPECT_EQ(Where(*warnings[0]), "Setup.ini:5:15") << "the c cedilla of LangDesc2, the first letter beyond ASCII";
    EXPECT_EQ(Of(report, Severity::Error, "encoding").size(), 0u) << setupcheck::FormatHuman(report);
}

TEST(Languages, WithoutARecognisableKeyTheReadingsOfEachCodePageAreShown) {
    // Polish saved as ANSI on a Polish Windows under a key that names no language.
    const fs::path dir = fs::temp_directory_path() / "setupcheck-ansi-unknown-key";
    fs::create_directories(dir);
    {
        std::ofstream ini(dir / "Setup.ini", std::ios::binary);
        // "lang1" gives no code page, so the checker cannot tell which reading was meant and has
        // to show several. The four bytes are żółć in 1250 and ¿ó³æ in 1252.
        ini << "[Langs]\rLangKey1=lang1\r[Texts_lang1]\rtxtExit=\xBF\xF3\xB3\xE6\r";
    }
    setupcheck::Report report = setupcheck::CheckMedium(dir, {});
    fs::remove_all(dir);
    std::vector<const Finding*> warnings = Of(report, Severity::Warning, "encoding");
    ASSERT_EQ(warnings.size(), 1u) << setupcheck::FormatHuman(report);
    const std::string& message = warnings[0]->message;
    EXPECT_EQ(Where(*warnings[0]), "Setup.ini:4:9 [Texts_lang1] txtExit") << "lone CRs end lines too";
    EXPECT_TRUE(Has(message, "[Texts_lang1] txtExit reads")) << message;
    EXPECT_TRUE(Has(message, "\"żółć\" in 1250 (Central European)")) << message;
    EXPECT_TRUE(Has(message, "\"¿ó³æ\" in 1252 (Western European)")) << message;
    EXPECT_TRUE(Has(message, "UTF-16 little-endian")) << message;
    EXPECT_TRUE(Of(report, Severity::Error, "encoding").empty()) << "one language cannot need two code pages";
}

TEST(Languages, EveryLanguageBeyondWesternEuropeGetsANoteOnItsFace) {
    setupcheck::Report report = setupcheck::CheckMedium(fs::path(SETUPCHECK_EXAMPLES) / "languages-medium", {});
    EXPECT_EQ(report.Count(Severity::Error), 0u) << setupcheck::FormatHuman(report);
    struct Expected {
        const char* place;
        const char* part;
    };
    // In the order of the sections in the file, as the loop compares by index. Three entries spell
    // out the faces that Setup.exe falls back to; for the others the name of the script is enough.
    const Expected expected[] = {
        {"Setup.ini:40:1 [Texts_ja]", "Japanese letters: Setup.exe shows them in Arial Unicode MS where that face is "
                                  "installed (some Office versions bring it), otherwise in the first of Meiryo UI, "
                                  "Meiryo, MS UI Gothic or MS PGothic"},
        {"Setup.ini:61:1 [Texts_zhcn]", "Chinese letters"},
        {"Setup.ini:82:1 [Texts_ko]", "Korean letters: Setup.exe shows them in Arial Unicode MS where that face is "
                                  "installed (some Office versions bring it), otherwise in the first of Malgun "
                                  "Gothic or Gulim"},
        {"Setup.ini:103:1 [Texts_el]", "Greek letters"},
        {"Setup.ini:124:1 [Texts_ru]", "Cyrillic letters"},
        {"Setup.ini:145:1 [Texts_pl]", "Central European letters: Setup.exe shows them in Arial Unicode MS where that "
                                  "face is installed (some Office versions bring it), otherwise in the first of "
                                  "Arial"},
    };
    std::vector<const Finding*> notes = Of(report, Severity::Note, "fonts");
    // ASSERT, because the loop indexes expected with the count of notes and would run past its end
    // if there were more.
    ASSERT_EQ(notes.size(), std::size(expected)) << setupcheck::FormatHuman(report);
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(Where(*notes[i]), expected[i].place) << "at the section's header";
        EXPECT_TRUE(Has(notes[i]->message, expected[i].part)) << notes[i]->message;
    }
}

// The template and the demo medium, both UTF-16 in Western languages, pass clean with the files their
// entries start pretended present.
TEST(Languages, TemplateAndDemoStayClean) {
    struct Case {
        const char* medium;
        // Paths within the medium, written with backslashes as in the snippets. They stand for
        // installers and manuals that are not stored with the examples and would otherwise be
        // reported as missing.
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"template",
         {"Product\\Setup.exe", "Product\\x64\\Setup.exe", "CAD\\Setup.exe", "Docs\\manual-engb.pdf",
          "Docs\\manual-de.pdf",
          "Docs\\readme-engb.html", "Docs\\readme-de.html"}},
        {"demo-medium", {"Installers\\DemoInstaller.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.medium);
        setupcheck::Options options;
        options.extraFiles = c.files;
        setupcheck::Report report = setupcheck::CheckMedium(fs::path(SETUPCHECK_EXAMPLES) / c.medium, options);
        EXPECT_EQ(report.Count(Severity::Error), 0u) << setupcheck::FormatHuman(report);
        EXPECT_EQ(report.Count(Severity::Warning), 0u) << setupcheck::FormatHuman(report);
        // Other notes may appear; just the one about faces must not, since Western languages need
        // no other face.
        EXPECT_TRUE(Of(report, Severity::Note, "fonts").empty()) << setupcheck::FormatHuman(report);
    }
}

}  // namespace
