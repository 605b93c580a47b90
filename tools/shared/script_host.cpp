/*
 * Compiles a script behind optional prelude lines and calls the named routines, gathering compiler
 * messages, script output, results and errors as text in one string. The host routines are
 * registered from the engine's OnCompile; requests such as RunExe are written into that same
 * string, while questions about files, folders or the registry are answered from a Machine. The
 * host holds the string and the Machine by reference, so both must outlive the compiled script.
 */
#include "script_host.h"

#include <exception>
#include <memory>

#include "core/config/placeholders.h"
#include "core/setup/builtin_custom_code.h"
#include "core/setup/host_routines.h"
#include "core/script/engine.h"
#include "core/setup/script_assembly.h"
#include "core/text/codepage.h"
#include "core/text/lines.h"
#include "core/text/wide.h"

namespace psrun {
namespace {

// The search goes on behind each replacement, so inserted text is not searched again and replacing
// "a" with "aa" ends. from must not be empty: an empty text is found at every position, and the
// loop would not end.
std::u16string ReplaceAll(std::u16string s, std::u16string_view from, std::u16string_view to) {
    std::size_t p = 0;
    while ((p = s.find(from, p)) != std::u16string::npos) {
        s.replace(p, from.size(), to);
        p += to.size();
    }
    return s;
}

}  // namespace

namespace {

// Brings a path to one form for comparing, so that C:/Temp/ and C:\TEMP are equal. The size check
// keeps a path that is a lone backslash from becoming empty.
std::u16string WindowsPath(std::u16string path) {
    for (char16_t& c : path) c = c == u'/' ? u'\\' : text::FoldCase(c);
    while (path.size() > 1 && path.back() == u'\\') path.pop_back();
    return path;
}

}  // namespace

bool Machine::FileExists(const std::u16string& name) const {
    if (!filesGiven) return name.find(u"yes") != std::u16string::npos;
    const std::u16string wanted = WindowsPath(name);
    for (const std::u16string& f : files) {
        if (WindowsPath(f) == wanted) return true;
    }
    return false;
}

// Only files are listed, so a folder exists when a listed file lies somewhere below it. The
// backslash added to both sides keeps the match to whole names: C:\App\a.txt proves C:\App but not
// C:\Ap. The listed file itself does not count as a folder, because its path must be longer than
// the folder's.
bool Machine::ScriptDirExists(const std::u16string& APath) {
    if (!filesGiven) return APath.find(u"yes") != std::u16string::npos;
    const std::u16string folder = WindowsPath(APath) + u"\\";
    for (const std::u16string& f : files) {
        const std::u16string path = WindowsPath(f) + u"\\";
        if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0) return true;
    }
    return false;
}

namespace {

// The host routines of the setup script (core/setup/host_routines.h), written down instead of done.
class RecordingHost final : public setup::SetupHost {
public:
    RecordingHost(std::string& out, Machine& machine, std::shared_ptr<Machine> owned)
        : out_(out), machine_(machine), owned_(std::move(owned)) {}

    void ScriptRunExe(const std::u16string& ACommandLine, int AWaitMode) override {
        out_ += "RunExe(" + text::WideToUtf8(ACommandLine) + "," + std::to_string(AWaitMode) + ")\n";
    }
    void ScriptShellExec(const std::u16string& ACommandLine, const std::u16string& AParameters,
                         int AWaitMode) override {
        out_ += "ShellExec(" + text::WideToUtf8(ACommandLine) + "," + text::WideToUtf8(AParameters) + "," +
                std::to_string(AWaitMode) + ")\n";
    }
    std::u16string ScriptExpandEnvVars(const std::u16string& AStr) override {
        // Only %LANG% unless an environment is given, as the conformance corpus expects of the test host.
        if (!machine_.machine.EnvGiven()) return ReplaceAll(AStr, u"%LANG%", machine_.lang);
        // Names and values alternate in this list.
        const std::vector<std::u16string> pairs = {u"LANG", machine_.lang};
        return config::ExpandVariables(AStr, pairs, machine_.machine, text::Windows1252());
    }
    void ScriptShowMessage(const std::u16string& Msg) override {
        out_ += "ShowMessage(" + text::WideToUtf8(Msg) + ")\n";
    }
    bool ScriptFileExists(const std::u16string& AFileName) override { return machine_.FileExists(AFileName); }
    void ScriptExtractSetups() override { out_ += "ExtractSetups\n"; }
    // Looks nothing up: the key comes back behind "text:", so the output shows which key the
    // script asked for.
    std::u16string ScriptGetText(const std::string& AKey) override {
        return u"text:" + text::Windows1252().ToWide(AKey);
    }

private:
    std::string& out_;
    Machine& machine_;
    std::shared_ptr<Machine> owned_;  // the machine when none was given
};

void Register(script::TPSScript& engine, std::string& out, Machine& machine, std::shared_ptr<Machine> owned) {
    using script::HostCall;
    // The host lives as long as the program that holds this routine, and so as long as the setup
    // script's routines that refer to it.
    auto host = std::make_shared<RecordingHost>(out, machine, std::move(owned));
    // The body does not use host; capturing it is what keeps the host alive after Register
    // returns, since RegisterHostRoutines below is only handed *host.
    engine.AddFunction("procedure Print(const S: String);",
                       [&out, host](HostCall& c) { out += "> " + c.GetString(0) + "\n"; });
    engine.AddFunction("procedure PrintW(const S: WideString);",
                       [&out](HostCall& c) { out += "W> " + text::WideToUtf8(c.GetWideString(0)) + "\n"; });
    setup::RegisterHostRoutines(engine, *host, machine);
}

}  // namespace

void RegisterHostRoutines(script::TPSScript& engine, std::string& out) {
    // The host takes a share of this pointer, so the default machine lives as long as the
    // reference the host keeps to it.
    auto owned = std::make_shared<Machine>();
    Register(engine, out, *owned, owned);
}

void RegisterHostRoutines(script::TPSScript& engine, std::string& out, Machine& machine) {
    Register(engine, out, machine, nullptr);
}

namespace {

// A value of a kind not tested here gives an empty text, so its line ends after "RESULT ".
std::string Format(const script::Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
    if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* w = std::get_if<std::u16string>(&v)) return text::WideToUtf8(*w);
    return std::string();
}

}  // namespace

std::vector<std::string> SetupPrelude() { return setup::ScriptPrelude(std::string(setup::BuiltInCustomCodeText())); }

std::string PlaceText(int line, int column, int offset) {
    std::string place = offset > 0 && line <= offset ? "setup prelude " + std::to_string(line)
                                                       : std::to_string(line - offset);
    return "(" + place + ":" + std::to_string(column) + ")";
}

// machine is a parameter by value, so it is destroyed after the local engine, whose host routines
// refer to it. What the script does to the machine stays in this copy.
int RunScriptFile(std::string_view fileBytes, const std::vector<std::string>& routines, std::string& out,
                  const std::vector<std::string>& prelude, std::uint64_t maxSteps, Machine machine,
                  std::uint64_t maxMemory) {
    script::TPSScript engine(text::Windows1252());
    engine.SetStepLimit(maxSteps);
    engine.SetMemoryLimit(maxMemory);
    engine.Script = prelude;
    for (std::string& line : text::SplitLines(fileBytes)) engine.Script.push_back(std::move(line));
    // Each prelude entry counts as one script line, so an entry must not hold a line break, or the
    // places reported for the file would shift.
    const int offset = static_cast<int>(prelude.size());
    // Must be set before Compile, which is when the engine asks for the routines the script may
    // call.
    engine.OnCompile = [&out, &machine](script::TPSScript& e) { RegisterHostRoutines(e, out, machine); };
    if (!engine.Compile()) {
        out += "COMPILE ERROR\n";
        // The messages are printed only on this path; when the script compiles, any the compiler
        // left are not shown.
        for (const script::CompilerMessage& m : engine.CompilerMessages()) {
            out += std::string("[") + script::MessageKindName(m.kind) + "] " + PlaceText(m.line, m.column, offset) +
                   ": " + m.text + "\n";
        }
        return 1;
    }
    out += "COMPILED\n";
    for (const std::string& name : routines) {
        out += "CALL " + name + "\n";
        const script::Routine* r = engine.FindRoutine(name);
        if (!r) {
            out += "MISSING\n";
            continue;
        }
        // Errors are caught for each call, so the routines after a failed one still run, on the
        // same engine and machine. A missing routine or a run-time error shows only in out; the
        // exit code stays 0.
        try {
            script::Value v = engine.Call(*r);
            if (r->Result != script::ResultKind::None) out += "RESULT " + Format(v) + "\n";
        } catch (const script::RuntimeError& e) {
            out += "RUNTIME ERROR: Runtime error " + PlaceText(e.Line(), e.Column(), offset) + ": " + e.Message() + "\n";
        } catch (const std::exception& e) {
            out += std::string("RUNTIME ERROR: ") + e.what() + "\n";
        }
    }
    return 0;
}

}  // namespace psrun
