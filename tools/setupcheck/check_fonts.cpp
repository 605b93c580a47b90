// The face a customer's Windows shows each language in. The windows name "Arial Unicode MS", which only
// some Office versions bring; where it is missing, Setup.exe takes the first face of the text's script
// that the system has (text::FacesFor), the same rule the program follows. Western texts are left out:
// every face draws them.
#include <set>

#include "checks.h"
#include "code_pages.h"
#include "core/text/scripts.h"
#include "core/text/wide.h"

namespace setupcheck {
namespace {

bool IsEightBitFile(std::string_view bytes) {
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 3) == "\xEF\xBB\xBF") return false;
    bool high = false;
    for (char c : bytes) high = high || static_cast<unsigned char>(c) >= 0x80;
    return high && !LooksLikeUtf8(bytes);
}

std::string FaceList(std::span<const char16_t* const> faces) {
    std::string out;
    for (size_t i = 0; i < faces.size(); ++i) {
        out += (i == 0 ? "" : i + 1 == faces.size() ? " or " : ", ") + Utf8(faces[i]);
    }
    return out;
}

// "Hebrew" or "Arabic" for the first letter of a right-to-left script in the text; null when none.
const char* RightToLeftScript(std::u16string_view text) {
    for (char16_t c : text) {
        if ((c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F)) return "Hebrew";
        if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB50 && c <= 0xFDFF) ||
            (c >= 0xFE70 && c <= 0xFEFF && c != 0xFEFF)) {
            return "Arabic";
        }
    }
    return nullptr;
}

}  // namespace

void CheckFonts(const Medium& medium, Findings& findings) {
    if (TextsMisread(medium)) return;  // the letters read are not the author's
    const bool eightBit = IsEightBitFile(medium.Bytes());
    auto sections = medium.Ini().Sections();
    for (size_t n = 0; n < medium.Langs().size(); ++n) {
        const std::string& key = medium.Langs()[n].Key;
        std::u16string section = u"Texts_" + medium.Ansi().ToWide(key);
        std::u16string texts =
            medium.Ini().ReadString(u"Langs", u"LangDesc" + text::AsciiToWide(std::to_string(n + 1)));
        for (const config::IniSection& s : *sections) {
            if (!text::EqualsIgnoreCase(s.name, section)) continue;
            for (const config::IniKey& k : s.keys) texts += u" " + k.value;
            break;
        }
        text::Script script = text::ScriptOf(texts);
        // The windows keep their left-to-right layout in every language.
        const AnsiCodePage* own = eightBit ? CodePageOfLanguage(key) : nullptr;
        const char* rightToLeft = !eightBit ? RightToLeftScript(texts)
                                  : own && (own->number == 1255 || own->number == 1256) ? own->name
                                                                                         : nullptr;
        if (rightToLeft) {
            findings.Add(Severity::Note, "fonts", findings.At(section),
                         "the texts of " + key + " are " + rightToLeft + ", written right to left: Setup.exe "
                         "does not mirror its window for them: the entries, the buttons and the language "
                         "selector keep their left-to-right layout");
        }
        if (eightBit) {
            // The letters of an 8-bit file depend on the customer's code page; the language's own code
            // page tells which script it is meant to show.
            bool high = false;
            for (char16_t c : texts) high = high || c >= 0x80;
            if (!own || !high) continue;
            script = own->script;
        }
        std::span<const char16_t* const> faces = text::FacesFor(script);
        if (faces.empty()) continue;
        findings.Add(Severity::Note, "fonts", findings.At(section),
                     "the texts of " + key + " need " + text::ScriptName(script) +
                         " letters: Setup.exe shows them in Arial Unicode MS where that face is installed (some "
                         "Office versions bring it), otherwise in the first of " + FaceList(faces) +
                         " that the customer's Windows has");
    }
}

}  // namespace setupcheck
