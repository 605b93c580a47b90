// The registry routines' arguments as the snippets write them. Setup.exe hands the key path to Windows
// as written, below the root of the first argument: a path that names its root again ("HKLM\SOFTWARE\...")
// is a key nobody has, and the condition is silently False. A root written as text, or after the key
// path, does not compile; the compiler's "Type mismatch" gets the same fix beside it.
#include <algorithm>
#include <cstring>
#include <optional>

#include "checks.h"
#include "core/text/wide.h"
#include "script_session.h"
#include "snippet_scan.h"

namespace setupcheck {
namespace {

struct RootName {
    const char* name;      // as a key path spells it, in capitals
    const char* constant;  // the snippets' constant for the root; null for a root they cannot read
};

// Longer names after their prefixes do not matter: a name matches only up to a "\" or the end.
constexpr RootName kRoots[] = {
    {"HKEY_LOCAL_MACHINE", "HKEY_LOCAL_MACHINE"},
    {"HKLM", "HKLM"},
    {"HKLM32", "HKLM32"},
    {"HKLM64", "HKLM64"},
    {"HKEY_CURRENT_USER", "HKEY_CURRENT_USER"},
    {"HKCU", "HKCU"},
    {"HKEY_CLASSES_ROOT", nullptr},
    {"HKCR", nullptr},
    {"HKEY_USERS", nullptr},
    {"HKU", nullptr},
    {"HKEY_CURRENT_CONFIG", nullptr},
    {"HKCC", nullptr},
    {"HKEY_PERFORMANCE_DATA", nullptr},
};

bool IsClassesRoot(const RootName& root) {
    return std::strcmp(root.name, "HKCR") == 0 || std::strcmp(root.name, "HKEY_CLASSES_ROOT") == 0;
}

// A root at the start of a text, "HKLM\SOFTWARE\..." or "HKLM" alone, also behind the "Computer\" that the
// registry editor's address bar shows.
struct WrittenRoot {
    const RootName* root;
    size_t length;  // of everything before the key path: the name and the "\" after it
};

std::optional<WrittenRoot> RootAtStart(std::string_view text) {
    const std::string upper = text::AsciiUpper(text);
    const size_t at = upper.rfind("COMPUTER\\", 0) == 0 ? 9 : 0;
    for (const RootName& root : kRoots) {
        const size_t n = std::strlen(root.name);
        if (upper.compare(at, n, root.name) != 0) continue;
        size_t end = at + n;
        if (end < upper.size() && upper[end] != '\\') continue;
        while (end < upper.size() && upper[end] == '\\') ++end;
        return WrittenRoot{&root, end};
    }
    return std::nullopt;
}

std::string Quoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// The key path argument as the author wrote it, without its first skip bytes: cut out of the source where
// those bytes are one run of a literal, else the text after them, quoted anew.
std::string KeyWithout(const RegistryCall& call, size_t index, const TextArgument& arg, size_t skip) {
    const std::string& written = call.arguments[index];
    const int start = call.argumentColumns[index];
    const bool oneRun = skip < arg.text.size() && ColumnOf(arg, skip) - ColumnOf(arg, 0) == static_cast<int>(skip);
    if (oneRun) {
        const size_t quote = static_cast<size_t>(ColumnOf(arg, 0) - 1 - start);
        const size_t rest = static_cast<size_t>(ColumnOf(arg, skip) - start);
        if (quote < written.size() && rest <= written.size()) return written.substr(0, quote + 1) + written.substr(rest);
    }
    return Quoted(arg.text.substr(std::min(skip, arg.text.size()))) + (arg.complete ? "" : " + ...");
}

// "RegKeyExists(HKLM, 'SOFTWARE\X', ...)": the root and key, then the call's arguments from rest on.
std::string Written(const RegistryCall& call, const std::string& root, const std::string& key, size_t rest) {
    std::string out = call.routine + "(" + root + ", " + key;
    for (size_t i = rest; i < call.arguments.size(); ++i) out += ", " + call.arguments[i];
    return out + ")";
}

// How to name a root that was written as text, in a fix: its constant, or for the classes root the
// machine's classes; empty for a root the snippets cannot read.
std::string FixFor(const RegistryCall& call, size_t index, const TextArgument& arg, const WrittenRoot& written) {
    if (written.root->constant) {
        return Written(call, written.root->constant, KeyWithout(call, index, arg, written.length), index + 1);
    }
    if (IsClassesRoot(*written.root)) {
        return Written(call, "HKLM", Quoted("SOFTWARE\\Classes\\" + arg.text.substr(written.length)), index + 1);
    }
    return {};
}

// Why a root that has no constant cannot be named, and what to write instead where there is a way.
std::string Unreadable(const WrittenRoot& written, const std::string& fix) {
    if (IsClassesRoot(*written.root) && !fix.empty()) {
        return "HKEY_CLASSES_ROOT shows the keys of SOFTWARE\\Classes of HKLM and HKCU: write " + fix;
    }
    return "the snippets read only HKEY_LOCAL_MACHINE (HKLM, HKLM32, HKLM64) and HKEY_CURRENT_USER (HKCU), not " +
           std::string(written.root->name);
}

// A root written as text, or a key path in the root's place: the fix for the call, empty when the first
// argument is something else.
std::string OrderFix(const RegistryCall& call) {
    const TextArgument& first = call.root;
    if (first.routine.empty()) return {};
    if (std::optional<WrittenRoot> root = RootAtStart(first.text)) {
        if (root->length == first.text.size() && first.complete && call.arguments.size() > 1) {
            if (!root->root->constant) return Unreadable(*root, "");
            return "the root is a constant, not a text: write " + Written(call, root->root->constant, call.arguments[1], 2);
        }
        const std::string fix = FixFor(call, 0, first, *root);
        if (!root->root->constant) return Unreadable(*root, fix);
        return "the root is an argument of its own, before the key path: write " + fix;
    }
    // The key path first: the root is the next argument when it is one.
    std::string root = "HKLM";
    size_t rest = 1;
    if (call.arguments.size() > 1) {
        const std::string second = text::AsciiUpper(call.arguments[1]);
        for (const RootName& r : kRoots) {
            if (r.constant && second == r.name) root = r.constant, rest = 2;
        }
    }
    return "the root comes first, then the key path: write " + Written(call, root, call.arguments[0], rest);
}

}  // namespace

void CheckRegistryPaths(const std::vector<Snippet>& snippets, Findings& findings) {
    for (const Snippet& s : snippets) {
        for (const RegistryCall& call : ScanRegistryCalls(s.code)) {
            if (const std::string fix = OrderFix(call); !fix.empty()) {
                // The compiler rejected the call (unless a routine of the custom code takes these
                // arguments); its message at the end of the value gains the place and the fix. An error it
                // found before the call leaves this one unreported: the call is a fault of its own.
                const int column = ColumnOf(call.root, 0);
                Finding* compiled = findings.Find("compile", s.section, s.key);
                if (compiled && compiled->severity == Severity::Error &&
                    compiled->place.column >= findings.At(s.section, s.key, call.column).column) {
                    compiled->place = findings.At(s.section, s.key, column);
                    // The place is the call's now, no longer the end of the value.
                    if (size_t note = compiled->message.rfind(kAtTheEndOfTheValue); note != std::string::npos) {
                        compiled->message.erase(note, std::strlen(kAtTheEndOfTheValue));
                    }
                    compiled->message += "; " + fix;
                } else if (compiled) {
                    findings.Add(Severity::Error, "script", findings.At(s.section, s.key, column),
                                 call.routine + ": " + fix);
                }
                continue;
            }
            const TextArgument& key = call.key;
            if (key.routine.empty()) continue;
            std::optional<WrittenRoot> root = RootAtStart(key.text);
            if (!root) continue;
            std::string message = "the key path starts with the root \"" + key.text.substr(0, root->length) +
                                  "\": Windows looks for a key of that name below the root of the first argument, "
                                  "finds none, and " + call.routine + " gives False";
            const std::string fix = FixFor(call, 1, key, *root);
            if (root->root->constant) {
                message += "; name the root once, as the first argument: write " + fix;
            } else {
                message += "; " + Unreadable(*root, fix);
            }
            findings.Add(Severity::Error, "script", findings.At(s.section, s.key, ColumnOf(key, 0)), message);
        }
    }
}

}  // namespace setupcheck
