// The simulated machine of the tools (machine.h).
#include <stdexcept>

#include "core/config/ini_parse.h"
#include "core/setup/machine.h"
#include "core/text/lines.h"
#include "core/text/wide.h"

namespace setup {
namespace {

// Environment names, key paths and value names are folded both when stored and when looked up,
// which makes the lookups ignore case. A new lookup has to do the same or it will miss entries.
std::u16string Folded(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) c = text::FoldCase(c);
    return out;
}

// "a\\b\" -> "a\b": no empty parts, so that "Software\X" and "Software\\X\" name one key.
std::u16string CleanPath(std::u16string_view path) {
    // A separator is dropped when nothing or another separator stands before it, so at most one
    // can remain at the end for the last loop to remove. Forward slashes are treated as
    // backslashes.
    std::u16string out;
    for (char16_t c : path) {
        if (c == u'/') c = u'\\';
        if (c == u'\\' && (out.empty() || out.back() == u'\\')) continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == u'\\') out.pop_back();
    return out;
}

const char* RootName(std::int32_t root) {
    // The name only goes into the text of a question, so a root that cannot be decoded becomes "?"
    // instead of an error.
    std::optional<RegistryKey> key = DecodeRootKey(root);
    if (!key) return "?";
    if (key->root == RegistryRoot::CurrentUser) return "HKCU";
    return key->view == RegistryView::Bits32 ? "HKLM32" : key->view == RegistryView::Bits64 ? "HKLM64" : "HKLM";
}

std::string Quoted(std::u16string_view s) { return "'" + text::WideToUtf8(s) + "'"; }

// The stored root of a file's key header, or nullopt for one the routines cannot ask for.
std::optional<std::u16string> StoredRoot(std::u16string_view name) {
    // The results are the prefixes of the paths in keys_, and StoredPaths has to build its paths
    // with the same ones. HKLM64 shares the prefix of HKLM; only the 32-bit view has its own.
    std::u16string upper = text::AsciiUpper(name);
    if (upper == u"HKEY_LOCAL_MACHINE" || upper == u"HKLM" || upper == u"HKLM64") return u"hklm";
    if (upper == u"HKLM32") return u"hklm32";
    if (upper == u"HKEY_CURRENT_USER" || upper == u"HKCU") return u"hkcu";
    return std::nullopt;
}

// A quoted .reg string: "text" with \\ and \" escaped. nullopt when it is not one.
std::optional<std::u16string> RegString(std::u16string_view s, std::size_t& end) {
    // On success end is the index just past the closing quotation mark; otherwise it is left
    // alone. The text "a\"b"= gives a"b and end 6, the index of the equals sign.
    if (s.empty() || s[0] != u'"') return std::nullopt;
    std::u16string out;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            // The character after a backslash is taken as it is, so an escaped quotation mark does
            // not end the string.
            out.push_back(s[++i]);
        } else if (s[i] == u'"') {
            end = i + 1;
            return out;
        } else {
            out.push_back(s[i]);
        }
    }
    return std::nullopt;
}

}  // namespace

bool SimulatedMachine::AddEnv(std::u16string_view assignment) {
    std::size_t eq = assignment.find(u'=');
    // The name must not be empty, but the value may be. Only the first equals sign separates:
    // A=b=c sets A to b=c.
    if (eq == 0 || eq == assignment.npos) return false;
    env_[Folded(assignment.substr(0, eq))] = std::u16string(assignment.substr(eq + 1));
    // From the first assignment on, the environment counts as fully known: GetEnv answers an
    // unlisted name with an empty string and no longer records a question.
    envGiven_ = true;
    return true;
}

void SimulatedMachine::LoadRegistry(std::string_view bytes, const text::CodePage& ansi) {
    // Set even for a file without keys, so that FindKeys then answers "not there" instead of
    // asking. keys_ is not emptied, so a further file adds to what was loaded before.
    registryGiven_ = true;
    std::u16string content = config::DecodeIniText(bytes, ansi);
    Key* current = nullptr;
    bool continued = false;  // a hex value's data goes on in the next line
    int number = 0;
    auto fail = [&](const std::string& why) {
        // Leaves LoadRegistry by exception, so the code after a fail call may rely on the
        // condition it checked. ParseMachineOption catches this type.
        throw std::invalid_argument("registry file, line " + std::to_string(number) + ": " + why);
    };
    for (const std::u16string& raw : text::SplitLines(content)) {
        ++number;
        std::u16string_view line = text::TrimBlanks(raw);
        // Must come before the other tests, since a line of hex data would otherwise be read as a
        // value. The first line without a backslash at its end, or an empty one, is the last one
        // skipped.
        if (continued) {
            continued = !line.empty() && line.back() == u'\\';
            continue;
        }
        // The prefix compared is 31 characters long, so the header matches whatever version number
        // follows it.
        if (line.empty() || line[0] == u';' || line == u"REGEDIT4" ||
            line.substr(0, 31) == u"Windows Registry Editor Version") {
            continue;
        }
        if (line[0] == u'[') {
            if (line.back() != u']') fail("a key needs its closing \"]\"");
            std::u16string_view path = line.substr(1, line.size() - 2);
            // Stays null for a deleted key, which is how its quoted values are recognised and
            // skipped below.
            current = nullptr;
            if (!path.empty() && path[0] == u'-') continue;  // a key that a .reg file deletes is not there
            std::u16string clean = CleanPath(path);
            // For a bare root there is no separator: slash is npos, the whole text is taken as the
            // root, and the loop over the parent keys does not run.
            std::size_t slash = clean.find(u'\\');
            std::optional<std::u16string> root = StoredRoot(std::u16string_view(clean).substr(0, slash));
            if (!root) fail("unknown root \"" + text::WideToUtf8(clean.substr(0, slash)) + "\" (HKLM, HKCU, HKLM32)");
            std::u16string full = *root;
            // Every key above it exists too.
            for (std::size_t from = slash; from != std::u16string::npos;) {
                std::size_t next = clean.find(u'\\', from + 1);
                // Each round takes the path from the first separator up to the next one.
                // HKLM\Software\X first gives hklm\software, then hklm\software\x.
                full = *root + Folded(std::u16string_view(clean).substr(slash, next == clean.npos ? clean.npos : next - slash));
                // The subscript alone creates the key if it is new and leaves the values of an
                // existing one as they are.
                keys_[full];
                from = next;
            }
            // A key that appears twice is continued, not replaced. For a bare root this is also
            // the line that creates it.
            current = &keys_[full];
            continue;
        }
        std::u16string name;
        std::size_t at = 0;
        // The sign @ stands for the key's default value, which is stored under an empty name. In
        // all three branches at ends up just past the name, where the equals sign is expected.
        if (line[0] == u'@') {
            at = 1;
        } else if (line[0] == u'"') {
            std::optional<std::u16string> quoted = RegString(line, at);
            if (!quoted) fail("a value name needs its closing quotation mark");
            name = *quoted;
        } else {
            // A name without quotation marks is accepted too and reaches up to the first equals
            // sign.
            at = line.find(u'=');
            if (at == line.npos) fail("neither a key \"[...]\" nor a value \"Name=...\"");
            name = std::u16string(text::TrimBlanks(line.substr(0, at)));
        }
        std::u16string_view rest = text::TrimBlanks(line.substr(at));
        if (rest.empty() || rest[0] != u'=') fail("a value needs \"=\" after its name");
        std::u16string_view data = text::TrimBlanks(rest.substr(1));
        if (!current) {
            if (line[0] == u'"' || line[0] == u'@') continue;  // a value of a deleted key
            fail("a value before the first key");
        }
        if (data == u"-") continue;  // deleted
        // Left empty for a value that exists but has no text: RegValueExists then finds it, while
        // RegQueryStringValue gives nullopt.
        std::optional<std::u16string> value;
        std::size_t end = 0;
        if (std::optional<std::u16string> s = RegString(data, end)) {
            value = *s;
        } else if (line[0] == u'"' || line[0] == u'@' || text::AsciiUpper(data.substr(0, 3)) == u"HEX" ||
                   text::AsciiUpper(data.substr(0, 6)) == u"DWORD:") {
            // A value of another type exists without a text; hex data may run on over lines ending in "\".
            continued = !data.empty() && data.back() == u'\\';
        } else {
            // Reached only with an unquoted name: the data is kept literally, so in Dir=C:\Tools
            // the backslash is not an escape.
            value = std::u16string(data);
        }
        current->values[Folded(name)] = value;
    }
}

bool SimulatedMachine::Unknown(std::string question) {
    unknown.insert(std::move(question));
    // Counts repeated questions as well. The callers compare the count before and after FindKeys
    // to tell an assumed answer from a real one, which the collected questions could not show for
    // a repeat.
    ++unknownAsked;
    return assumeYes;
}

std::u16string SimulatedMachine::GetEnvVar(std::u16string_view name) const {
    auto it = env_.find(Folded(name));
    // A variable that is not set and one set to nothing give the same result.
    return it == env_.end() ? std::u16string() : it->second;
}

bool SimulatedMachine::IsWin64() { return win64 ? *win64 : Unknown("IsWin64"); }

std::u16string SimulatedMachine::GetEnv(std::u16string_view name) {
    if (envGiven_) return GetEnvVar(name);
    // An assumed yes needs some text to return, so the name itself is used in angle brackets: TEMP
    // gives <TEMP>. An assumed no looks like an unset variable.
    return Unknown("GetEnv(" + Quoted(name) + ")") ? u"<" + std::u16string(name) + u">" : std::u16string();
}

std::vector<std::u16string> SimulatedMachine::StoredPaths(std::int32_t root, std::u16string_view subKey) const {
    std::optional<RegistryKey> key = DecodeRootKey(root);
    if (!key) return {};
    std::u16string sub = CleanPath(subKey);
    // The root itself gets no separator, so its path is just the prefix, as LoadRegistry stores
    // it.
    std::u16string path = Folded(sub.empty() ? sub : u"\\" + sub);
    if (key->root == RegistryRoot::CurrentUser) return {u"hkcu" + path};
    // An undecided machine is treated as 64-bit. FindKeys does not come here in that case for a
    // root that names a view, since its answer would depend on the choice.
    const bool is64 = win64.value_or(true);
    if (!is64) {
        // A 32-bit machine has one view: a file's HKLM and HKLM32 keys are the same keys. Setup.exe
        // asks nothing for HKLM64 there.
        if (key->view == RegistryView::Bits64) return {};
        // The order matters: when both keys hold the same value name, RegQueryStringValue takes
        // the one under hklm.
        return {u"hklm" + path, u"hklm32" + path};
    }
    if (key->view != RegistryView::Bits32) return {u"hklm" + path};
    // The 32-bit view of a 64-bit machine: its own keys (HKLM32 in the file), or where Windows keeps
    // them below SOFTWARE.
    if (keys_.count(u"hklm32" + path)) return {u"hklm32" + path};
    const std::u16string software = u"\\software";
    // The character after the prefix is checked so that a key such as SoftwareX is not redirected.
    // Software\X becomes hklm\software\wow6432node\x.
    if (path.compare(0, software.size(), software) == 0 && (path.size() == software.size() || path[software.size()] == u'\\')) {
        return {u"hklm" + software + u"\\wow6432node" + path.substr(software.size())};
    }
    return {u"hklm" + path};
}

std::vector<const SimulatedMachine::Key*> SimulatedMachine::FindKeys(std::int32_t root, std::u16string_view subKey,
                                                                     const std::string& question) {
    // The answer is also unknown with a registry loaded if the root names a 32-bit or 64-bit view
    // and the kind of Windows has not been given.
    if (!registryGiven_ || (!win64 && DecodeRootKey(root) && DecodeRootKey(root)->view != RegistryView::Native)) {
        if (!Unknown(question)) return {};
        // This key has no values, so callers that look for one must notice the assumed answer
        // through unknownAsked before they search. It is static because a pointer to it is
        // returned.
        static const Key kAnyKey;  // the answer yes: the key is there, with whatever is asked of it
        return {&kAnyKey};
    }
    std::vector<const Key*> found;
    for (const std::u16string& path : StoredPaths(root, subKey)) {
        auto it = keys_.find(path);
        if (it != keys_.end()) found.push_back(&it->second);
    }
    return found;
}

bool SimulatedMachine::RegKeyExists(std::int32_t root, std::u16string_view subKey) {
    // An assumed key and a real one both make the list non-empty, so no look at unknownAsked is
    // needed here.
    return !FindKeys(root, subKey, std::string("RegKeyExists(") + RootName(root) + ", " + Quoted(subKey) + ")").empty();
}

bool SimulatedMachine::RegValueExists(std::int32_t root, std::u16string_view subKey, std::u16string_view valueName) {
    const std::string question =
        std::string("RegValueExists(") + RootName(root) + ", " + Quoted(subKey) + ", " + Quoted(valueName) + ")";
    const std::size_t before = unknownAsked;
    const std::vector<const Key*> keys = FindKeys(root, subKey, question);
    // A non-empty result together with a new question means an assumed yes. Searching the
    // placeholder key would wrongly give false.
    if (!keys.empty() && unknownAsked != before) return true;
    for (const Key* key : keys) {
        if (key->values.count(Folded(valueName))) return true;
    }
    return false;
}

std::optional<std::u16string> SimulatedMachine::RegQueryStringValue(std::int32_t root, std::u16string_view subKey,
                                                                    std::u16string_view valueName) {
    const std::string question =
        std::string("RegQueryStringValue(") + RootName(root) + ", " + Quoted(subKey) + ", " + Quoted(valueName) + ")";
    const std::size_t before = unknownAsked;
    const std::vector<const Key*> keys = FindKeys(root, subKey, question);
    // The assumed text is the value name in angle brackets, so that it can be recognised wherever
    // the script uses it.
    if (!keys.empty() && unknownAsked != before) return u"<" + std::u16string(valueName) + u">";
    for (const Key* key : keys) {
        auto it = key->values.find(Folded(valueName));
        // The first key that has the value decides, even if the value has no text; later keys are
        // then not searched.
        if (it != key->values.end()) return it->second;
    }
    return std::nullopt;
}

std::string SimulatedMachine::UnknownList() const {
    std::string out;
    for (const std::string& q : unknown) out += (out.empty() ? "" : ", ") + q;
    return out;
}

bool ParseMachineOption(const std::vector<std::string>& args, std::size_t& i, SimulatedMachine& machine,
                        const core::Delegate<std::optional<std::string>(const std::string&)>& readFile,
                        std::string& error) {
    const std::string& a = args[i];
    // False means that the argument is not a machine option and that i is unchanged. True means it
    // was handled, with or without an error, so the caller has to look at error as well.
    if (a != "--windows" && a != "--env" && a != "--registry") return false;
    if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return true;
    }
    // Moves i onto the value, so a caller that steps on by one continues with the next option.
    const std::string& value = args[++i];
    if (a == "--windows") {
        if (value == "32" || value == "64") machine.win64 = value == "64";
        else error = "--windows takes 32 or 64, not " + value;
    } else if (a == "--env") {
        if (!machine.AddEnv(text::Utf8ToWide(value))) error = "--env takes NAME=VALUE, not " + value;
    } else {
        std::optional<std::string> bytes = readFile(value);
        if (!bytes) {
            error = "cannot read the registry file " + value;
            return true;
        }
        try {
            machine.LoadRegistry(*bytes, text::Windows1252());
        } catch (const std::invalid_argument& e) {
            // Puts the file name before the line number that LoadRegistry reports, and turns the
            // exception into an ordinary option error.
            error = value + ": " + e.what();
        }
    }
    return true;
}

}  // namespace setup
