// The menu of one language as Setup.exe would lay it out, with what every click would start.
#include <stdexcept>

#include "checks.h"
#include "core/config/texts.h"
#include "core/text/wide.h"
#include "script_session.h"
#include "snippet_scan.h"

namespace setupcheck {


namespace {

// Simulated host routines return at once, so a click that is still running after this many loop
// iterations and calls never ends: Setup.exe would stop responding on it. The checker says so and goes
// on with the next entry instead of hanging.
constexpr std::uint64_t kSimulatedClickSteps = 10000000;

// Puts the prefix before each line of a text whose lines end in CR LF. "a\r\nb" gives two prefixed
// lines; an empty text still gives one line, holding the prefix alone.
std::string Indented(const std::string& prefix, const std::u16string& text) {
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(u"\r\n", start);
        out += prefix + Utf8(text.substr(start, end == text.npos ? text.npos : end - start)) + "\n";
        if (end == text.npos) return out;
        start = end + 2;
    }
}

// What the options told about the machine; the rest is tried both ways where a snippet asks.
std::string MachineLine(const setup::SimulatedMachine& machine) {
    std::string told;
    // win64 is an optional, so a told "32-bit" counts as an answer and differs from not being
    // told.
    if (machine.win64) told += *machine.win64 ? "64-bit Windows" : "32-bit Windows";
    if (machine.EnvGiven()) told += (told.empty() ? "" : ", ") + std::string("the environment of --env");
    if (machine.RegistryGiven()) told += (told.empty() ? "" : ", ") + std::string("the registry of --registry");
    return "Machine: " + (told.empty() ? std::string("not told") : told) +
           "; what a snippet asks beyond that is tried both ways: \"no\" (False, not found, empty) and \"yes\" "
           "(True, found, <NAME>)\n";
}

// Runs script routines against the session's host and turns what the host wrote down into indented
// lines. It holds references, so the medium and the session must outlive it; compiled is a copy
// taken at construction.
class Simulation {
public:
    Simulation(const Medium& medium, ScriptSession& session, bool compiled)
        : medium_(medium), session_(session), compiled_(compiled) {}

    // What calling the routine starts, one line each, indented. When the routine asked the machine
    // what the options do not tell, it runs both ways, and where they differ both are shown.
    std::string Run(const std::string& routine) {
        setup::SimulatedMachine& machine = session_.Host().Machine;
        // The list is emptied first so that it names only what this routine asks, not what an
        // earlier entry or condition asked.
        machine.unknown.clear();
        machine.assumeYes = false;
        std::vector<std::string> no = Starts(routine);
        if (machine.unknown.empty()) return Lines(no, 6);
        // Taken before the second run, which can add questions of its own to the same list.
        const std::string asked = machine.UnknownList();
        machine.assumeYes = true;
        std::vector<std::string> yes = Starts(routine);
        // Set back so that later conditions and clicks start from "no" again. Starts turns script
        // errors into lines, so a failing routine still reaches this.
        machine.assumeYes = false;
        // Equal lists mean that the answers made no difference to what is started, so the
        // dependence is not mentioned.
        if (yes == no) return Lines(no, 6);
        return "      depends on the machine (" + asked + "):\n        where it says no:\n" + Lines(no, 10) +
               "        where it says yes:\n" + Lines(yes, 10);
    }

    // Reads the text in the host's LangKey, looked up at each call, so that key must be set before
    // the first text is wanted.
    std::u16string Text(const std::string& key) const {
        return config::ReadText(medium_.Ini(), session_.Host().LangKey, key, medium_.Ansi());
    }

private:
    // Calls one routine and returns what it started, never an empty list: a line beginning with
    // "nothing" stands in. The result is a copy, so the second run of Run can clear Started
    // without touching the first one's lines.
    std::vector<std::string> Starts(const std::string& routine) {
        if (!compiled_) return {"nothing (the script does not compile)"};
        MediumHost& host = session_.Host();
        // The host appends to this list; without clearing, a click would also show the starts of
        // the one before.
        host.Started.clear();
        try {
            if (!session_.Script().Engine().FindRoutine(routine)) return {"nothing (no routine)"};
            session_.Script().RunScriptProc(routine);
        } catch (const script::RuntimeError& e) {
            const Place at = session_.PlaceOf(e.Line(), e.Column()).place;
            std::string place = FormatPlace(at) + (FormatEntry(at).empty() ? "" : " (" + FormatEntry(at) + ")");
            // The step limit arrives as an ordinary run-time error and is told apart by its
            // message. In either case the error line goes after what was started before it, so a
            // click that starts one program and then fails gives two lines.
            if (e.Message() == script::kStepLimitMessage) {
                host.Started.push_back("does not end: still running after " + std::to_string(kSimulatedClickSteps) +
                                       " loop iterations and calls (Setup.exe would stop responding)  at " + place);
            } else {
                host.Started.push_back("run-time error: " + e.Message() + "  at " + place);
            }
        } catch (const std::exception& e) {
            host.Started.push_back(std::string("error: ") + e.what());
        }
        if (host.Started.empty()) return {"nothing is started"};
        return host.Started;
    }

    static std::string Lines(const std::vector<std::string>& lines, std::size_t indent) {
        std::string out;
        for (const std::string& line : lines) out += std::string(indent, ' ') + line + "\n";
        return out;
    }

    const Medium& medium_;
    ScriptSession& session_;
    bool compiled_;
};

}  // namespace

// Chooses the language, compiles the script, then walks the entries, the info button and, when the
// script uses it, the network install dialog. Beyond UnreadableMedium it throws
// std::invalid_argument for a language that the medium lacks.
std::string SimulateMenu(const std::filesystem::path& path, const std::string& lang, const Options& options) {
    Medium medium(path, options);
    const text::CodePage& ansi = medium.Ansi();
    // Language keys are kept as ANSI bytes, so the caller's UTF-8 is brought into the medium's
    // code page before comparing.
    std::string key = ansi.FromWide(text::Utf8ToWide(lang));
    const config::TLangInfo* chosen = nullptr;
    std::string known;
    for (const config::TLangInfo& l : medium.Langs()) {
        // The first matching language wins, but the loop goes on, because the error message lists
        // every key.
        if (!chosen && config::LangKeysEqual(l.Key, key)) chosen = &l;
        known += (known.empty() ? "" : ", ") + AnsiUtf8(medium, l.Key);
    }
    if (!chosen) {
        throw std::invalid_argument("the medium has no language \"" + lang + "\"" +
                                    (known.empty() ? std::string(" (it has none)") : " (it has " + known + ")"));
    }

    // The session needs a place for findings; this report is dropped on return, and Compile(false)
    // is told not to report errors.
    Report unused;
    Findings findings(medium, unused);
    setup::AssembledScript script =
        setup::AssembleScriptWithOrigins(medium.Ini(), medium.Items(), CustomCodeOf(options), ansi);
    // The session keeps references to medium, script and findings, so all three are declared
    // before it and destroyed after it.
    ScriptSession session(medium, script, findings, CustomCodeName(options), options.machine);
    session.Compile(false);
    // Conditions keep Setup.exe's own, smaller budget within this one.
    session.Script().Engine().SetStepLimit(kSimulatedClickSteps);
    // Compile may have succeeded only by leaving snippets out. Setup.exe does not do that, so the
    // simulation runs routines only when the whole script compiled unchanged.
    bool compiled = session.CompiledAsIs();
    // Takes the medium's own spelling of the key rather than the caller's. It has to stand before
    // any text is read or any routine runs.
    session.Host().LangKey = chosen->Key;
    Simulation simulation(medium, session, compiled);

    std::string out = "Menu of " + medium.IniName() + " in the language " + AnsiUtf8(medium, chosen->Key) +
                      (chosen->Description.empty() ? "" : " (" + Utf8(chosen->Description) + ")") + ", %MYDIR% = " +
                      Utf8(medium.MyDir()) + "\n" + MachineLine(options.machine);
    if (!compiled) {
        out += "The script does not compile: Setup.exe shows every entry, and no click does anything.\n";
    }
    out += "Title: " + Utf8(simulation.Text("txtTitle")) + "\n\n";

    int shown = 0;
    int depending = 0;
    // The host's own machine, the same object that Run switches, not the one in the options; each
    // use therefore clears the list and resets assumeYes first.
    setup::SimulatedMachine& machine = session.Host().Machine;
    const std::vector<menu::TListItemInfo>& items = medium.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const menu::TListItemInfo& item = items[i];
        std::string n = std::to_string(item.Number);
        // Stays true when the script does not compile, which matches every entry being shown then.
        bool visible = true;
        std::string depends;  // what the condition asked without an answer, and how it came out
        if (compiled) {
            try {
                machine.unknown.clear();
                machine.assumeYes = false;
                visible = session.Script().IsListItemVisible(item.Number);
                if (!machine.unknown.empty()) {
                    const std::string asked = machine.UnknownList();
                    machine.assumeYes = true;
                    const bool yes = session.Script().IsListItemVisible(item.Number);
                    machine.assumeYes = false;
                    // Only an entry shown under both answers counts as plainly shown. Hidden under
                    // both is still reported as depending, since mixed answers are not tried:
                    // "IsWin64 and not RegKeyExists(...)" is False for all "no" and for all "yes",
                    // yet True on 64-bit Windows without the key.
                    if (!(visible && yes)) {
                        depends = "depends on the machine (" + asked + "): " +
                                  (visible   ? "shown where it says no, hidden where it says yes"
                                   : yes     ? "shown where it says yes, hidden where it says no"
                                             : "hidden both ways tried; --windows, --env, --registry or --files "
                                               "give the answers");
                    }
                }
            } catch (const script::RuntimeError& e) {
                // The error may have come from the second try, which then skipped its own reset;
                // the routines run after the loop must not inherit "yes".
                machine.assumeYes = false;
                // The error ends Setup.exe's layout pass: this entry and every later one stay hidden.
                out += "  entry " + n + ": run-time error in Visible: " + e.Message() + "  at " +
                       FormatPlace(session.PlaceOf(e.Line(), e.Column()).place) +
                       "; Setup.exe shows it in an error box and ends the layout there\n";
                // Starts at the failing entry itself. With five entries and an error in the third,
                // the last three are listed as hidden and only the first two can count as shown.
                for (std::size_t j = i; j < items.size(); ++j) {
                    out += "  entry " + std::to_string(items[j].Number) +
                           " is hidden until the next layout (F5): the layout ended at the error of entry " + n + "\n";
                }
                break;
            }
        }
        if (!visible && depends.empty()) {
            out += "  entry " + n + " is hidden (Visible is False)\n";
            continue;
        }
        if (depends.empty()) {
            ++shown;
            out += "  " + n + ". " + Utf8(simulation.Text(item.TitleKey)) + "\n";
        } else {
            // Counted apart from shown, so the summary can read "3 of 5 entries shown, 1 depending
            // on the machine", with the fifth hidden.
            ++depending;
            out += "  entry " + n + " " + depends + "; where shown:\n";
            out += "  " + n + ". " + Utf8(simulation.Text(item.TitleKey)) + "\n";
        }
        // Line breaks are expanded first because Indented splits only at CR LF.
        out += Indented("     ", config::ExpandLineBreaks(simulation.Text(item.DescriptionKey)));
        // Routine names are built from the entry's number, not from its index in the list.
        out += "     click:\n" + simulation.Run(setup::ListItemOnClickName(item.Number));
        if (item.HasInfoLink()) {
            out += "     link \"" + Utf8(simulation.Text(item.InfoLinkTitleKey)) + "\":\n" +
                   simulation.Run(setup::InfoLinkOnClickName(item.Number));
        }
    }
    out += "\n  " + std::to_string(shown) + " of " + std::to_string(medium.Items().size()) + " entries shown" +
           (depending ? ", " + std::to_string(depending) + " depending on the machine" : std::string()) + "\n";
    out += "\n  info button \"" + Utf8(simulation.Text("txtShow")) + "\":\n" + simulation.Run("INFOONCLICK");

    bool dialog = false;
    // The dialog is described only if some snippet uses ExtractSetups as a word; the name inside a
    // string literal does not count.
    for (const Snippet& s : SnippetsOf(script)) dialog = dialog || UsesIdentifier(s.code, "ExtractSetups");
    if (dialog) {
        out += "\n  network install dialog \"" + Utf8(simulation.Text("txtNetInst")) + "\":\n";
        // Remains true when the script does not compile or the condition fails, so the link is
        // then still listed, after the error line if there was one.
        bool catalogue = true;
        if (compiled) {
            try {
                catalogue = session.Script().RunScriptBoolFunc("EXTRACTCATVISIBLE", true);
            } catch (const script::RuntimeError& e) {
                out += "    ExtractCatVisible: run-time error: " + e.Message() + "\n";
            }
        }
        if (catalogue) {
            out += "    link \"" + Utf8(simulation.Text("txtNetInstCat")) + "\":\n" + simulation.Run("EXTRACTCATONCLICK");
        } else {
            out += "    the catalogue link is hidden (ExtractCatVisible is False)\n";
        }
        out += "    link \"" + Utf8(simulation.Text("txtNetInstCad")) + "\":\n" + simulation.Run("EXTRACTCADONCLICK");
        out += "    link \"" + Utf8(simulation.Text("txtNetInstMoreInfo")) + "\":\n" + simulation.Run("NETINSTINFO");
    }
    return out;
}

}  // namespace setupcheck
