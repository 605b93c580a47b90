// Helpers for the script engine tests: an engine over Windows-1252 with a Print host routine that
// collects what the script prints.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/script/engine.h"
#include "core/text/codepage.h"

namespace script_test {

struct Engine {
    script::TPSScript script{text::Windows1252()};
    std::vector<std::string> printed;
    std::function<void(script::TPSScript&)> extraHosts;

    // Compiles the text (lines split at LF) with Print registered; returns Compile's result.
    bool Compile(const std::string& text) {
        script.Script.clear();
        std::string line;
        for (char c : text) {
            if (c == '\n') {
                script.Script.push_back(line);
                line.clear();
            } else {
                line.push_back(c);
            }
        }
        if (!line.empty()) script.Script.push_back(line);
        script.OnCompile = [this](script::TPSScript& s) {
            s.AddFunction("procedure Print(const S: String);",
                          [this](script::HostCall& c) { printed.push_back(c.GetString(0)); });
            if (extraHosts) extraHosts(s);
        };
        return script.Compile();
    }

    script::Value Call(const std::string& name) {
        const script::Routine* r = script.FindRoutine(name);
        if (!r) throw std::runtime_error("no routine " + name);
        return script.Call(*r);
    }

    std::string FirstMessage() const {
        return script.CompilerMessageCount() ? script.CompilerMessageText(0) : std::string();
    }
};

// Each statement, in a routine of its own after the declarations, must end its call with a run-time
// error before it prints anything.
inline void ExpectEachFails(const std::string& declarations, const std::vector<std::string>& statements) {
    std::string script = declarations + "\n";
    for (std::size_t i = 0; i < statements.size(); ++i) {
        script += "procedure P" + std::to_string(i) + ";\nbegin\n  " + statements[i] + ";\n  Print('not reached');\nend;\n";
    }
    Engine e;
    ASSERT_TRUE(e.Compile(script)) << e.FirstMessage();
    for (std::size_t i = 0; i < statements.size(); ++i) {
        EXPECT_THROW(e.Call("P" + std::to_string(i)), script::RuntimeError) << statements[i];
    }
    EXPECT_TRUE(e.printed.empty());
}

}  // namespace script_test
