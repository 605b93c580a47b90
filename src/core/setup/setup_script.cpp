#include "core/setup/setup_script.h"

#include "core/setup/script_assembly.h"

namespace setup {
namespace {

// The file name of a configuration path ("D:\\Setup.ini" -> "Setup.ini").
std::u16string_view FileNameOf(std::u16string_view path) {
    std::size_t slash = path.find_last_of(u"\\/:");
    return slash == path.npos ? path : path.substr(slash + 1);
}

// Where the author wrote the text at (line, column) of the assembled script, in the ANSI code page as
// the box's text; "" for generated text.
std::string PlaceOf(const script::CompilerMessage& m, const std::vector<LineOrigin>& origins,
                    const config::TTntIniFile* ini, const text::CodePage& ansi) {
    if (m.line < 1 || static_cast<std::size_t>(m.line) > origins.size()) return {};
    const LineOrigin& o = origins[static_cast<std::size_t>(m.line) - 1];
    if (o.kind == LineOrigin::Kind::CustomCode) return "custom code line " + std::to_string(o.customLine);
    if (o.kind != LineOrigin::Kind::Value || !ini) return {};
    std::string where = "[" + ansi.FromWide(o.section) + "] " + ansi.FromWide(o.key);
    std::optional<config::IniPosition> at = ini->Position(o.section, o.key);
    if (!at) return where;
    std::string place = ansi.FromWide(FileNameOf(ini->FileName())) + " line " + std::to_string(at->line);
    const int inValue = m.column - static_cast<int>(o.offset);
    if (inValue >= 1 && inValue <= static_cast<int>(o.length) + 1) {
        place += ", column " + std::to_string(at->column + inValue - 1);
    }
    return place + ": " + where;
}

}  // namespace

std::string CompileFailure::MessageLine(std::size_t i) const {
    std::string line = script::FormatCompilerMessage(messages.at(i));
    if (i < places.size() && !places[i].empty()) line += " (" + places[i] + ")";
    return line;
}

std::string CompileFailure::Text() const {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < messages.size(); ++i) lines.push_back(MessageLine(i));
    return CompileErrorText(script, lines);
}

SetupScript::SetupScript(const text::CodePage& ansi) : ansi_(ansi), PSScript(ansi) {
    PSScript.OnCompile = [this](script::TPSScript& engine) {
        if (OnCompile) OnCompile(engine);
    };
}

void SetupScript::BuildScript(const config::TTntIniFile& ini, const std::vector<menu::TListItemInfo>& items,
                              const CustomCodeSource& builtIn, const CustomCodeSource& file) {
    std::optional<std::string> customCode = LoadCustomCode(builtIn, file);
    AssembledScript assembled = AssembleScriptWithOrigins(ini, items, customCode, ansi_);
    // Lines appended to earlier ones keep no origin of their own.
    std::vector<LineOrigin> origins(FScriptLines.size());
    origins.insert(origins.end(), assembled.origins.begin(), assembled.origins.end());
    for (std::string& line : assembled.lines) FScriptLines.push_back(std::move(line));
    CompileScript(FScriptLines, origins, &ini);
}

void SetupScript::CompileScript(const std::vector<std::string>& lines, const std::vector<LineOrigin>& origins,
                                const config::TTntIniFile* ini) {
    if (FScriptCompiled) return;
    PSScript.Script = lines;
    FScriptCompiled = PSScript.Compile();
    if (FScriptCompiled || !OnCompileError) return;
    CompileFailure failure{PSScript.Script, PSScript.CompilerMessages(), {}};
    for (const script::CompilerMessage& m : failure.messages) failure.places.push_back(PlaceOf(m, origins, ini, ansi_));
    OnCompileError(failure);
}

void SetupScript::RunScriptProc(std::string_view name) {
    if (const script::Routine* routine = PSScript.FindRoutine(name)) PSScript.CallProc(*routine);
}

bool SetupScript::RunScriptBoolFunc(std::string_view name, bool def) {
    const script::Routine* routine = PSScript.FindRoutine(name);
    if (!routine) return def;
    // A limit the engine's owner set (a tool running untrusted scripts) stays in force, the smaller of
    // the two applies to the condition, and the owner's limit is back afterwards.
    struct ConditionBudget {
        script::TPSScript& engine;
        std::uint64_t outer;
        explicit ConditionBudget(script::TPSScript& e) : engine(e), outer(e.StepLimit()) {
            engine.SetStepLimit(outer != 0 && outer < kConditionStepLimit ? outer : kConditionStepLimit);
        }
        ~ConditionBudget() { engine.SetStepLimit(outer); }
    } budget(PSScript);
    return PSScript.CallBoolFunc(*routine);
}

bool SetupScript::IsListItemVisible(std::int32_t n) {
    return RunScriptBoolFunc(ListItemVisibleName(n), true);
}

}  // namespace setup
