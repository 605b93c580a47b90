/*
 * Compiles a script text in a fresh engine and calls chosen routines in it, collecting everything
 * in one output string. RunScriptFile sets the limits, joins prelude and file lines, and installs
 * OnCompile before it compiles, because the host routines are registered from that callback. Those
 * routines append to the same string as the status lines, so a script's output stands between its
 * CALL line and its result. The number of prelude lines serves as the offset with which
 * ShiftMessageLine turns places in messages into lines of the file.
 */
#include "psrun_host.h"

#include <exception>

#include "core/setup/builtin_custom_code.h"
#include "core/script/engine.h"
#include "core/setup/script_assembly.h"
#include "core/text/codepage.h"
#include "core/text/wide.h"

namespace psrun {
namespace {

// The search text must not be empty: it would match at every position and the loop would never
// end.
std::u16string ReplaceAll(std::u16string s, std::u16string_view from, std::u16string_view to) {
    std::size_t p = 0;
    while ((p = s.find(from, p)) != std::u16string::npos) {
        s.replace(p, from.size(), to);
        // Continues behind the inserted text, so a replacement that contains the search text is
        // not expanded again.
        p += to.size();
    }
    return s;
}

// Changes a to z alone, whatever the locale; bytes above 127 in a routine name stay as they are.
std::string AsciiUpper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return s;
}

}  // namespace

// The lambdas hold `out` by reference, so the string must outlive every call made through the
// engine. Arguments are read by position from 0, so an index must change together with its
// declaration.
void RegisterHostRoutines(script::TPSScript& engine, std::string& out) {
    using script::HostCall;
    engine.AddFunction("procedure Print(const S: String);",
                       [&out](HostCall& c) { out += "> " + c.GetString(0) + "\n"; });
    engine.AddFunction("procedure PrintW(const S: WideString);",
                       [&out](HostCall& c) { out += "W> " + text::WideToUtf8(c.GetWideString(0)) + "\n"; });
    engine.AddFunction("function FileExists(const AFileName: WideString): Boolean;", [](HostCall& c) {
        // Looks at the name and not at the disk, which keeps results the same on every machine:
        // "C:\yes.txt" exists, "C:\YES.txt" does not.
        c.SetResultBoolean(c.GetWideString(0).find(u"yes") != std::u16string::npos);
    });
    engine.AddFunction("function GetText(const AKey: String): WideString;", [](HostCall& c) {
        c.SetResultWideString(u"text:" + c.GetWideString(0));
    });
    engine.AddFunction("function ExpandEnvVars(const AStr: WideString): WideString;", [](HostCall& c) {
        // Knows one variable, in this exact spelling: "%LANG%.txt" gives "de.txt", and other names
        // between percent signs stay in the text.
        c.SetResultWideString(ReplaceAll(c.GetWideString(0), u"%LANG%", u"de"));
    });
    engine.AddFunction("procedure RunExe(const ACommandLine: WideString; AWaitMode: Integer);", [&out](HostCall& c) {
        out += "RunExe(" + text::WideToUtf8(c.GetWideString(0)) + "," + std::to_string(c.GetInteger(1)) + ")\n";
    });
    engine.AddFunction("procedure ShellExec(const ACommandLine, AParameters: WideString; AWaitMode: Integer);",
                       [&out](HostCall& c) {
                           out += "ShellExec(" + text::WideToUtf8(c.GetWideString(0)) + "," + text::WideToUtf8(c.GetWideString(1)) + "," +
                                  std::to_string(c.GetInteger(2)) + ")\n";
                       });
    engine.AddFunction("procedure ShowMessage(const Msg: WideString);",
                       [&out](HostCall& c) { out += "ShowMessage(" + text::WideToUtf8(c.GetWideString(0)) + ")\n"; });
    engine.AddFunction("procedure ExtractSetups;", [&out](HostCall&) { out += "ExtractSetups\n"; });
}

namespace {

// Tries each alternative of the variant in turn; a value of any other kind gives an empty string.
std::string Format(const script::Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
    if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* w = std::get_if<std::u16string>(&v)) return text::WideToUtf8(*w);
    return std::string();
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        lines.emplace_back(bytes.substr(start, i - start));
        // Steps over the LF of a CR LF pair, which would otherwise add an empty line and shift
        // later line numbers. "a\r\n\r\nb" gives "a", "" and "b".
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Keeps a last line that has no line break after it.
    if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
    return lines;
}

std::vector<std::string> SetupPrelude() { return setup::ScriptPrelude(std::string(setup::BuiltInCustomCodeText())); }

std::string ShiftMessageLine(const std::string& message, int offset) {
    if (offset == 0) return message;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // Tries each opening parenthesis until one starts a full "(digits:digits)", so "(x)" earlier
    // in the message is passed over.
    for (std::size_t open = message.find('('); open != std::string::npos; open = message.find('(', open + 1)) {
        std::size_t p = open + 1;
        std::size_t lineStart = p;
        while (p < message.size() && isDigit(message[p])) ++p;
        // At most nine digits are accepted, so the std::stoi below cannot overflow an int.
        if (p == lineStart || p - lineStart > 9 || p >= message.size() || message[p] != ':') continue;
        std::size_t colon = p++;
        std::size_t colStart = p;
        while (p < message.size() && isDigit(message[p])) ++p;
        if (p == colStart || p >= message.size() || message[p] != ')') continue;
        int line = std::stoi(message.substr(lineStart, colon - lineStart));
        // With offset 10, "(12:5)" becomes "(2:5)" and "(10:5)", the last prelude line, becomes
        // "(setup prelude 10:5)".
        std::string place = line > offset ? std::to_string(line - offset) : "setup prelude " + std::to_string(line);
        return message.substr(0, lineStart) + place + message.substr(colon);
    }
    return message;
}

int RunScriptFile(std::string_view fileBytes, const std::vector<std::string>& routines, std::string& out,
                  const std::vector<std::string>& prelude, std::uint64_t maxSteps, std::uint64_t maxMemory) {
    script::TPSScript engine(text::Windows1252());
    engine.SetStepLimit(maxSteps);
    engine.SetMemoryLimit(maxMemory);
    engine.Script = prelude;
    for (std::string& line : SplitLines(fileBytes)) engine.Script.push_back(std::move(line));
    const int offset = static_cast<int>(prelude.size());
    engine.OnCompile = [&out](script::TPSScript& e) { RegisterHostRoutines(e, out); };
    if (!engine.Compile()) {
        out += "COMPILE ERROR\n";
        for (std::size_t i = 0; i < engine.CompilerMessageCount(); ++i)
            out += ShiftMessageLine(engine.CompilerMessageText(i), offset) + "\n";
        return 1;
    }
    out += "COMPILED\n";
    for (const std::string& name : routines) {
        out += "CALL " + name + "\n";
        // The lookup uses the upper-case name, while the CALL line shows the name as the caller
        // gave it. A missing routine does not stop the ones after it or change the exit code.
        const script::Routine* r = engine.FindRoutine(AsciiUpper(name));
        if (!r) {
            out += "MISSING\n";
            continue;
        }
        // The try block is inside the loop, so an error ends one call and the next routine still
        // runs, on the same engine. Script errors have their line shifted; the text of other
        // exceptions is kept as it is.
        try {
            script::Value v = engine.Call(*r);
            if (r->Result != script::ResultKind::None) out += "RESULT " + Format(v) + "\n";
        } catch (const script::RuntimeError& e) {
            out += "RUNTIME ERROR: " + ShiftMessageLine(e.what(), offset) + "\n";
        } catch (const std::exception& e) {
            out += std::string("RUNTIME ERROR: ") + e.what() + "\n";
        }
    }
    return 0;
}

}  // namespace psrun
