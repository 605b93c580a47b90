// The script engine on any text: compile it against psrun's host routines and, when it compiles, call
// every routine that the text declares without parameters, each under an instruction budget so that an
// endless loop ends in an ordinary run-time error instead of counting as a finding. Compiler messages
// must be formatted for every failure; a run-time error is the script's business, anything else that
// leaves a call (another exception, a crash, a sanitizer report) is a finding.
//
// Each such routine is then called once more from generated callers: under a try ... finally, itself
// under a try ... except that raises again. Whatever the routine raises then unwinds through frames of
// two other routines. Mutation alone seldom writes a second routine that calls the first under a try
// (it takes three edits that agree on a name), and the unwinding across frames is where a crash hid.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/lines.h"
#include "fuzz_support.h"
#include "core/script/engine.h"
#include "core/text/codepage.h"
#include "script_host.h"

namespace {

using fuzz::Check;

constexpr std::uint64_t kStepsPerCall = 200000;
constexpr std::size_t kMaxCalls = 16;

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifiers that follow "procedure" or "function" anywhere in the text: the routines worth calling.
std::set<std::string> DeclaredNames(std::string_view source) {
    std::string lower(source);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::set<std::string> names;
    for (std::string_view word : {"procedure", "function"}) {
        for (std::size_t p = lower.find(word); p != std::string::npos && names.size() < kMaxCalls;
             p = lower.find(word, p + 1)) {
            std::size_t i = p + word.size();
            while (i < lower.size() && std::isspace(static_cast<unsigned char>(lower[i]))) ++i;
            std::size_t start = i;
            while (i < lower.size() && IsWordChar(lower[i])) ++i;
            if (i > start) names.insert(std::string(source.substr(start, i - start)));
        }
    }
    return names;
}

void CallQuietly(script::TPSScript& engine, const script::Routine& routine, std::string& out) {
    try {
        engine.Call(routine);
    } catch (const script::RuntimeError&) {
        // The script's own failure, reported with a position: not a finding.
    }
    if (out.size() > (1u << 20)) out.clear();
}

// The text with, for each routine named, a caller that runs it under finally and one that runs that
// caller under an except that raises again. The callers' names cannot clash with script names.
std::string WithCallers(std::string_view source, const std::vector<std::string>& names) {
    std::string text(source);
    text += "\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string n = std::to_string(i);
        text += "procedure FuzzFinally" + n + ";\nvar S: String;\nbegin\n  S := 'f';\n  try\n    " + names[i] +
                ";\n  finally\n    S := S + 'g';\n  end;\nend;\n";
        text += "procedure FuzzReraise" + n + ";\nbegin\n  try\n    FuzzFinally" + n +
                ";\n  except\n    RaiseLastException;\n  end;\nend;\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view source(reinterpret_cast<const char*>(data), size);
    std::string out;
    script::TPSScript engine(text::Windows1252());
    engine.Script = text::SplitLines(source);
    engine.OnCompile = [&out](script::TPSScript& e) { psrun::RegisterHostRoutines(e, out); };
    if (!engine.Compile()) {
        Check(engine.CompilerMessageCount() > 0);
        for (const script::CompilerMessage& m : engine.CompilerMessages()) {
            Check(m.line >= 0 && m.column >= 0 && !m.text.empty());
        }
        Check(engine.FindRoutine("LISTITEM1ONCLICK") == nullptr);
        return 0;
    }
    engine.SetStepLimit(kStepsPerCall);
    std::vector<std::string> callable;
    for (const std::string& name : DeclaredNames(source)) {
        const script::Routine* routine = engine.FindRoutine(name);
        if (!routine || routine->ParamCount != 0) continue;
        CallQuietly(engine, *routine, out);
        // A function's result may not be dropped everywhere; procedures are enough to carry an error out.
        if (routine->Result == script::ResultKind::None) callable.push_back(routine->Name);
    }
    if (callable.empty()) return 0;
    script::TPSScript wrapped(text::Windows1252());
    wrapped.Script = text::SplitLines(WithCallers(source, callable));
    wrapped.OnCompile = [&out](script::TPSScript& e) { psrun::RegisterHostRoutines(e, out); };
    // Where the text cannot take the callers (a name clash, text after a main block), nothing is added.
    if (!wrapped.Compile()) return 0;
    wrapped.SetStepLimit(kStepsPerCall);
    for (std::size_t i = 0; i < callable.size(); ++i) {
        if (const script::Routine* caller = wrapped.FindRoutine("FuzzReraise" + std::to_string(i))) {
            CallQuietly(wrapped, *caller, out);
        }
    }
    return 0;
}
