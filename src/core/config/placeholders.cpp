/*
 * Replaces names between percent signs in a text, and derives a program's folder from its path.
 * ExpandVariables walks the text once and hands each closed name to LookUp, which asks the
 * caller's list first and the environment second. The pair form only builds such a list and calls
 * the list form.
 */
#include "core/config/placeholders.h"

#include "core/text/wide.h"

namespace config {
namespace {

std::u16string LookUp(std::u16string_view name, const NameValueList* values, const Environment& env,
                      const text::CodePage& ansi) {
    // The key goes through the ANSI code page, as the names of the environment block do; characters
    // the code page lacks come back replaced.
    std::u16string key = ansi.ToWide(text::AsciiUpper(ansi.FromWide(name)));
    std::u16string value;
    if (values) {
        for (const std::u16string& line : *values) {
            size_t eq = line.find(u'=');
            if (eq == line.npos) continue;
            if (text::EqualsIgnoreCase(std::u16string_view(line).substr(0, eq), key)) {
                value = line.substr(eq + 1);
                break;
            }
        }
    }
    // Also reached when the list has the name with an empty value, so such an entry does not hide
    // an environment variable.
    if (value.empty()) value = env.GetEnvVar(key);
    return value;
}

}  // namespace

std::u16string MapEnvironment::GetEnvVar(std::u16string_view name) const {
    auto it = vars_.find(std::u16string(name));
    return it == vars_.end() ? std::u16string() : it->second;
}

std::u16string ExpandVariables(std::u16string_view text, const NameValueList* values, const Environment& env,
                               const text::CodePage& ansi) {
    std::u16string result;
    std::u16string name;
    bool readingName = false;
    for (char16_t c : text) {
        if (!readingName) {
            if (c == u'%') readingName = true;
            else result.push_back(c);
        } else if (c != u'%') {
            name.push_back(c);
        } else {
            if (name.empty()) {
                result.push_back(u'%');
            } else {
                std::u16string value = LookUp(name, values, env, ansi);
                if (!value.empty()) {
                    result += value;
                } else {
                    // A percent sign pairs with the next one, whatever stands between: when " of "
                    // is unknown, "100% of %LANG%" gives "100% of %LANG", the last sign being left
                    // alone and dropped.
                    result += u'%';
                    result += name;
                    result += u'%';
                }
            }
            name.clear();
            readingName = false;
        }
    }
    if (readingName && !name.empty()) {
        result += u'%';
        result += name;
    }
    return result;
}

std::u16string ExpandVariables(std::u16string_view text, const std::vector<std::u16string>& vars,
                               const Environment& env, const text::CodePage& ansi) {
    NameValueList list;
    // Starting at the value of each pair skips a last name without one. LookUp splits at the first
    // "=", so a name must not contain that sign.
    for (size_t i = 1; i < vars.size(); i += 2) list.push_back(vars[i - 1] + u"=" + vars[i]);
    return ExpandVariables(text, &list, env, ansi);
}

std::u16string MyDirFolder(std::u16string_view programPath) {
    programPath = programPath.substr(0, programPath.find(u'\0'));
    size_t last = programPath.find_last_of(u"\\:");
    if (last == programPath.npos) return {};
    std::u16string_view folder = programPath.substr(0, last + 1);
    // The size test guards the look at the character before the final "\"; a folder that is only
    // "\" becomes empty.
    if (folder.back() == u'\\' && !(folder.size() >= 2 && (folder[folder.size() - 2] == u':' ||
                                                            folder[folder.size() - 2] == u'\\'))) {
        folder.remove_suffix(1);
    }
    return std::u16string(folder);
}

}  // namespace config
