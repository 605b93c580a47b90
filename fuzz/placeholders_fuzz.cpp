// Placeholder expansion on generated texts and name/value lists, with a fixed environment. Besides not
// crashing, the expansion must keep its algebra: a text without "%" stays as it is; the pair form and
// the list form agree; cutting the text where an even number of "%" lies before the cut expands each
// part alone; a single placeholder becomes either itself or a value that the list or the environment
// holds; and MYDIR's folder is a prefix of the program path.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "core/config/placeholders.h"
#include "core/text/codepage.h"

namespace {

using fuzz::Check;

// Characters that make placeholders likely; a high byte takes a raw UTF-16 unit instead (surrogates,
// NUL and characters outside the code page included).
std::u16string Text(FuzzedDataProvider& in, std::size_t maxLength) {
    static const char16_t kAlphabet[] = u"%%%%LANGMYDIRTEMPCTlangmydir_=\\: \u00e9\u65e5";
    std::u16string s;
    std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, maxLength);
    for (std::size_t i = 0; i < n && in.remaining_bytes() > 0; ++i) {
        std::uint8_t b = in.ConsumeIntegral<std::uint8_t>();
        if (b >= 0xF0) s.push_back(in.ConsumeIntegral<char16_t>());
        else s.push_back(kAlphabet[b % (sizeof kAlphabet / sizeof kAlphabet[0] - 1)]);
    }
    return s;
}

std::size_t Percents(std::u16string_view s) {
    std::size_t n = 0;
    for (char16_t c : s) n += c == u'%';
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const config::MapEnvironment env({{u"TEMP", u"C:\\Temp"}, {u"LANG", u"env-lang"},
                                             {u"PCT", u"%LANG%"}, {u"\u00c9T\u00c9", u"summer"}});
    static const std::vector<std::u16string> envValues = {u"C:\\Temp", u"env-lang", u"%LANG%", u"summer"};
    const text::CodePage& ansi = text::Windows1252();
    FuzzedDataProvider in(data, size);

    std::vector<std::u16string> pairs;
    config::NameValueList lines;
    std::size_t pairCount = in.ConsumeIntegralInRange<std::size_t>(0, 4);
    for (std::size_t i = 0; i < pairCount; ++i) {
        std::u16string name = Text(in, 8);
        std::u16string value = Text(in, 12);
        if (name.find(u'=') != std::u16string::npos) continue;  // the list form would cut such a name
        pairs.push_back(name);
        pairs.push_back(value);
        lines.push_back(name + u"=" + value);
    }
    std::u16string text = Text(in, 200);

    std::u16string expanded = config::ExpandVariables(text, &lines, env, ansi);
    Check(config::ExpandVariables(text, pairs, env, ansi) == expanded);
    config::NameValueList none;
    Check(config::ExpandVariables(text, nullptr, env, ansi) == config::ExpandVariables(text, &none, env, ansi));
    if (Percents(text) == 0) Check(expanded == text);

    std::size_t cut = text.empty() ? 0 : data[0] % (text.size() + 1);
    std::u16string head = text.substr(0, cut);
    if (Percents(head) % 2 == 0) {
        Check(expanded == config::ExpandVariables(head, &lines, env, ansi) +
                              config::ExpandVariables(text.substr(cut), &lines, env, ansi));
    }

    // One placeholder per pair's name: itself, or a value inserted as it is.
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        if (pairs[i].find(u'%') != std::u16string::npos || pairs[i].empty()) continue;
        std::u16string placeholder = u"%" + pairs[i] + u"%";
        std::u16string one = config::ExpandVariables(placeholder, &lines, env, ansi);
        bool known = one == placeholder;
        for (std::size_t j = 1; j < pairs.size() && !known; j += 2) known = one == pairs[j];
        for (const std::u16string& v : envValues) known = known || one == v;
        Check(known);
    }

    std::u16string folder = config::MyDirFolder(text);
    Check(text.compare(0, folder.size(), folder) == 0);
    return 0;
}
