// Numbering, empty sections, and sections and keys written twice.
#include <map>

#include "checks.h"
#include "core/config/texts.h"
#include "core/text/wide.h"

namespace setupcheck {
namespace {

// n of a name "<prefix><n>" in any case, with the digits as written; nullopt for other names.
std::optional<std::u16string> NumberOf(std::u16string_view name, std::u16string_view prefix) {
    // A bare prefix such as "List_" has no number, so the name must be longer than the prefix; the
    // digits below are therefore never empty.
    if (name.size() <= prefix.size() || !text::EqualsIgnoreCase(name.substr(0, prefix.size()), prefix)) {
        return std::nullopt;
    }
    std::u16string_view digits = name.substr(prefix.size());
    // One character that is no ASCII digit rejects the whole name: "List_2a" is not a numbered
    // name and gets no numbering finding.
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
    }
    return std::u16string(digits);
}

std::u16string Decimal(size_t n) { return text::AsciiToWide(std::to_string(n)); }

// Sections List_<n> or keys LangKey<n> that the program never reaches: it reads n = 1, 2, ... up to
// the first one missing, and writes n without leading zeros.
void CheckSequence(Findings& findings, std::u16string_view name, std::u16string_view prefix, size_t count,
                   const Place& place, const char* what) {
    // Callers pass every name they meet; one that is not numbered leaves here without a finding.
    std::optional<std::u16string> digits = NumberOf(name, prefix);
    if (!digits) return;
    // More than nine digits become 0, which keeps std::stoul from throwing on a number out of
    // range; 0 then takes the "never read" branch below.
    size_t n = digits->size() > 9 ? 0 : std::stoul(Utf8(*digits));
    // Writing n afresh exposes leading zeros: "List_02" gives n = 2 and "List_2", which differs
    // from the name, so it is reported even with count = 5. Case does not matter.
    std::u16string canonical = std::u16string(prefix) + Decimal(n);
    if (n >= 1 && n <= count && text::EqualsIgnoreCase(name, canonical)) return;
    std::string message;
    if (n == 0 || *digits != Decimal(n)) {
        message = "is never read: " + std::string(what) + " are numbered 1, 2, 3, ... without leading zeros";
    } else if (n == count + 1) {
        return;  // the section that ends the list: the empty-section warning says why
    } else {
        // With count = 2, List_5 is reported as lying past the end at List_2, because List_3 is
        // missing or has no key.
        std::u16string gap = std::u16string(prefix) + Decimal(count + 1);
        message = "is never read: " + std::string(what) + " end at " +
                  (count == 0 ? std::string("the start") : Utf8(std::u16string(prefix) + Decimal(count))) +
                  " because " + Utf8(gap) + " is missing or has no key";
    }
    findings.Add(Severity::Error, "numbering", place, message);
}

}  // namespace

// The first pass looks at each section by itself and remembers [Langs]; the language keys come
// after it, then the findings about the medium as a whole.
void CheckLayout(const Medium& medium, Findings& findings) {
    auto sections = medium.Ini().Sections();
    std::map<std::u16string, size_t> seen;
    const config::IniSection* langs = nullptr;
    for (const config::IniSection& s : *sections) {
        std::u16string folded = FoldPath(s.name);
        if (seen.count(folded)) {
            findings.Add(Severity::Warning, "layout", findings.At(s),
                         "the section is written a second time; Setup.exe reads only the first, so none of "
                         "the keys here is read");
            // Skipping the repeat here keeps its keys out of the checks below and leaves langs on
            // the first [Langs].
            continue;
        }
        seen[folded] = 1;
        if (text::EqualsIgnoreCase(s.name, u"Langs")) langs = &s;

        // A section whose first line is "=..." counts as empty too, even with named keys after it;
        // it gets this warning and the one for that line.
        if (s.keys.empty() || s.keys.front().name.empty()) {
            findings.Add(Severity::Warning, "layout", findings.At(s),
                         NumberOf(s.name, u"List_")
                             ? "the section has no key; Setup.exe counts it as missing, so the entries end before it"
                             : "the section has no key; Setup.exe counts it as missing");
        }
        std::map<std::u16string, size_t> keys;
        // Set at the first nameless line, so that further ones in the section add no warning.
        bool listEnded = false;
        for (const config::IniKey& k : s.keys) {
            if (k.name.empty()) {
                if (!listEnded) {
                    findings.Add(Severity::Warning, "layout", findings.At(s, &k),
                                 "a line \"=...\" without a key name ends the section's list of keys: the keys "
                                 "after it count as missing when Setup.exe tests whether they exist");
                }
                listEnded = true;
                continue;
            }
            // The count before the increment is 0 at the first writing, 1 at the second and 2 at
            // the third, so a key written three times is reported once, at its second place.
            if (keys[FoldPath(k.name)]++ == 1) {
                findings.Add(Severity::Warning, "layout", findings.At(s, &k),
                             "the key is written twice in this section; Setup.exe reads only the first");
            }
        }
        CheckSequence(findings, s.name, u"List_", medium.Items().size(), findings.At(s), "entries");
    }

    if (langs) {
        for (const config::IniKey& k : langs->keys) {
            CheckSequence(findings, k.name, u"LangKey", medium.Langs().size(), findings.At(*langs, &k),
                          "languages");
            std::optional<std::u16string> n = NumberOf(k.name, u"LangDesc");
            // The digits are looked up as written: LangDesc02 needs LangKey02, and LangKey2 does
            // not satisfy it.
            if (n && !medium.Ini().ValueExists(u"Langs", u"LangKey" + *n)) {
                findings.Add(Severity::Warning, "numbering", findings.At(*langs, &k),
                             "describes a language that has no LangKey" + Utf8(*n));
            }
        }
    }
    // The findings above stand for such a file; those on missing languages, missing entries and
    // unused texts are left out.
    if (Utf32File(medium)) return;
    if (medium.Langs().empty()) {
        findings.Add(Severity::Error, "numbering", findings.At(u"Langs"),
                     "no language: [Langs] has no LangKey1, so every text is read from a section [Texts_]");
    }
    if (medium.Items().empty()) {
        findings.Add(Severity::Warning, "numbering", findings.At(u"List_1"), "no entry: the menu is empty");
    }

    // Text sections that no language names.
    for (const config::IniSection& s : *sections) {
        // This pass does not skip repeated sections, so a second copy of an unused text section
        // gets the note as well.
        if (s.name.size() < 6 || !text::EqualsIgnoreCase(std::u16string_view(s.name).substr(0, 6), u"Texts_")) continue;
        bool used = false;
        for (const config::TLangInfo& l : medium.Langs()) {
            // The section name is built from each language's key with the medium's code page and
            // compared without regard to case.
            used = used || text::EqualsIgnoreCase(config::TextsSection(l.Key, medium.Ansi()), s.name);
        }
        if (!used) {
            findings.Add(Severity::Note, "texts", findings.At(s),
                         "no language of [Langs] has the key \"" + Utf8(std::u16string_view(s.name).substr(6)) +
                             "\", so these texts are never shown");
        }
    }
}

}  // namespace setupcheck
