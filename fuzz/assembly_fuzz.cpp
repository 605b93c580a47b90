// The script assembly from a generated configuration (structure-aware): the input chooses the menu
// entries, the other sections and keys, the custom code, the file's encoding and a few awkward
// spellings, and fills the snippets from a small grammar of the language the snippets use, sometimes
// with raw bytes in between. The configuration is written as a file, read back through the
// configuration reader, assembled, compiled and every routine that the windows ask for is called under
// an instruction budget.
//
// What must hold: every assembled line is one line; the script begins with the wait-mode constants and
// has a click procedure per entry; a failed compilation gives messages and the box text that starts
// with the script; and a configuration built from the grammar alone always compiles.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "core/config/file_source.h"
#include "core/config/ini_file.h"
#include "core/menu/list_item_info.h"
#include "core/setup/builtin_custom_code.h"
#include "core/setup/custom_code.h"
#include "core/script/engine.h"
#include "core/setup/script_assembly.h"
#include "core/setup/setup_script.h"
#include "core/text/codepage.h"
#include "script_host.h"

namespace {

constexpr std::uint64_t kStepsPerCall = 5000;

// Declarations that the generated snippets may use; the custom code always starts with them.
const char kPrelude[] =
    "var Counter: Integer; Seen: String;\r\n"
    "function Ok: Boolean; begin Result := Counter < 1000; end;\r\n"
    "function Lang: String; begin Result := LowerCase(GetText('txtLang')); end;\r\n"
    "procedure Note(const S: String); begin Seen := Seen + S; Counter := Counter + 1; end;\r\n";

class FixedCustomCode final : public setup::CustomCodeSource {
public:
    explicit FixedCustomCode(std::optional<std::string> code) : code_(std::move(code)) {}
    std::optional<std::string> Read() const override { return code_; }

private:
    std::optional<std::string> code_;
};

void Fail(const char* what, const std::vector<std::string>& lines, const std::string& detail) {
    std::fprintf(stderr, "assembly fuzz: %s\n", what);
    for (const std::string& line : lines) std::fprintf(stderr, "| %s\n", line.c_str());
    std::fprintf(stderr, "%s\n", detail.c_str());
    std::abort();
}

// Snippets from the grammar. `valid` turns false as soon as something outside it is added.
class SnippetMaker {
public:
    explicit SnippetMaker(FuzzedDataProvider& in) : in_(in) {}
    bool valid = true;

    std::string StringExpr(int depth = 0) {
        switch (depth > 3 ? Pick(4) : Pick(7)) {
        case 0: return "'" + Word() + "'";
        case 1: return "GetText('txt" + Word() + "')";
        case 2: return "ExpandEnvVars('%MYDIR%\\" + Word() + ".exe')";
        case 3: return "Lang";
        case 4: return "UpperCase(" + StringExpr(depth + 1) + ")";
        case 5: return "GetCadSetupParams(" + StringExpr(depth + 1) + ")";
        default: return StringExpr(depth + 1) + " + " + StringExpr(depth + 1);
        }
    }

    std::string BoolExpr(int depth = 0) {
        switch (depth > 3 ? Pick(4) : Pick(9)) {
        case 0: return in_.ConsumeBool() ? "True" : "False";
        case 1: return "FileExists(" + StringExpr() + ")";
        case 2: return "Ok";
        case 3: return StringExpr() + (in_.ConsumeBool() ? " = " : " <> ") + StringExpr();
        case 4: return "not (" + BoolExpr(depth + 1) + ")";
        case 5: return "(" + BoolExpr(depth + 1) + ")";
        case 6: return "(" + BoolExpr(depth + 1) + (in_.ConsumeBool() ? ") and (" : ") or (") + BoolExpr(depth + 1) + ")";
        case 7: return "Counter " + std::string(in_.ConsumeBool() ? "> " : "< ") + std::to_string(Pick(50));
        default: return "Length(" + StringExpr() + ") > " + std::to_string(Pick(20));
        }
    }

    std::string Statement(int depth = 0) {
        switch (depth > 2 ? Pick(5) : Pick(9)) {
        case 0: return "RunExe(" + StringExpr() + ", WAIT_" + Wait() + ")";
        case 1: return "ShellExec(" + StringExpr() + ", '', WAIT_" + Wait() + ")";
        case 2: return "ShowMessage(" + StringExpr() + ")";
        case 3: return "Note(" + StringExpr() + ")";
        case 4: return "Counter := Counter + " + std::to_string(Pick(5));
        case 5: return "if " + BoolExpr(1) + " then " + Statement(depth + 1) +
                       (in_.ConsumeBool() ? " else " + Statement(depth + 1) : "");
        case 6: return "begin " + Statements(depth + 1) + " end";
        case 7: return "while " + BoolExpr(1) + " do " + Statement(depth + 1);
        default: return "ExtractSetups";
        }
    }

    std::string Statements(int depth = 0) {
        std::string s = Statement(depth);
        for (int n = Pick(3); n > 0; --n) s += "; " + Statement(depth);
        if (in_.ConsumeBool()) s += ";";
        return s;
    }

    // Sometimes raw bytes in place of, or after, a grammatical snippet.
    std::string Maybe(std::string snippet) {
        if (Pick(16) != 0) return snippet;
        valid = false;
        std::string raw = in_.ConsumeRandomLengthString(40);
        return in_.ConsumeBool() ? raw : snippet + raw;
    }

    int Pick(int n) { return in_.ConsumeIntegralInRange<int>(0, n - 1); }

private:
    std::string Word() {
        static const char* const kWords[] = {"Catalog", "de", "Setup", "x", "", "a b", "%LANG%", "yes"};
        return kWords[Pick(8)];
    }
    std::string Wait() {
        static const char* const kModes[] = {"NONE", "FOR_EXIT", "FOR_INPUT_IDLE"};
        return kModes[Pick(3)];
    }
    FuzzedDataProvider& in_;
};

// One "key=value" line; a value that a pair of quotes encloses keeps them through an outer pair.
std::string Line(const std::string& key, const std::string& value) {
    if (value.size() > 1 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
        return key + "=\"" + value + "\"\r\n";
    return key + "=" + value + "\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    SnippetMaker make(in);
    const text::CodePage& ansi = text::Windows1252();

    std::string ini = "[Langs]\r\nLangKey1=de\r\n[Texts_de]\r\ntxtLang=DE\r\n";
    int entries = make.Pick(6);
    for (int n = 1; n <= entries; ++n) {
        ini += "[List_" + std::to_string(n) + "]\r\n";
        if (make.Pick(10) == 0) continue;  // a header alone ends the list here
        ini += Line(make.Pick(4) == 0 ? "TITLE" : "Title", "txt" + std::to_string(n));
        if (in.ConsumeBool()) ini += Line("OnClick", make.Maybe(make.Statements()));
        if (in.ConsumeBool()) ini += Line("Visible", make.Maybe(make.BoolExpr()));
        if (make.Pick(3) == 0) {
            ini += Line("InfoLinkTitle", "txtLink");
            ini += Line("InfoLinkClick", make.Maybe(make.Statements()));
        }
        if (make.Pick(8) == 0) ini += "; a comment\r\n\r\n";
    }
    ini += "[Info]\r\n" + Line("OnClick", make.Maybe(in.ConsumeBool() ? make.Statements() : ""));
    ini += "[NetworkInstall]\r\n";
    if (in.ConsumeBool()) ini += Line("ExtractCat", make.Maybe(make.Statements()));
    if (in.ConsumeBool()) ini += Line("ExtractCatVisible", make.Maybe(make.BoolExpr()));
    if (in.ConsumeBool()) ini += Line("ExtractCAD", make.Maybe(make.Statements()));
    if (in.ConsumeBool()) ini += Line("Info", make.Maybe(make.Statements()));

    // The program's own custom code first, so that snippets may call GetCadSetupParams as well.
    std::string customCode = std::string(setup::BuiltInCustomCodeText()) + "\r\n" + kPrelude;
    if (make.Pick(8) == 0) {
        make.valid = false;
        customCode += in.ConsumeRandomLengthString(200);
    }
    // Values longer than a read gives are cut, which may cut a snippet in two.
    if (ini.size() > config::kMaxValueLength) {
        for (std::size_t start = 0, end; start < ini.size(); start = end + 2) {
            end = ini.find("\r\n", start);
            if (end - start > config::kMaxValueLength) make.valid = false;
        }
    }

    config::MemoryFileSource files;
    files.Set(u"Setup.ini", in.ConsumeBool() ? ini : fuzz::Utf16LeWithMark(ansi.ToWide(ini)));
    config::TTntIniFile file(u"Setup.ini", files, ansi);
    std::vector<menu::TListItemInfo> items = menu::ReadListItems(file, ansi);

    std::string out;
    std::vector<std::string> boxes;
    setup::SetupScript medium(ansi);
    medium.OnCompile = [&out](script::TPSScript& e) { psrun::RegisterHostRoutines(e, out); };
    medium.OnCompileError = [&boxes](const setup::CompileFailure& failure) { boxes.push_back(failure.Text()); };
    medium.BuildScript(file, items, FixedCustomCode(customCode), setup::NoCustomCode());

    const std::vector<std::string>& lines = medium.ScriptLines();
    if (lines.size() < 4 || lines[0] != "const" || lines[1] != "WAIT_NONE=0;") Fail("no constants first", lines, "");
    for (const std::string& line : lines) {
        if (line.find_first_of("\r\n") != std::string::npos) Fail("a line holds a line break", lines, line);
    }
    for (const menu::TListItemInfo& item : items) {
        std::string header = "procedure ListItem" + std::to_string(item.Number) + "OnClick;";
        bool found = false;
        for (const std::string& line : lines) found = found || line == header;
        if (!found) Fail("an entry has no click procedure", lines, header);
    }

    script::TPSScript& engine = medium.Engine();
    if (!medium.ScriptCompiled()) {
        std::string messages;
        for (std::size_t i = 0; i < engine.CompilerMessageCount(); ++i) messages += engine.CompilerMessageText(i) + "\n";
        if (make.valid) Fail("a configuration of the grammar alone did not compile", lines, messages);
        if (boxes.size() != 1 || engine.CompilerMessageCount() == 0) Fail("no compile error box", lines, messages);
        std::string script;
        for (const std::string& line : lines) script += line + "\r\n";
        if (boxes[0].compare(0, script.size(), script) != 0) Fail("the box does not start with the script", lines, boxes[0]);
        return 0;
    }

    engine.SetStepLimit(kStepsPerCall);
    auto guarded = [&](auto&& call) {
        try {
            call();
        } catch (const script::RuntimeError&) {
            // A snippet's own failure (the budget included): the window shows it and goes on.
        }
        if (out.size() > (1u << 20)) out.clear();
    };
    for (std::int32_t n = 1; n <= static_cast<std::int32_t>(items.size()) + 1; ++n) {
        guarded([&] { medium.IsListItemVisible(n); });
        guarded([&] { medium.RunScriptProc(setup::ListItemOnClickName(n)); });
        guarded([&] { medium.RunScriptProc(setup::InfoLinkOnClickName(n)); });
    }
    guarded([&] { medium.RunScriptProc("INFOONCLICK"); });
    guarded([&] { medium.RunScriptBoolFunc("EXTRACTCATVISIBLE", true); });
    for (const char* name : {"EXTRACTCATONCLICK", "EXTRACTCADONCLICK", "NETINSTINFO"}) {
        guarded([&] { medium.RunScriptProc(name); });
    }
    return 0;
}
