// The script: compile errors where the author wrote them, Visible conditions that fail or never hold,
// and the files that snippets start, open or test.
#include <algorithm>
#include <map>
#include <set>

#include "checks.h"
#include "core/setup/setup_script.h"
#include "core/text/wide.h"
#include "medium_host.h"
#include "snippet_scan.h"
#include "script_session.h"

namespace setupcheck {
namespace {

// Looks at the key alone, in any letter case. Compile uses it to choose what stands in for a
// snippet it leaves out: a condition gets the expression True, while the code of other keys
// becomes empty.
bool IsCondition(const setup::LineOrigin& o) {
    return text::EqualsIgnoreCase(o.key, u"Visible") || text::EqualsIgnoreCase(o.key, u"ExtractCatVisible");
}

// The host routines that start programs or open dialogs; the simulated host writes each start down
// beginning with the routine's name.
constexpr const char* kActingRoutines[] = {"RunExe", "ShellExec", "ShowMessage", "ExtractSetups"};

// What the simulated host wrote down as started, by routine name, into names.
void NoteActingRoutines(std::vector<std::string>& started, std::set<std::string>& names) {
    for (const std::string& line : started) {
        for (const char* routine : kActingRoutines) {
            // The space belongs to the match, so a longer routine name that merely begins the same
            // way does not count. rfind from position 0 tests only the start of the line: "RunExe
            // a.exe" gives RunExe.
            if (line.rfind(std::string(routine) + " ", 0) == 0) names.insert(routine);
        }
    }
    // Emptied so that a line already counted cannot be counted again for another section.
    started.clear();
}

// A condition runs whenever the windows lay themselves out, unasked by the user: a program it starts
// or a dialog it opens comes back every time.
void WarnAboutActingConditions(const std::vector<Snippet>& snippets,
                               std::map<std::u16string, std::set<std::string>> seenWhileRunning, Findings& findings) {
    for (const Snippet& s : snippets) {
        const bool visible = text::EqualsIgnoreCase(s.key, u"Visible");
        if (!visible && !text::EqualsIgnoreCase(s.key, u"ExtractCatVisible")) continue;
        // A section that was never run gets an empty set here. The map is the function's own copy,
        // so adding to it or clearing it changes nothing for the caller.
        std::set<std::string>& names = seenWhileRunning[s.section];
        if (!visible) names.clear();  // only the menu's conditions were run
        for (const char* routine : kActingRoutines) {
            // The text scan adds to what the runs showed. A run misses a call in a branch it did
            // not take, and the scan misses a call made inside a custom code routine that the
            // condition uses.
            if (UsesIdentifier(s.code, routine)) names.insert(routine);
        }
        if (names.empty()) continue;
        std::string list;
        for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
        findings.Add(Severity::Warning, "script", findings.At(s.section, s.key),
                     "the condition starts programs or opens dialogs (" + list + "); " +
                         (visible ? "conditions run at start, on F5 and after the network install dialog closes"
                                  : "it runs each time the network install dialog opens") +
                         ", and so does this; start programs and open dialogs in OnClick instead");
    }
}

// When Setup.exe calls a routine of the given name, as the end of a sentence ("which ...").
std::string WhenCalled(const Medium& medium, const std::string& name) {
    // Script names ignore case, so the name is folded once and compared with names in upper case.
    const std::string upper = text::AsciiUpper(name);
    const std::string always = " (at start, on F5 and after the network install dialog closes), before any click";
    // Only entries on the medium are compared, so a handler named for an entry number that is not
    // there ends at the last return.
    for (const menu::TListItemInfo& item : medium.Items()) {
        const std::string n = std::to_string(item.Number);
        if (upper == setup::ListItemVisibleName(item.Number)) {
            return "which Setup.exe takes for the entry " + n + "'s Visible: it runs whenever the entries are laid out" +
                   always;
        }
        if (upper == setup::ListItemOnClickName(item.Number)) return "which Setup.exe runs on a click on entry " + n;
        if (upper == setup::InfoLinkOnClickName(item.Number)) {
            return "which Setup.exe runs on a click on the link of entry " + n;
        }
    }
    if (upper == "EXTRACTCATVISIBLE") {
        return "which Setup.exe takes for [NetworkInstall] ExtractCatVisible: it runs each time the network install "
               "dialog opens";
    }
    return "which Setup.exe never calls itself";
}

// A snippet that closes its routine with "end;" and declares routines of its own compiles, and some
// media may rely on that; but what it declares runs when Setup.exe calls that name, not on the click
// or condition the snippet belongs to.
void WarnAboutRoutinesDeclaredInSnippets(const Medium& medium, const setup::AssembledScript& script,
                                         const script::TPSScript& engine, Findings& findings) {
    // Grouped by line, so a snippet that declares several routines gets one warning that names
    // them all.
    std::map<int, std::vector<const script::Routine*>> bySnippetLine;
    for (const script::Routine& r : engine.Routines()) {
        const int index = r.Line - 1;
        if (index < 0 || index >= static_cast<int>(script.origins.size())) continue;
        // Only a line that carries a value from the configuration matters. Routines declared on
        // the assembly's own lines or in the custom code are expected there.
        if (script.origins[index].kind == setup::LineOrigin::Kind::Value) bySnippetLine[index].push_back(&r);
    }
    for (const auto& [index, routines] : bySnippetLine) {
        const setup::LineOrigin& o = script.origins[index];
        std::string own;
        // Walks back to the nearest earlier line that names a routine, which is the one the
        // snippet was placed in.
        for (int i = index - 1; i >= 0 && own.empty(); --i) own = script.origins[i].routine;
        std::string declared;
        for (const script::Routine* r : routines) {
            declared += (declared.empty() ? "" : "; and ") + r->Name + ", " + WhenCalled(medium, r->Name);
        }
        // Turns a column of the assembled line into one of the value: with 2 characters before the
        // value, column 7 becomes 5. The result is kept at 1 or more below, because column 0 means
        // the key itself to Findings::At.
        const int column = routines.front()->Column - static_cast<int>(o.offset);
        findings.Add(Severity::Warning, "script", findings.At(o.section, o.key, std::max(column, 1)),
                     "this snippet ends its routine " + own + " and declares " + declared + "; of this snippet, " +
                         own + " runs only what stands before that end");
    }
}

}  // namespace

// Relies on lines and origins running in parallel, one origin for each line. The offset and length
// cut the value out of the code the assembly put around it, and the snippets keep the order of the
// script.
std::vector<Snippet> SnippetsOf(const setup::AssembledScript& script) {
    std::vector<Snippet> snippets;
    for (size_t i = 0; i < script.lines.size(); ++i) {
        const setup::LineOrigin& o = script.origins[i];
        if (o.kind != setup::LineOrigin::Kind::Value) continue;
        snippets.push_back({o.section, o.key, script.lines[i].substr(o.offset, o.length)});
    }
    return snippets;
}

// Maps a position in the assembled script to the place the author can edit. A position in the
// assembly's own code has no such place, so it gets the configuration file as a whole and a note
// with the assembled line.
ScriptPlace ScriptSession::PlaceOf(int line, int column) const {
    ScriptPlace result;
    const setup::AuthorPlace at = setup::PlaceInAssembly(assembled_.origins, line, column);
    if (at.kind == setup::AuthorPlace::Kind::Assembly) {
        result.place = findings_.File();
        result.note = " (line " + std::to_string(line) + " of the assembled script)";
        return result;
    }
    const setup::LineOrigin& o = assembled_.origins[at.index];
    // An index from 0 into the assembled lines, not a line number for messages; Compile uses it to
    // find the snippet to leave out.
    result.line = static_cast<int>(at.index);
    if (at.kind == setup::AuthorPlace::Kind::CustomCode) {
        result.place.file = customCodeName_;
        result.place.line = o.customLine;
        result.place.column = at.column;
        result.custom = true;
        return result;
    }
    result.place = findings_.At(o.section, o.key, at.column);
    if (at.atEnd) result.note = kAtTheEndOfTheValue;
    return result;
}

// Where a message also says where something was opened, that place is preferred to the one where
// the compiler noticed the fault. An opened line of 0 means there is none.
ScriptPlace ScriptSession::PlaceOf(const script::CompilerMessage& m) const {
    return m.openedLine > 0 ? PlaceOf(m.openedLine, m.openedColumn) : PlaceOf(m.line, m.column);
}

ScriptSession::ScriptSession(const Medium& medium, const setup::AssembledScript& assembled, Findings& findings,
                             std::string customCodeName, setup::SimulatedMachine machine)
    : medium_(medium), assembled_(assembled), findings_(findings), customCodeName_(std::move(customCodeName)),
      host_(medium, std::move(machine)), script_(medium.Ansi()) {
    // The callback holds this, so the session must stay at the same address for as long as its
    // script can compile.
    script_.OnCompile = [this](script::TPSScript& engine) { setup::RegisterHostRoutines(engine, host_, host_); };
}

// Compiles in rounds: each failure is reported, the snippet at fault is replaced, and the rest is
// compiled again. True therefore means that some form of the script compiled; CompiledAsIs tells
// whether it was the author's own, which only round 0 can show.
bool ScriptSession::Compile(bool report) {
    constexpr int kMostErrors = 100;
    // A copy, since snippets are cut out of it while assembled_ must keep the author's text for
    // its offsets and for SnippetsOf.
    std::vector<std::string> lines = assembled_.lines;
    neutralised_.clear();
    compiledAsIs_ = false;
    for (int round = 0;; ++round) {
        // With the origins, so that a snippet that ends the script early fails as it does in Setup.exe.
        script_.CompileScript(lines, assembled_.origins);
        if (script_.ScriptCompiled()) {
            compiledAsIs_ = round == 0;
            return true;
        }
        std::vector<script::CompilerMessage> messages = script_.CompilerMessages();
        if (messages.empty()) {
            // Keeps front() below valid when the compiler failed without a message.
            messages.push_back(script::CompilerMessage{script::MessageKind::Error, 0, 0, "the script does not compile"});
        }
        ScriptPlace at = PlaceOf(messages.front());
        std::string text;
        for (const script::CompilerMessage& m : messages) {
            // Joins the messages of one round into a single finding and drops a text that is
            // already contained in what was gathered.
            if (text.find(m.text) == std::string::npos) text += (text.empty() ? "" : "; ") + m.text;
        }
        if (report) findings_.Add(Severity::Error, "compile", at.place, text + at.note);
        // Go on without the snippet at fault, so that the errors of the others show too. The custom
        // code cannot be left out: the snippets may call it.
        if (at.custom || at.line < 0 || !neutralised_.insert(at.line).second || round + 1 >= kMostErrors) {
            // Only reaching the limit needs this note. Round 99 is the hundredth failure: it is
            // still reported, but nothing is compiled after it.
            if (report && !at.custom && round + 1 >= kMostErrors) {
                findings_.Add(Severity::Note, "compile", findings_.File(),
                              "more errors were not looked for after the first " + std::to_string(kMostErrors));
            }
            return false;
        }
        const setup::LineOrigin& o = assembled_.origins[at.line];
        // Offset and length still fit because neutralised_ lets a line be cut only once. With
        // offset 10 and length 5, characters 0 to 9 stay, the replacement follows, and the line
        // resumes at 15. The number of lines never changes, so origins keeps matching.
        lines[at.line] = lines[at.line].substr(0, o.offset) + (IsCondition(o) ? "True" : "") +
                         lines[at.line].substr(o.offset + o.length);
    }
}

// Compiles first, since running the conditions and listing the declared routines need a compiled
// script. The checks that read only the configuration or the snippets' text run even when
// compiling failed.
void CheckScript(const Medium& medium, const Options& options, const setup::AssembledScript& script,
                 Findings& findings) {
    ScriptSession session(medium, script, findings, CustomCodeName(options), options.machine);
    bool compiled = session.Compile(true);
    if (compiled && !session.CompiledAsIs()) {
        findings.Add(Severity::Note, "compile", findings.File(),
                     "with these errors Setup.exe runs without any script: every entry shows and no click does "
                     "anything; the checks below leave the faulty snippets out");
    }
    std::vector<Snippet> snippets = SnippetsOf(script);

    // What each Visible started or opened while the checks below ran it, by its section.
    std::map<std::u16string, std::set<std::string>> acting;

    // Visible: errors while it runs, and conditions that hold in no language whatever files exist.
    if (compiled) {
        // Without any language Setup.exe runs with the empty key.
        std::vector<std::string> langs;
        for (const config::TLangInfo& lang : medium.Langs()) langs.push_back(lang.Key);
        if (langs.empty()) langs.push_back("");
        for (const menu::TListItemInfo& item : medium.Items()) {
            // Without a routine for Visible there is nothing to run, and the entry must not be
            // taken for one that is never shown.
            if (!session.Script().Engine().FindRoutine(setup::ListItemVisibleName(item.Number))) continue;
            bool ever = false;
            bool failed = false;
            for (const std::string& lang : langs) {
                // Runs the condition without an assumption about files, then with all missing,
                // then with all present. A condition that wants a file absent can hold in the
                // second run, one that wants it present in the third. Two languages make up to 6
                // runs.
                for (std::optional<bool> files : {std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true)}) {
                    session.Host().LangKey = lang;
                    session.Host().AssumeFiles = files;
                    session.Host().Started.clear();
                    try {
                        // The call stands before "|| ever" so that it is made even after an
                        // earlier True. The other way round, errors and started programs in later
                        // languages would go unnoticed.
                        ever = session.Script().IsListItemVisible(item.Number) || ever;
                        NoteActingRoutines(session.Host().Started, acting[menu::ListItemSection(item.Number)]);
                    } catch (const script::RuntimeError& e) {
                        // The exception skipped the same call in the try block, so what was
                        // started before the error is noted here.
                        NoteActingRoutines(session.Host().Started, acting[menu::ListItemSection(item.Number)]);
                        ScriptPlace at = session.PlaceOf(e.Line(), e.Column());
                        findings.Add(Severity::Error, "script", at.place,
                                     "run-time error in the language " + AnsiUtf8(medium, lang) + ": " +
                                         e.Message() + "; Setup.exe shows it in an error box when it lays the "
                                         "entries out");
                        failed = true;
                    } catch (const std::exception& e) {
                        // Such an exception carries no script position, so the finding points at
                        // the Visible key.
                        findings.Add(Severity::Error, "script", findings.At(menu::ListItemSection(item.Number), u"Visible"),
                                     std::string("fails: ") + e.what());
                        failed = true;
                    }
                    // One failure ends all runs of this entry; otherwise the same error could be
                    // reported for each language and file assumption.
                    if (failed) break;
                }
                if (failed) break;
            }
            // The host is used again by CheckFiles, which must not inherit the last assumption
            // about files.
            session.Host().AssumeFiles.reset();
            // False in every run proves nothing if a run failed or if the host marked the answer
            // as depending on the machine, so both keep the warning back.
            if (!ever && !failed && !session.Host().DependsOnMachine) {
                findings.Add(Severity::Warning, "numbering", findings.At(menu::ListItemSection(item.Number), u"Visible"),
                             "the entry is never shown: Visible is False in every language, whatever files exist");
            }
            // Cleared for each entry, or one that depends on the machine would silence the warning
            // for those after it.
            session.Host().DependsOnMachine = false;
        }
    }
    for (const menu::TListItemInfo& item : medium.Items()) {
        std::u16string section = menu::ListItemSection(item.Number);
        // ValueExists tells a key written without a value from one that is absent; only the former
        // deserves the note.
        if (medium.Ini().ValueExists(section, u"Visible") && medium.Ini().ReadString(section, u"Visible").empty()) {
            findings.Add(Severity::Note, "numbering", findings.At(section, u"Visible"),
                         "Visible is empty, so the entry always shows");
        }
    }

    // The routines come from the last compile, so snippets that Compile left out declare nothing
    // here.
    if (compiled) WarnAboutRoutinesDeclaredInSnippets(medium, script, session.Script().Engine(), findings);
    CheckRegistryPaths(snippets, findings);
    // Last use of acting, so it can be moved. If the script did not compile it is empty, and the
    // warning rests on the snippets' text alone.
    WarnAboutActingConditions(snippets, std::move(acting), findings);
    CheckFiles(medium, snippets, session.Host(), findings);
}

}  // namespace setupcheck
