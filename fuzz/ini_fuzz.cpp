// The configuration reader on any bytes: the input is the file. It is read three ways (as ANSI text, as
// the same text in UTF-16LE with its byte-order mark, and in UTF-8 with its mark), which must all give the
// same answers, and the answers must agree with each other: a section exists exactly when it lists a
// key, every listed key exists, values are at most 2047 characters and hold no NUL, and a key that
// cannot be in the file gives the default.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "core/config/file_source.h"
#include "core/config/ini_file.h"
#include "core/text/codepage.h"
#include "core/text/wide.h"

namespace {

using fuzz::Check;

// Names worth asking for: the text of every line up to "]" or "=", so that most queries hit something,
// with a few variations that the reader must treat alike (case, blanks around the name).
std::vector<std::u16string> CandidateNames(const std::u16string& text) {
    std::vector<std::u16string> names = {u"", u"List_1", u"Langs", u"Texts_de"};
    std::size_t pos = 0;
    while (pos < text.size() && names.size() < 6) {
        std::size_t end = text.find_first_of(u"\r\n", pos);
        if (end == std::u16string::npos) end = text.size();
        std::u16string line = text.substr(pos, end - pos);
        pos = end + 1;
        std::size_t start = line.find_first_not_of(u" \t[");
        if (start == std::u16string::npos) continue;
        std::size_t stop = line.find_first_of(u"]=", start);
        std::u16string name = line.substr(start, stop == std::u16string::npos ? std::u16string::npos : stop - start);
        names.push_back(name);
        if (names.size() % 3 == 0) names.push_back(text::AsciiUpper(name));
        if (names.size() % 5 == 0) names.push_back(u" " + name + u"\t");
    }
    return names;
}

struct Answers {
    std::vector<std::u16string> text;
    std::vector<bool> flags;
    bool operator==(const Answers& o) const { return text == o.text && flags == o.flags; }
};

Answers Ask(const config::TTntIniFile& ini, const std::vector<std::u16string>& names) {
    Answers a;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::u16string& section = names[i];
        std::vector<std::u16string> keys = ini.ReadSection(section);
        bool exists = ini.SectionExists(section);
        Check(exists == !keys.empty());
        a.flags.push_back(exists);
        // The listed keys, and one name of the file that may or may not be a key of this section.
        if (keys.size() > 3) keys.resize(3);
        keys.push_back(names[(i * 7 + 3) % names.size()]);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            bool listed = k + 1 < keys.size();
            Check(!listed || !keys[k].empty());
            bool valueExists = ini.ValueExists(section, keys[k]);
            Check(!listed || valueExists);
            std::u16string value = ini.ReadString(section, keys[k], u"\x1");
            Check(value.size() <= config::kMaxValueLength);
            Check(value.find(u'\0') == std::u16string::npos);
            a.text.push_back(keys[k]);
            a.text.push_back(value);
            a.flags.push_back(valueExists);
        }
        // A name ends at the first "=", so no key of the file is called this.
        Check(ini.ReadString(section, u"no=key", u"default") == u"default");
        Check(!ini.ValueExists(section, u"no=key"));
    }
    return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const text::CodePage& ansi = text::Windows1252();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    config::MemoryFileSource files;
    files.Set(u"raw.ini", bytes);
    config::TTntIniFile raw(u"raw.ini", files, ansi);
    config::TTntIniFile missing(u"missing.ini", files, ansi);
    Check(missing.ReadString(u"List_1", u"Title", u"d") == u"d");

    // The raw file under its own rules (whatever its byte-order mark says).
    std::u16string asAnsi = ansi.ToWide(bytes);
    std::vector<std::u16string> names = CandidateNames(asAnsi);
    Answers expected = Ask(raw, names);

    // Without a mark of its own, the file is ANSI text; the same text with either mark reads the same.
    auto startsWith = [&](const char* mark) { return bytes.rfind(mark, 0) == 0; };
    if (startsWith("\xFF\xFE") || startsWith("\xFE\xFF") || startsWith("\xEF\xBB\xBF")) return 0;
    files.Set(u"utf16.ini", fuzz::Utf16LeWithMark(asAnsi));
    files.Set(u"utf8.ini", "\xEF\xBB\xBF" + text::WideToUtf8(asAnsi));
    config::TTntIniFile utf16(u"utf16.ini", files, ansi);
    config::TTntIniFile utf8(u"utf8.ini", files, ansi);
    Check(Ask(utf16, names) == expected);
    Check(Ask(utf8, names) == expected);
    return 0;
}
