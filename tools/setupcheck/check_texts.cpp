// The texts of every language: what the window, the entries and the scripts name, what each language
// has, and whether a text fits the place that shows it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "checks.h"
#include "core/config/texts.h"
#include "core/text/wide.h"
#include "snippet_scan.h"

namespace setupcheck {
namespace {

// A place that shows a text, with its size in the window as it is laid out.
struct Room {
    const char* name;
    int width;       // px
    int fontHeight;  // px
    int lines;       // lines it shows; 1: a single line that does not wrap
    bool lineBreaks; // backslash-n breaks the line
};

const Room kEntryTitle = {"the entry's title line", 610, 20, 1, false};
const Room kEntryDescription = {"the entry's description box", 608, 12, 2, true};
const Room kInfoLink = {"the entry's information link", 596, 12, 1, false};

struct WindowText {
    const char* key;
    const char* what;
    Room room;
};

const WindowText kWindowTexts[] = {
    {"txtTitle", "the window's title and heading", {"the window's heading", 805, 27, 1, false}},
    {"txtLang", "the label above the language selector", {"the label above the language selector", 161, 20, 1, false}},
    {"txtInfo", "the heading of the info box", {"the heading of the info box", 161, 20, 1, false}},
    {"txtInfoLong", "the text of the info box", {"the info box", 160, 12, 5, false}},
    {"txtShow", "the caption of the info button", {"the info button", 127, 12, 1, false}},
    {"txtExit", "the caption of the exit button", {"the exit button", 121, 12, 1, false}},
};

const char* const kDialogTexts[] = {"txtNetInst",    "txtNetInstMoreInfo", "txtNetInstDesc", "txtNetInstHint",
                                    "txtNetInstCat", "txtNetInstCad",      "txtClose"};

// Width of a character in the window's proportional font, in parts of the font height.
double Em(char16_t c) {
    if (c == u' ') return 0.28;
    if (c < 0x80 && std::strchr("iljI.,:;'|!`", static_cast<char>(c))) return 0.24;
    if (c < 0x80 && std::strchr("ftr()[]{}/\\-\"", static_cast<char>(c))) return 0.34;
    if (c < 0x80 && std::strchr("mwMW@", static_cast<char>(c))) return 0.86;
    if (c >= u'A' && c <= u'Z') return 0.68;
    if (c >= 0x2E80) return 1.0;  // CJK and other full-width scripts
    return 0.54;
}

double Width(std::u16string_view text, int fontHeight) {
    double w = 0;
    for (char16_t c : text) w += Em(c) * fontHeight;
    return w;
}

// Lines that word wrap makes of the text in the room.
int LinesNeeded(std::u16string_view text, const Room& room) {
    int lines = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u"\r\n", start);
        std::u16string_view paragraph = text.substr(start, end == text.npos ? text.npos : end - start);
        double line = 0;
        int count = 1;
        size_t pos = 0;
        while (pos < paragraph.size()) {
            size_t space = paragraph.find(u' ', pos);
            std::u16string_view word = paragraph.substr(pos, space == paragraph.npos ? paragraph.npos : space - pos);
            double w = Width(word, room.fontHeight);
            double gap = line > 0 ? Width(u" ", room.fontHeight) : 0;
            if (line > 0 && line + gap + w > room.width) {
                ++count;
                line = 0;
                gap = 0;
            }
            while (w > room.width) {  // a word longer than the line breaks anywhere
                ++count;
                w -= room.width;
            }
            line += gap + w;
            if (space == paragraph.npos) break;
            pos = space + 1;
        }
        lines += count;
        if (end == text.npos) break;
        start = end + 2;
    }
    return lines;
}

// Estimates are rough: only a clear excess is reported.
constexpr double kTolerance = 1.05;

void CheckRoom(Findings& findings, const Medium& medium, const std::string& lang, const std::string& key,
               std::u16string text, const Room& room, const std::string& what) {
    Place place = findings.At(config::TextsSection(lang, medium.Ansi()), medium.Ansi().ToWide(key));
    if (room.lineBreaks) text = config::ExpandLineBreaks(text);
    if (room.lines == 1) {
        double w = Width(text, room.fontHeight);
        if (w > room.width * kTolerance) {
            findings.Add(Severity::Warning, "length", place,
                         "too long for " + std::string(room.name) + " (" + what + "): it needs about " +
                             std::to_string(static_cast<int>(std::lround(w))) + " px, the place is " +
                             std::to_string(room.width) + " px wide, so the end is cut off");
        }
        return;
    }
    Room roomy = room;
    roomy.width = static_cast<int>(room.width * kTolerance);
    int lines = LinesNeeded(text, roomy);
    if (lines > room.lines) {
        findings.Add(Severity::Warning, "length", place,
                     "too long for " + std::string(room.name) + " (" + what + "): it needs about " +
                         std::to_string(lines) + " lines, the place shows " + std::to_string(room.lines) +
                         ", so the rest is cut off");
    }
}

struct Use {
    std::string key;  // ANSI
    Place place;      // where it is named; empty section: the window names it
    std::string what;
    const Room* room = nullptr;
};

}  // namespace

void CheckTexts(const Medium& medium, const std::vector<Snippet>& snippets, Findings& findings) {
    const text::CodePage& ansi = medium.Ansi();
    std::vector<Use> uses;
    for (const menu::TListItemInfo& item : medium.Items()) {
        std::u16string section = menu::ListItemSection(item.Number);
        std::string n = std::to_string(item.Number);
        if (item.TitleKey.empty()) {
            findings.Add(Severity::Warning, "texts", findings.At(section), "the entry has no Title, so it shows no title");
        } else {
            uses.push_back({item.TitleKey, findings.At(section, u"Title"), "the title of entry " + n, &kEntryTitle});
        }
        if (!item.DescriptionKey.empty()) {
            uses.push_back({item.DescriptionKey, findings.At(section, u"Description"), "the description of entry " + n,
                            &kEntryDescription});
        }
        if (item.HasInfoLink()) {
            uses.push_back({item.InfoLinkTitleKey, findings.At(section, u"InfoLinkTitle"),
                            "the information link of entry " + n, &kInfoLink});
        }
    }
    for (const WindowText& t : kWindowTexts) uses.push_back({t.key, Place{}, t.what, &t.room});
    bool dialog = std::any_of(snippets.begin(), snippets.end(),
                              [](const Snippet& s) { return UsesIdentifier(s.code, "ExtractSetups"); });
    if (dialog) {
        for (const char* key : kDialogTexts) uses.push_back({key, Place{}, "a text of the network install dialog"});
    }
    for (const Snippet& s : snippets) {
        for (const TextArgument& arg : ScanTextArguments(s.code)) {
            if (arg.routine != "GetText" || !arg.complete) continue;
            uses.push_back({arg.text, findings.At(s.section, s.key, arg.column), "read by GetText"});
        }
    }

    // Every text named, read once per language; nullopt when the language lacks the key.
    std::map<std::pair<std::string, std::string>, std::optional<std::u16string>> read;
    auto textOf = [&](const std::string& lang, const std::string& key) -> const std::optional<std::u16string>& {
        auto [it, added] = read.emplace(std::make_pair(lang, key), std::nullopt);
        if (added) {
            std::u16string value = medium.Ini().ReadString(config::TextsSection(lang, ansi), ansi.ToWide(key), u"\x01");
            if (value != u"\x01") it->second = std::move(value);
        }
        return it->second;
    };

    // Keys that a language lacks although something names them.
    std::map<std::string, std::set<std::u16string>> reported;  // language -> folded keys
    for (const Use& use : uses) {
        std::vector<std::string> missing;
        for (const config::TLangInfo& lang : medium.Langs()) {
            if (textOf(lang.Key, use.key)) continue;
            if (!reported[lang.Key].insert(FoldPath(ansi.ToWide(use.key))).second && use.place.section.empty()) continue;
            missing.push_back(lang.Key);
        }
        if (missing.empty()) continue;
        std::string name = "the text \"" + AnsiUtf8(medium, use.key) + "\" (" + use.what +
                           (use.place.section.empty() ? "" : ", " + FormatEntry(use.place) + " at " + FormatPlace(use.place)) + ")";
        if (missing.size() == medium.Langs().size() && missing.size() > 1 && !use.place.section.empty()) {
            // No language has it: the name at the place that uses it is likely wrong.
            std::string languages;
            for (const std::string& m : missing) languages += (languages.empty() ? "" : ", ") + AnsiUtf8(medium, m);
            findings.Add(Severity::Error, "texts", use.place,
                         "the text \"" + AnsiUtf8(medium, use.key) + "\" (" + use.what + ") is missing in every language (" +
                             languages + "); it shows empty there");
            continue;
        }
        // Else it belongs into each language's section that lacks it.
        for (const std::string& m : missing) {
            findings.Add(Severity::Error, "texts", findings.At(config::TextsSection(m, ansi)),
                         name + " is missing in the language " + AnsiUtf8(medium, m) + "; add the key here, or it " +
                             "shows empty");
        }
    }

    // Keys that one language has and another lacks.
    auto sections = medium.Ini().Sections();
    std::map<std::u16string, std::pair<std::u16string, std::string>> all;  // folded key -> key, first language
    for (const config::TLangInfo& lang : medium.Langs()) {
        for (const std::u16string& key : medium.Ini().ReadSection(config::TextsSection(lang.Key, ansi))) {
            all.emplace(FoldPath(key), std::make_pair(key, lang.Key));
        }
    }
    for (const config::TLangInfo& lang : medium.Langs()) {
        std::u16string section = config::TextsSection(lang.Key, ansi);
        std::set<std::u16string> own;
        for (const std::u16string& key : medium.Ini().ReadSection(section)) own.insert(FoldPath(key));
        for (const auto& [folded, first] : all) {
            if (own.count(folded) || reported[lang.Key].count(folded)) continue;
            findings.Add(Severity::Warning, "texts", findings.At(section),
                         "has no key \"" + Utf8(first.first) + "\", which the language " + AnsiUtf8(medium, first.second) +
                             " has");
        }
    }

    // Texts longer than their place; the lengths of a misread file's texts are those of the wrong letters.
    if (TextsMisread(medium)) return;
    std::set<std::pair<std::string, std::string>> measured;
    for (const config::TLangInfo& lang : medium.Langs()) {
        for (const Use& use : uses) {
            if (!use.room || !measured.insert({lang.Key, use.key + "\n" + use.room->name}).second) continue;
            if (const std::optional<std::u16string>& text = textOf(lang.Key, use.key)) {
                CheckRoom(findings, medium, lang.Key, use.key, *text, *use.room, use.what);
            }
        }
    }
}

}  // namespace setupcheck
