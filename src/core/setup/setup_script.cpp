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
    struct ConditionBudget {
        script::TPSScript& engine;
        explicit ConditionBudget(script::TPSScript& e) : engine(e) { engine.SetStepLimit(kConditionStepLimit); }
        ~ConditionBudget() { engine.SetStepLimit(0); }
    } budget(PSScript);
    return PSScript.CallBoolFunc(*routine);
}

bool SetupScript::IsListItemVisible(std::int32_t n) {
    return RunScriptBoolFunc(ListItemVisibleName(n), true);
}

}  // namespace setup
