// An 8-bit configuration file (no byte-order mark, bytes above 127) on Windows of other code pages.
//
// Setup.exe reads such a file in the ANSI code page of the customer's Windows, so its texts show as
// written only where that code page is the one the author's editor saved in, or one that reads the
// same bytes alike. The code page the file was saved in follows from the language keys where they are
// recognisable ("pl" needs 1250, "ja" 932): the one under which most languages read as their own code
// page reads them. Letters the saving code page lacked are gone from the file: an editor writes "?"
// for them, which shows as "?" inside words or as runs of "?".
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>

#include "checks.h"
#include "code_pages.h"
#include "core/text/wide.h"

namespace setupcheck {
namespace {

// One text of a language as the file holds it.
struct RawText {
    std::string section;
    std::string key;
    std::string bytes;
};

struct Language {
    std::string key;
    const AnsiCodePage* own = nullptr;  // from the key; null when it is not recognisable
    std::vector<RawText> texts;
};

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool EqualsAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The line of a byte, counted from 1; CR LF, a lone CR and a lone LF each end a line.
int LineAt(std::string_view bytes, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
    }
    return line;
}

// The texts of every language (its Texts_ section and its LangDesc), as bytes: the reader's texts are
// already converted. The first value of a key counts, as the reader takes it.
std::vector<Language> LanguagesOf(const Medium& medium) {
    std::vector<Language> languages;
    for (const config::TLangInfo& lang : medium.Langs()) {
        languages.push_back(Language{lang.Key, CodePageOfLanguage(lang.Key), {}});
    }
    std::string_view bytes = medium.Bytes();
    std::string section;
    std::set<std::pair<std::string, std::string>> seen;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view text = Trim(bytes.substr(start, end - start));
        start = end + (bytes.substr(end, 2) == "\r\n" ? 2 : 1);
        if (!text.empty() && text.front() == '[') {
            size_t close = text.find(']');
            section = std::string(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            continue;
        }
        size_t equals = text.find('=');
        if (equals == std::string_view::npos || text.front() == ';') continue;
        std::string key(Trim(text.substr(0, equals)));
        RawText raw{section, key, std::string(Trim(text.substr(equals + 1)))};
        std::string folded = key;
        for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string foldedSection = section;
        for (char& c : foldedSection) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!seen.insert({foldedSection, folded}).second) continue;
        if (EqualsAsciiCase(section, "Langs") && folded.rfind("langdesc", 0) == 0) {
            size_t n = std::strtoul(folded.c_str() + 8, nullptr, 10);
            if (n >= 1 && n <= languages.size()) languages[n - 1].texts.push_back(raw);
            continue;
        }
        for (Language& language : languages) {
            if (EqualsAsciiCase(section, "Texts_" + language.key)) language.texts.push_back(raw);
        }
    }
    return languages;
}

bool HasEightBit(const Language& language) {
    return std::any_of(language.texts.begin(), language.texts.end(),
                       [](const RawText& t) { return !IsAscii(t.bytes); });
}

// A place in a text of the file: the text and the offset of a byte in its value.
struct TextAt {
    const RawText* text = nullptr;
    size_t offset = 0;
};

// "?" where a letter was: at the start of a text, before a letter, after one and before punctuation
// ("voil?."), or two and more in a row. A question mark that ends a sentence is followed by a blank, a
// quote or nothing.
TextAt FirstLostLetters(const Language& language) {
    auto letter = [](unsigned char c) { return std::isalnum(c) || c >= 0x80; };
    for (const RawText& t : language.texts) {
        const std::string& b = t.bytes;
        for (size_t i = 0; i < b.size(); ++i) {
            if (b[i] != '?') continue;
            auto next = static_cast<unsigned char>(i + 1 < b.size() ? b[i + 1] : ' ');
            auto previous = static_cast<unsigned char>(i > 0 ? b[i - 1] : ' ');
            bool punctuation = std::string_view(".,;:").find(static_cast<char>(next)) != std::string_view::npos;
            if (i == 0 || next == '?' || letter(next) || (letter(previous) && punctuation)) {
                return TextAt{&t, i};
            }
        }
    }
    return {};
}

// The first byte beyond ASCII of a value.
size_t FirstEightBit(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
    return i;
}

// The place of a byte in a value, as the reader places the value (in Windows-1252, one byte one
// character), so that an editor opens the file there.
Place PlaceOf(const Findings& findings, const TextAt& at) {
    return findings.At(text::Utf8ToWide(at.text->section), text::Utf8ToWide(at.text->key),
                       static_cast<int>(at.offset) + 1);
}

bool Shows(const AnsiCodePage& page, const AnsiCodePage& source, const Language& language) {
    return std::all_of(language.texts.begin(), language.texts.end(), [&](const RawText& t) {
        return Fits(page, t.bytes) && SameReading(page, source, t.bytes);
    });
}

// The code page the file was saved in: the one under which the most languages with recognisable keys
// and letters beyond ASCII read as their own code page reads them; null when no key tells.
const AnsiCodePage* SavedIn(const std::vector<Language>& languages, std::string_view bytes) {
    const AnsiCodePage* best = nullptr;
    int bestScore = 0;
    for (const AnsiCodePage& page : AnsiCodePages()) {
        if (!Fits(page, bytes)) continue;
        int score = 0;
        for (const Language& language : languages) {
            if (language.own && HasEightBit(language) && Shows(page, *language.own, language)) ++score;
        }
        if (score > bestScore) {
            best = &page;
            bestScore = score;
        }
    }
    return best;
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        out += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    }
    return out;
}

std::string CodePageList(const std::vector<const AnsiCodePage*>& pages) {
    std::vector<std::string> names;
    for (const AnsiCodePage* page : pages) names.push_back(Describe(*page));
    return Join(names);
}

constexpr const char* kSaveInstead =
    "Save the file as UTF-16 little-endian (\"Unicode\") or as UTF-8 with a byte-order mark, which every "
    "Windows reads alike";

std::string Quoted(std::u16string_view text) {
    constexpr size_t kShown = 60;
    return "\"" + Utf8(text.substr(0, kShown)) + (text.size() > kShown ? "...\"" : "\"");
}

// The bytes as the code page reads them; in Windows-1252 where it cannot tell.
std::string Quoted(std::string_view bytes, const AnsiCodePage& page, const Medium& medium) {
    std::optional<std::u16string> text = ReadSingleByte(page, bytes);
    return Quoted(text ? *text : medium.Ansi().ToWide(bytes));
}

// Without a recognisable key: how the first text beyond ASCII reads in each single-byte code page it
// fits, so the author sees which reading is the one written.
void ReportReadings(const std::vector<Language>& languages, Findings& findings) {
    for (const Language& language : languages) {
        for (const RawText& t : language.texts) {
            if (IsAscii(t.bytes)) continue;
            std::map<std::u16string, std::vector<const AnsiCodePage*>> readings;
            std::vector<std::string> doubleByte;
            for (const AnsiCodePage& page : AnsiCodePages()) {
                if (!Fits(page, t.bytes)) continue;
                if (page.doubleByte) doubleByte.push_back(std::to_string(page.number));
                else readings[*ReadSingleByte(page, t.bytes)].push_back(&page);
            }
            std::vector<std::string> parts;
            for (const auto& [text, pages] : readings) parts.push_back(Quoted(text) + " in " + CodePageList(pages));
            std::string message = "the file has no byte-order mark and holds letters beyond ASCII, so Setup.exe reads "
                                  "it in the ANSI code page of the customer's Windows, and the texts show as written "
                                  "only where that is the code page they were saved in. [" + t.section + "] " + t.key +
                                  " reads " + Join(parts);
            if (!doubleByte.empty()) message += ", and as East Asian characters in " + Join(doubleByte);
            message += ". " + std::string(kSaveInstead);
            findings.Add(Severity::Warning, "encoding", PlaceOf(findings, TextAt{&t, FirstEightBit(t.bytes)}), message);
            return;
        }
    }
}

}  // namespace

void CheckCodePages(const Medium& medium, Findings& findings) {
    std::string_view bytes = medium.Bytes();
    const bool marked =
        bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF" || bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (marked) return;
    if (IsAscii(bytes) || TextsMisread(medium)) return;  // UTF-8 without its mark has a finding of its own
    std::vector<Language> languages = LanguagesOf(medium);
    const AnsiCodePage* source = SavedIn(languages, bytes);
    if (!source) {
        ReportReadings(languages, findings);
        return;
    }

    // For every language, the code pages that show its texts as the file means them.
    struct Need {
        const Language* language;
        std::vector<const AnsiCodePage*> pages;
    };
    std::vector<Need> needs;
    for (const Language& language : languages) {
        Need need{&language, {}};
        const TextAt lostAt = language.own && language.own != source ? FirstLostLetters(language) : TextAt{};
        const RawText* lost = lostAt.text;
        for (const AnsiCodePage& page : AnsiCodePages()) {
            if (lost ? &page == language.own : !HasEightBit(language) || Shows(page, *source, language)) {
                need.pages.push_back(&page);
            }
        }
        if (lost) {
            findings.Add(Severity::Warning, "encoding", PlaceOf(findings, lostAt),
                         "the texts of the language " + language.key + " hold \"?\" where letters were (" +
                             Quoted(lost->bytes, *source, medium) + "): the file was saved in the code page " +
                             Describe(*source) + ", which lacks the letters of " + language.key +
                             ", so they are lost in the file itself (" + language.key + " needs the code page " +
                             Describe(*language.own) + "). Type them again after saving the file as UTF-16 "
                             "little-endian (\"Unicode\") or as UTF-8 with a byte-order mark");
        }
        if (HasEightBit(language) || lost) needs.push_back(std::move(need));
    }
    if (needs.empty()) return;

    // The whole file's findings point at its first byte beyond ASCII.
    size_t first = FirstEightBit(bytes);
    size_t lineStart = bytes.find_last_of("\r\n", first == 0 ? 0 : first - 1);
    lineStart = lineStart == std::string_view::npos || first == 0 ? 0 : lineStart + 1;
    Place file = findings.File();
    file.line = LineAt(bytes, first);
    file.column = static_cast<int>(first - lineStart) + 1;

    std::vector<const AnsiCodePage*> common = needs.front().pages;
    for (const Need& need : needs) {
        std::vector<const AnsiCodePage*> both;
        for (const AnsiCodePage* page : common) {
            if (std::find(need.pages.begin(), need.pages.end(), page) != need.pages.end()) both.push_back(page);
        }
        common = both;
    }
    std::vector<std::string> affected;
    for (const Need& need : needs) affected.push_back(need.language->key);

    if (common.empty()) {
        // Each language by the code page it needs: its own where the key says, else those that show it.
        std::map<std::string, std::vector<std::string>> byPage;
        for (const Need& need : needs) {
            const Language& l = *need.language;
            bool ownShows = l.own && std::find(need.pages.begin(), need.pages.end(), l.own) != need.pages.end();
            std::string pages = ownShows ? Describe(*l.own) : CodePageList(need.pages);
            byPage[pages].push_back(l.key);
        }
        std::vector<std::string> parts;
        for (const auto& [pages, keys] : byPage) {
            parts.push_back(Join(keys) + " need" + (keys.size() == 1 ? "s " : " ") + pages);
        }
        findings.Add(Severity::Error, "encoding", file,
                     "the file has no byte-order mark, so Setup.exe reads it in the ANSI code page of the customer's "
                     "Windows, and its languages need different code pages: " + Join(parts) +
                         ". No Windows shows them all as written. " + kSaveInstead);
        return;
    }
    findings.Add(Severity::Warning, "encoding", file,
                 "the file has no byte-order mark and holds letters beyond ASCII (saved in the code page " +
                     Describe(*source) + "), so Setup.exe reads it in the ANSI code page of the customer's Windows: "
                     "the texts of " + Join(affected) + " show as written only where that is " + CodePageList(common) +
                     ", and with other letters on every other Windows. " + kSaveInstead);
}

}  // namespace setupcheck
