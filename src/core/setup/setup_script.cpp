/*
 * Turns the configuration and custom code into one compiled script and calls its routines by name.
 * The line origins that come with the assembly stay beside the lines during compilation, so that
 * an engine message can be traced back to a configuration key or a custom code line. After a
 * successful compilation the same origins serve as a list of routines that must exist, and a
 * missing one turns success into failure. That outcome is kept in cutMessages_, on which both the
 * message list and the lookup of routines depend.
 */
#include "core/setup/setup_script.h"

#include "core/setup/script_assembly.h"

namespace setup {
namespace {

// Where the author wrote what the message points at (PlaceInAssembly), in the ANSI code page as the
// box's text; "" for generated text.
std::string PlaceOf(const script::CompilerMessage& m, const std::vector<LineOrigin>& origins, std::size_t first,
                    const config::TTntIniFile* ini, const text::CodePage& ansi) {
    const bool opened = m.openedLine > 0;
    const int line = (opened ? m.openedLine : m.line) - static_cast<int>(first);
    // A message before the assembled lines points at nothing of the author's.
    if (line < 1) return {};
    const AuthorPlace at = PlaceInAssembly(origins, line, opened ? m.openedColumn : m.column);
    if (at.kind == AuthorPlace::Kind::Assembly) return {};
    const LineOrigin& o = origins[at.index];
    if (at.kind == AuthorPlace::Kind::CustomCode) return "custom code line " + std::to_string(o.customLine);
    if (!ini) return {};
    std::string place;
    // A key without a known position still gets its section and name; only the file, line and
    // column are left out.
    if (std::optional<config::IniPosition> pos = ini->Position(o.section, o.key)) {
        place = ansi.FromWide(ini->FileName());
        place += " line ";
        place += std::to_string(pos->line);
        place += ", column ";
        // Both columns count from 1, so one is taken off: a value that starts at column 9 and a
        // message at its column 3 give column 11.
        place += std::to_string(pos->column + at.column - 1);
        place += ": ";
    }
    place += '[';
    place += ansi.FromWide(o.section);
    place += "] ";
    place += ansi.FromWide(o.key);
    if (at.atEnd) place += ", at the end of the value";
    return place;
}

}  // namespace

std::string CompileFailure::MessageLine(std::size_t i) const {
    std::string line = script::FormatCompilerMessage(messages[i]);
    // places may be shorter than messages, so the index is checked before it is used.
    if (i < places.size() && !places[i].empty()) {
        line += " (";
        line += places[i];
        line += ')';
    }
    return line;
}

std::string CompileFailure::ScriptText() const {
    std::string text;
    for (const std::string& line : script) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string CompileFailure::MessagesText() const {
    std::string text;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        text += MessageLine(i);
        text += "\r\n";
    }
    return text;
}

std::string CompileFailure::Text() const {
    std::string text = ScriptText();
    text += "\r\n";
    text += MessagesText();
    return text;
}

SetupScript::SetupScript(const text::CodePage& ansi) : ansi_(ansi), PSScript(ansi) {
    // The event is looked up when the engine fires it, so OnCompile may be set after construction.
    // The lambda holds this, which ties it to the object's address.
    PSScript.OnCompile = [this](script::TPSScript& engine) {
        if (OnCompile) OnCompile(engine);
    };
}

void SetupScript::BuildScript(const config::TTntIniFile& ini, const std::vector<menu::TListItemInfo>& items,
                              const CustomCodeSource& builtIn, const CustomCodeSource& file) {
    // Reading comes first: if it throws, FScriptLines has not been touched.
    std::optional<std::string> customCode = LoadCustomCode(builtIn, file);
    AssembledScript assembled = AssembleScriptWithOrigins(ini, items, customCode, ansi_);
    // The origins cover only the lines added now, so the count of earlier lines is taken before
    // appending; origins[0] then belongs to script line first + 1.
    const std::size_t first = FScriptLines.size();
    for (std::string& line : assembled.lines) FScriptLines.push_back(std::move(line));
    CompileScript(FScriptLines, assembled.origins, &ini, first);
}

void SetupScript::CompileScript(const std::vector<std::string>& lines, const std::vector<LineOrigin>& origins,
                                const config::TTntIniFile* ini, std::size_t firstOrigin) {
    if (FScriptCompiled) return;
    PSScript.Script = lines;
    FScriptCompiled = PSScript.Compile();
    // Must be emptied on each new compilation, or an old entry would hide the engine's messages
    // and keep Find from finding anything.
    cutMessages_.clear();
    if (FScriptCompiled) {
        if (std::optional<script::CompilerMessage> lost = LostRoutines(origins, firstOrigin)) {
            cutMessages_.push_back(std::move(*lost));
            FScriptCompiled = false;
        }
    }
    if (FScriptCompiled || !OnCompileError) return;
    CompileFailure failure{PSScript.Script, CompilerMessages(), {}};
    // MessageLine pairs messages and places by index, so every message gets an entry here, even an
    // empty one.
    for (const script::CompilerMessage& m : failure.messages) failure.places.push_back(PlaceOf(m, origins, firstOrigin, ini, ansi_));
    OnCompileError(failure);
}

const std::vector<script::CompilerMessage>& SetupScript::CompilerMessages() const {
    return cutMessages_.empty() ? PSScript.CompilerMessages() : cutMessages_;
}

std::optional<script::CompilerMessage> SetupScript::LostRoutines(const std::vector<LineOrigin>& origins,
                                                                 std::size_t firstOrigin) const {
    std::vector<std::string> lost;
    std::size_t firstLost = 0;
    for (std::size_t i = 0; i < origins.size(); ++i) {
        if (origins[i].routine.empty() || PSScript.FindRoutine(origins[i].routine)) continue;
        if (lost.empty()) firstLost = i;
        lost.push_back(origins[i].routine);
    }
    if (lost.empty()) return std::nullopt;
    // The engine stops reading at the end of a main block, so the text that ended the script stands
    // in the last line of the author's before the first lost routine.
    const AuthorPlace at = PlaceInAssembly(origins, static_cast<int>(firstLost) + 1, 1);
    const LineOrigin& o = origins[at.index];
    script::CompilerMessage m;
    m.line = static_cast<int>(firstOrigin + at.index + 1);
    m.column = o.kind == LineOrigin::Kind::Value ? static_cast<int>(o.offset) + 1 : 1;
    m.text = "the script ends here ('end.' or a main block 'begin ... end'), so the routines after it are lost: ";
    constexpr std::size_t kNamed = 3;
    for (std::size_t i = 0; i < lost.size() && i < kNamed; ++i) {
        if (i) m.text += ", ";
        m.text += lost[i];
    }
    // Five lost routines give three names followed by " and 2 more".
    if (lost.size() > kNamed) {
        m.text += " and ";
        m.text += std::to_string(lost.size() - kNamed);
        m.text += " more";
    }
    return m;
}

const script::Routine* SetupScript::Find(std::string_view name) const {
    // The engine did compile a cut script and may still know the routines before the cut; they are
    // withheld so that a script reported as failed does not run in part.
    return cutMessages_.empty() ? PSScript.FindRoutine(name) : nullptr;
}

void SetupScript::RunScriptProc(std::string_view name) {
    if (const script::Routine* routine = Find(name)) PSScript.CallProc(*routine);
}

bool SetupScript::RunScriptBoolFunc(std::string_view name, bool def) {
    const script::Routine* routine = Find(name);
    if (!routine) return def;
    // A limit the engine's owner set (a tool running untrusted scripts) stays in force, the smaller of
    // the two applies to the condition, and the owner's limit is back afterwards.
    struct ConditionBudget {
        script::TPSScript& engine;
        std::uint64_t outer;
        explicit ConditionBudget(script::TPSScript& e) : engine(e), outer(e.StepLimit()) {
            // An outer limit of 0 stands for none. An outer 500 stays 500, while 0 or 5000000
            // gives 1000000.
            engine.SetStepLimit(outer != 0 && outer < kConditionStepLimit ? outer : kConditionStepLimit);
        }
        // Being a destructor, this also restores the limit when the called routine throws.
        ~ConditionBudget() { engine.SetStepLimit(outer); }
    } budget(PSScript);
    return PSScript.CallBoolFunc(*routine);
}

bool SetupScript::IsListItemVisible(std::int32_t n) {
    return RunScriptBoolFunc(ListItemVisibleName(n), true);
}

}  // namespace setup
