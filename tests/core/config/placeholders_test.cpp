#include "core/config/placeholders.h"

#include <gtest/gtest.h>

#include "core/text/wide.h"

namespace {

using config::ExpandVariables;
using config::MapEnvironment;

// The environment of the examples: TEMP is set, NOSUCHVAR is not; SELFREF holds a placeholder and
// EMPTY exists with an empty value.
MapEnvironment Env(bool withLang = false) {
    // LANG is left out by default, so a test that passes withLang can tell a value from the
    // environment from one in the list.
    std::map<std::u16string, std::u16string> vars = {
        {u"TEMP", u"C:\\Temp"}, {u"SELFREF", u"%LANG%"}, {u"EMPTY", u""}};
    if (withLang) vars[u"LANG"] = u"en_US.UTF-8";
    return MapEnvironment(vars);
}

// Uses the form with alternating names and values, and converts the result to UTF-8 so that a
// failed comparison prints readable text.
std::string Expand(std::u16string_view text, const std::vector<std::u16string>& pairs,
                   const config::Environment& env) {
    return text::WideToUtf8(ExpandVariables(text, pairs, env, text::Windows1252()));
}

TEST(ExpandVariables, PlaceholderExamples) {
    const std::vector<std::u16string> pairs = {u"LANG", u"de", u"MYDIR", u"C:\\Media"};
    struct Case { std::u16string text; const char* expected; };
    // A doubled percent sign gives one: in "%%LANG%%" both ends collapse and LANG is plain text
    // between them. A single percent sign at the very end is dropped ("a%" gives "a"), but one
    // that opens a name without a closing sign stays, as in "%LANG".
    const Case cases[] = {
        {u"%LANG%", "de"}, {u"%lang%", "de"}, {u"%Lang%", "de"},
        {u"%MYDIR%\\Setup.exe", "C:\\Media\\Setup.exe"},
        {u"%TEMP%\\x", "C:\\Temp\\x"},
        {u"%NOSUCHVAR%", "%NOSUCHVAR%"}, {u"%NoSuchVar%", "%NoSuchVar%"},
        {u"100%%", "100%"}, {u"%%LANG%%", "%LANG%"},
        {u"%LANG%%MYDIR%", "deC:\\Media"},
        {u"a%b", "a%b"}, {u"%LANG", "%LANG"}, {u"a%", "a"}, {u"%", ""}, {u"", ""},
        {u"%SELFREF%", "%LANG%"},   // inserted values are not scanned again
        {u"%EMPTY%", "%EMPTY%"},    // an empty variable counts as unset
        {u"x%temp%y%LANG%z", "xC:\\Tempydez"},
        {u"%\u00FCber%", "%\xC3\xBC" "ber%"},  // unknown non-ASCII name stays as written
    };
    MapEnvironment env = Env();
    for (const Case& c : cases) {
        EXPECT_EQ(Expand(c.text, pairs, env), c.expected) << text::WideToUtf8(c.text);
    }
}

TEST(ExpandVariables, EmptyListValueFallsBackToTheEnvironment) {
    EXPECT_EQ(Expand(u"%LANG%", {u"LANG", u""}, Env(true)), "en_US.UTF-8");
    EXPECT_EQ(Expand(u"%LANG%", {u"LANG", u""}, Env(false)), "%LANG%");
}

TEST(ExpandVariables, PairFormIgnoresALastNameWithoutValue) {
    MapEnvironment env(std::map<std::u16string, std::u16string>{{u"MYDIR", u"E:\\"}});
    EXPECT_EQ(Expand(u"%LANG%|%MYDIR%", {u"LANG", u"de", u"MYDIR"}, env), "de|E:\\");
}

TEST(ExpandVariables, ListFormFirstLineOfANameCountsAndLinesWithoutEqualsHaveNone) {
    // The bare "LANG" line has no value and is passed over, so "lang=first" is the first that
    // counts and hides "LANG=second". "A=B=C" splits at its first equals sign, which leaves "B=C"
    // as the value.
    config::NameValueList list = {u"LANG", u"lang=first", u"LANG=second", u"A=B=C"};
    MapEnvironment env;
    auto expand = [&](std::u16string_view t) {
        return text::WideToUtf8(ExpandVariables(t, &list, env, text::Windows1252()));
    };
    EXPECT_EQ(expand(u"%Lang%"), "first");
    EXPECT_EQ(expand(u"%a%"), "B=C");
    // A null list is allowed and leaves the environment as the one source.
    EXPECT_EQ(text::WideToUtf8(ExpandVariables(u"%TEMP%", nullptr, Env(), text::Windows1252())), "C:\\Temp");
}

TEST(ExpandVariables, EnvironmentIsAskedWithTheUpperCasedCodePageName) {
    // A recording environment shows the exact name asked for.
    struct Recorder : config::Environment {
        // Mutable because GetEnvVar is const and still has to note the name.
        mutable std::vector<std::u16string> asked;
        std::u16string GetEnvVar(std::u16string_view name) const override {
            asked.emplace_back(name);
            return {};
        }
    } env;
    // The two percent signs in the middle are not a doubled one here: the first closes temp and
    // the second opens the next name. In that name b is upper-cased, the a-umlaut is not, and
    // U+0394 turns into "?" because Windows-1252 lacks it.
    ExpandVariables(u"%temp%%\u00e4b\u0394%", nullptr, env, text::Windows1252());
    EXPECT_EQ(env.asked, (std::vector<std::u16string>{u"TEMP", u"\u00e4B?"}));
}

TEST(ExpandVariables, EnvironmentErrorsPassToTheCaller) {
    struct Failing : config::Environment {
        std::u16string GetEnvVar(std::u16string_view) const override { throw std::runtime_error("os"); }
    } env;
    EXPECT_THROW(ExpandVariables(u"%X%", {u"LANG", u"de"}, env, text::Windows1252()), std::runtime_error);
    // LANG is answered by the list, so the throwing environment is not asked and the call
    // succeeds.
    EXPECT_EQ(ExpandVariables(u"%LANG%", {u"LANG", u"de"}, env, text::Windows1252()), u"de");
}

}  // namespace
