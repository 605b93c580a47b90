/*
 * Assembles the configuration as one narrow string and converts it to UTF-16LE only at the end.
 * The menu sections come first and hold text keys, not texts; the two language sections later
 * define those same keys, so a key changed in one loop must change in the other. Description
 * supplies the long values. With zero entries the loops add nothing, but the fixed sections are
 * still written.
 */
#include "generated_config.h"

#include "core/text/wide.h"

namespace benchconfig {
namespace {

// A description of about 540 characters with line breaks written as "\n", different per entry and
// language so that no two values are equal.
std::string Description(int n, const char* lang) {
    // The entry number in this prefix keeps values distinct where the word order repeats, as it
    // does for entries 1 and 16.
    std::string text = std::string(lang) + " description of entry " + std::to_string(n) + ":";
    const char* words[] = {"installs", "the", "catalogue", "with", "its", "parts", "libraries", "and",
                           "documents", "for", "every", "workstation", "of", "the", "network"};
    // The last word is added at 529 characters or fewer, so the result ends between 530 and 543.
    for (int i = 0; text.size() < 530; ++i) {
        text += ' ';
        text += words[(i + n) % 15];
        // Adds a backslash and an n, not a real line break, which would end the value in the file.
        if (i % 25 == 24) text += "\\n";
    }
    return text;
}

}  // namespace

std::string GeneratedConfig(int entries) {
    std::string ini = "; Generated medium with " + std::to_string(entries) + " entries\r\n";
    ini += "[Langs]\r\nLangKey1=engb\r\nLangDesc1=English\r\nLangKey2=de\r\nLangDesc2=Deutsch\r\n";
    for (int n = 1; n <= entries; ++n) {
        std::string id = std::to_string(n);
        ini += "[List_" + id + "]\r\n";
        ini += "Title=txtEntry" + id + "\r\n";
        ini += "Description=txtEntry" + id + "Desc\r\n";
        ini += "OnClick=RunExe('\"' + ExpandEnvVars('%MYDIR%\\Installers\\Setup" + id +
               ".exe') + '\" /lang=' + ExpandEnvVars('%LANG%'), WAIT_FOR_EXIT)\r\n";
        ini += "InfoLinkTitle=txtEntry" + id + "Info\r\n";
        ini += "InfoLinkClick=ShellExec(ExpandEnvVars('%MYDIR%\\Docs\\entry" + id +
               "-%LANG%.html'), '', WAIT_NONE)\r\n";
        // The closing "or True" makes the condition hold whether or not the installer exists.
        ini += "Visible=FileExists(ExpandEnvVars('%MYDIR%\\Installers\\Setup" + id + ".exe')) or True\r\n";
    }
    ini += "[Info]\r\nOnClick=ShellExec(ExpandEnvVars('%MYDIR%\\Docs\\info-%LANG%.html'), '', WAIT_NONE)\r\n";
    ini += "[NetworkInstall]\r\nExtractCat=ShowMessage('catalogue')\r\nExtractCatVisible=True\r\n"
           "ExtractCAD=ShowMessage('CAD')\r\nInfo=ShowMessage(GetText('txtNetInstDesc'))\r\n";
    for (const char* lang : {"engb", "de"}) {
        ini += std::string("[Texts_") + lang + "]\r\n";
        ini += std::string("txtTitle=Generated medium (") + lang + ")\r\n";
        ini += "txtLang=Language\r\ntxtInfo=Information\r\n";
        ini += "txtInfoLong=Information about installing and using the products of this medium.\r\n";
        ini += "txtShow=Show\r\ntxtExit=Exit\r\ntxtNetInst=Network installation\r\n";
        for (int n = 1; n <= entries; ++n) {
            std::string id = std::to_string(n);
            ini += "txtEntry" + id + "=Product " + id + " (" + lang + ")\r\n";
            ini += "txtEntry" + id + "Desc=" + Description(n, lang) + "\r\n";
            ini += "txtEntry" + id + "Info=More about product " + id + "\r\n";
        }
    }
    std::u16string wide = text::Utf8ToWide(ini);
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + wide.size() * 2);
    for (char16_t c : wide) {
        // Low byte first, to match the mark: "A" becomes 41 00.
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

}  // namespace benchconfig
