#include "core/setup/setup_script.h"

#include "core/setup/script_assembly.h"

namespace setup {

SetupScript::SetupScript(const text::CodePage& ansi) : ansi_(ansi), PSScript(ansi) {
    PSScript.OnCompile = [this](script::TPSScript& engine) {
        if (OnCompile) OnCompile(engine);
    };
}

void SetupScript::BuildScript(const config::TTntIniFile& ini, const std::vector<menu::TListItemInfo>& items,
                              const CustomCodeSource& builtIn, const CustomCodeSource& file) {
    std::optional<std::string> customCode = LoadCustomCode(builtIn, file);
    for (std::string& line : AssembleScript(ini, items, customCode, ansi_)) FScriptLines.push_back(std::move(line));
    CompileScript(FScriptLines);
}

void SetupScript::CompileScript(const std::vector<std::string>& lines) {
    if (FScriptCompiled) return;
    PSScript.Script = lines;
    FScriptCompiled = PSScript.Compile();
    if (FScriptCompiled) return;
    std::vector<std::string> messages;
    for (std::size_t i = 0; i < PSScript.CompilerMessageCount(); ++i) {
        messages.push_back(PSScript.CompilerMessageText(i));
    }
    if (OnCompileError) OnCompileError(CompileErrorText(PSScript.Script, messages));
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
