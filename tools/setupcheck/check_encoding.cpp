// How the file and its values are stored, and what the reader makes of them.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "checks.h"
#include "core/text/wide.h"

namespace setupcheck {

// Bytes that are UTF-8 and not plain ASCII: a file saved as UTF-8 without its byte-order mark.
bool LooksLikeUtf8(std::string_view bytes) {
    bool multiByte = false;
    for (size_t i = 0; i < bytes.size();) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || (length == 2 && c < 0xC2) || i + length > bytes.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        }
        multiByte = multiByte || length > 1;
        i += length;
    }
    return multiByte;
}

// The byte-order mark of UTF-32, which the reader does not know: little-endian starts like UTF-16's
// mark and is read as UTF-16 with a NUL after every character, big-endian as ANSI.
std::optional<const char*> Utf32Mark(std::string_view bytes) {
    if (bytes.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4)) return "UTF-32 little-endian";
    if (bytes.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4)) return "UTF-32 big-endian";
    return std::nullopt;
}

bool Utf32File(const Medium& medium) { return Utf32Mark(medium.Bytes()).has_value(); }

bool TextsMisread(const Medium& medium) {
    const std::string_view bytes = medium.Bytes();
    if (Utf32Mark(bytes)) return true;
    const bool marked =
        bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF" || bytes.substr(0, 3) == "\xEF\xBB\xBF";
    return !marked && LooksLikeUtf8(bytes);
}

// The offset of the first byte after the mark that is not part of a UTF-8 sequence; npos when all are.
size_t FirstInvalidUtf8(std::string_view bytes) {
    for (size_t i = 3; i < bytes.size();) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || (length == 2 && c < 0xC2) || i + length > bytes.size()) return i;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

namespace {

// The line and column of a byte offset, columns in bytes (the file is read as ANSI, one byte a character).
std::pair<int, int> LineAndColumnOf(std::string_view bytes, size_t offset) {
    int line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    return {line, static_cast<int>(offset - lineStart) + 1};
}

std::string CodePoint(char16_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// The values that Setup.exe converts to the ANSI code page: snippets, text key names, language keys.
bool IsEightBit(std::u16string_view section, std::u16string_view key) {
    auto is = [](std::u16string_view a, std::u16string_view b) { return text::EqualsIgnoreCase(a, b); };
    if (section.size() > 5 && is(section.substr(0, 5), u"List_")) {
        for (std::u16string_view k : {u"Title", u"Description", u"OnClick", u"InfoLinkTitle", u"InfoLinkClick", u"Visible"}) {
            if (is(key, k)) return true;
        }
        return false;
    }
    if (is(section, u"Info")) return is(key, u"OnClick");
    if (is(section, u"NetworkInstall")) return true;
    if (is(section, u"Langs")) return key.size() > 7 && is(key.substr(0, 7), u"LangKey");
    return false;
}

// The first character of text that the code page cannot hold; npos when there is none.
size_t FirstLost(const Medium& medium, std::u16string_view text) {
    std::string ansi = medium.Ansi().FromWide(text);
    std::u16string back = medium.Ansi().ToWide(ansi);
    if (back == text) return std::u16string_view::npos;
    size_t i = 0;
    while (i < back.size() && i < text.size() && back[i] == text[i]) ++i;
    return i;
}

std::string Excerpt(std::u16string_view value) {
    constexpr size_t kShown = 60;
    if (value.size() <= kShown) return Utf8(value);
    return Utf8(value.substr(0, kShown)) + "...";
}

}  // namespace

void CheckEncoding(const Medium& medium, Findings& findings) {
    std::string_view bytes = medium.Bytes();
    Place file = findings.File();
    if (bytes.substr(0, 2) == "\xFE\xFF") {
        findings.Add(Severity::Error, "encoding", file,
                     "the file is UTF-16 big-endian, which Setup.exe cannot read: it finds no section at all. "
                     "Save it as UTF-16 little-endian (\"Unicode\") or as ANSI");
        return;
    }
    if (std::optional<const char*> utf32 = Utf32Mark(bytes)) {
        findings.Add(Severity::Error, "encoding", file,
                     std::string("the file is ") + *utf32 + " (its byte-order mark says so), which Setup.exe cannot "
                     "read: it finds no section at all. Save it as UTF-16 little-endian (\"Unicode\") or as ANSI");
        return;
    }
    // Bytes that are no UTF-8 in a file marked as UTF-8: each reads as U+FFFD, the replacement character.
    bool replaced = false;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        if (size_t bad = FirstInvalidUtf8(bytes); bad != std::string_view::npos) {
            // The place in characters as the reader decodes them.
            const std::u16string before = text::Utf8ToWide(bytes.substr(3, bad - 3));
            Place at = findings.File();
            at.line = 1;
            size_t lineStart = 0;
            for (size_t i = 0; i < before.size(); ++i) {
                if (before[i] == u'\n' || (before[i] == u'\r' && (i + 1 >= before.size() || before[i + 1] != u'\n'))) {
                    ++at.line;
                    lineStart = i + 1;
                }
            }
            at.column = static_cast<int>(before.size() - lineStart) + 1;
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(bytes[bad])));
            findings.Add(Severity::Error, "encoding", at,
                         std::string("the file is marked as UTF-8, but the byte ") + hex + " here is no UTF-8; "
                         "Setup.exe shows it as the replacement character U+FFFD. Save the file again as UTF-8, "
                         "or as UTF-16 little-endian (\"Unicode\")");
            replaced = true;
        }
    }
    if (TextsMisread(medium)) {
        size_t first = 0;
        while (first < bytes.size() && static_cast<unsigned char>(bytes[first]) < 0x80) ++first;
        std::tie(file.line, file.column) = LineAndColumnOf(bytes, first);
        findings.Add(Severity::Error, "encoding", file,
                     "the file looks like UTF-8 without a byte-order mark; Setup.exe reads it as ANSI "
                     "(Windows-1252), so every letter beyond ASCII shows as two or three wrong ones. Save it as "
                     "UTF-16 little-endian (\"Unicode\") or as UTF-8 with a byte-order mark");
    }

    auto sections = medium.Ini().Sections();
    std::set<std::u16string> seen;
    for (const config::IniSection& s : *sections) {
        if (!seen.insert(FoldPath(s.name)).second) continue;
        bool texts = s.name.size() > 6 && text::EqualsIgnoreCase(std::u16string_view(s.name).substr(0, 6), u"Texts_");
        std::set<std::u16string> keys;
        for (const config::IniKey& k : s.keys) {
            if (!keys.insert(FoldPath(k.name)).second) continue;  // never read
            config::ShapedValue shaped = config::ShapeValue(k.value);
            if (size_t nul = k.value.find(u'\0'); nul != std::u16string::npos) {
                // Columns count in the value as read, which the NUL ends.
                const int column = static_cast<int>(nul) + 1 - (shaped.quotesRemoved ? 1 : 0);
                findings.Add(Severity::Error, "encoding", findings.At(s, &k, std::max(column, 1)),
                             "the value holds a NUL character here; Setup.exe reads the value only up to it and "
                             "drops the rest" +
                                 std::string(IsEightBit(s.name, k.name) && !texts ? ", so a snippet runs only what "
                                                                                    "stands before it"
                                                                                  : ""));
            }
            if (shaped.cut) {
                findings.Add(Severity::Error, "encoding", findings.At(s, &k),
                             "the value has " + std::to_string(k.value.size()) + " characters; Setup.exe reads only "
                             "the first " + std::to_string(config::kMaxValueLength) + " and cuts the rest");
            }
            if (shaped.quotesRemoved) {
                findings.Add(Severity::Warning, "quoting", findings.At(s, &k),
                             "the reader removes the quotation marks around the whole value; Setup.exe reads: " +
                                 Excerpt(shaped.value));
            }
            if (IsEightBit(s.name, k.name)) {
                size_t lost = FirstLost(medium, shaped.value);
                // A replacement character of bytes that were no UTF-8 has its finding above.
                if (lost != std::u16string::npos && !(replaced && shaped.value[lost] == u'\uFFFD')) {
                    findings.Add(Severity::Error, "encoding", findings.At(s, &k, static_cast<int>(lost) + 1),
                                 "the character \"" + Utf8(shaped.value.substr(lost, 1)) + "\" (" +
                                     CodePoint(shaped.value[lost]) + ") is not in the ANSI code page (Windows-1252); "
                                     "Setup.exe reads it as \"?\"");
                }
            }
            if (texts) {
                size_t lost = FirstLost(medium, k.name);
                if (lost != std::u16string::npos) {
                    findings.Add(Severity::Error, "encoding", findings.At(s, &k),
                                 "the key name has the character \"" + Utf8(k.name.substr(lost, 1)) + "\" (" +
                                     CodePoint(k.name[lost]) + "), which the ANSI code page (Windows-1252) lacks: "
                                     "no entry and no GetText can name this text");
                }
            }
        }
    }
}

}  // namespace setupcheck
