/*
 * Names a language's section, reads a text from it, and turns written line breaks into real ones.
 */
#include "core/config/texts.h"

namespace config {

std::u16string TextsSection(std::string_view langKey, const text::CodePage& ansi) {
    return u"Texts_" + ansi.ToWide(langKey);
}

std::u16string ReadText(const TTntIniFile& ini, std::string_view langKey, std::string_view textKey,
                        const text::CodePage& ansi) {
    return ini.ReadString(TextsSection(langKey, ansi), ansi.ToWide(textKey));
}

std::u16string ExpandLineBreaks(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The backslash has no escape: two of them and an n give one backslash and CR LF.
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
            out += u"\r\n";
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace config
