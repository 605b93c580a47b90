// TScriptRunner: what the windows need of the compiled script, its routines called by name. The main
// window implements it; the network install dialog holds one, so the dialog can be tested with a
// stand-in script.
#pragma once

#include <string>

namespace app {

class TScriptRunner {
public:
    virtual ~TScriptRunner() = default;
    // Runs the parameterless procedure; does nothing when the script has none of that name.
    virtual void RunScriptProc(const std::string& name) = 0;
    // The result of the Boolean function, or `def` when the script has none of that name.
    virtual bool RunScriptBoolFunc(const std::string& name, bool def) = 0;
};

}  // namespace app
