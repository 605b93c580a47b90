// Placeholder expansion: "%NAME%" in a text is replaced first from a list of name/value pairs that the
// caller supplies (LANG and MYDIR for scripts), then from the process environment.
//
// The text is scanned once from left to right; nothing inserted is scanned again. "%%" stands for one
// "%". A name that nothing knows, or whose value is empty, stays as written with both percent signs;
// an unclosed "%name" at the end stays as written, a lone "%" at the very end is dropped.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/codepage.h"

namespace config {

// The process environment as placeholders see it.
class Environment {
public:
    virtual ~Environment() = default;
    // The value of the variable, empty when it is not set or set to the empty text. The Windows
    // implementation raises the operating-system error when the system fails to give the value.
    virtual std::u16string GetEnvVar(std::u16string_view name) const = 0;
};

// A fixed environment; names match exactly (callers pass upper-cased names), as a test double and for
// tools that expand without touching the real environment.
class MapEnvironment final : public Environment {
public:
    MapEnvironment() = default;
    explicit MapEnvironment(std::map<std::u16string, std::u16string> vars) : vars_(std::move(vars)) {}
    std::u16string GetEnvVar(std::u16string_view name) const override;

private:
    std::map<std::u16string, std::u16string> vars_;
};

// Lines "name=value"; the name runs to the first "=", a line without "=" has none. Names match
// without regard to case; the first line of a name counts.
using NameValueList = std::vector<std::u16string>;

// List form; values may be null (no list).
std::u16string ExpandVariables(std::u16string_view text, const NameValueList* values, const Environment& env,
                               const text::CodePage& ansi);

// Pair form: vars holds name, value, name, value, ...; a last name without a value is ignored.
std::u16string ExpandVariables(std::u16string_view text, const std::vector<std::u16string>& vars,
                               const Environment& env, const text::CodePage& ansi);

// The value of MYDIR for a program file: the path up to and including its last "\" or ":", without
// that final "\" unless the character before it is ":" or "\" (D:\Setup.exe gives D:\, D:\Media\Setup.exe
// gives D:\Media). The path is cut at its first NUL first.
std::u16string MyDirFolder(std::u16string_view programPath);

}  // namespace config
