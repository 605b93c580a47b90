// PreviewWindow: one build of the menu of a medium, as Setup.exe shows it there, with the preview's
// strip over the banner: the first finding of the checker, how many more there are, and what the last
// click did. A save builds a new one (the window's code reads the entries and the script only once, at
// its start); what the author was looking at carries over: the language, the window's place, the focused
// entry and the scroll position.
//
// The window's host routines are the preview's: they say in the strip what a click starts, start it only
// without /dry, and answer the machine's questions from the options where those tell, else from this
// machine. They are put in place after the window's own start steps, whose script build is held back
// (DeferredCustomCode), so that no snippet ever runs against the real routines.
#pragma once

#include <memory>
#include <string>

#include "app/main_window.h"
#include "core/setup/custom_code.h"
#include "core/setup/host_routines.h"
#include "preview_options.h"
#include "win/platform/custom_code_win.h"

namespace preview {

// What lives as long as the preview: the medium, the options, and the last click's line.
struct Session {
    std::wstring programPath;  // the program whose menu is shown: MEDIUM\Setup.exe (or the one named)
    PreviewOptions options;
    std::wstring lastTrace;
};

// The checker's verdict on the medium as it is now.
struct Findings {
    std::wstring first;      // the first error or warning as setupcheck prints it; empty: none
    std::size_t errors = 0;
    std::size_t warnings = 0;
    bool compiles = true;    // the script compiles: the window can be built from it
};

// What carries over from one build to the next.
struct CarriedState {
    std::string langKey;
    int left = 0, top = 0;
    enum class Focus { None, Entry, Link, Language, Info, Exit } focus = Focus::None;
    int focusNumber = 0;  // the entry's number, for Entry and Link
    int scrollPos = 0;
};

// The program's built-in custom code, held back until Release: a build before it fails at once
// (nothing compiles, nothing runs), and its error box is diverted.
class DeferredCustomCode final : public setup::CustomCodeSource {
public:
    std::optional<std::string> Read() const override;
    void Release() { released_ = true; }

private:
    bool released_ = false;
    platform::CustomCodeResource resource_;
};

// The machine's questions: what the options told from the simulated machine, the rest from this one.
class PreviewMachine final : public setup::MachineHost {
public:
    explicit PreviewMachine(setup::SimulatedMachine& told) : told_(told) {}
    bool ScriptIsWin64() override;
    std::u16string ScriptGetEnv(const std::u16string& AName) override;
    bool ScriptDirExists(const std::u16string& APath) override;
    bool ScriptRegKeyExists(std::int32_t ARootKey, const std::u16string& ASubKey) override;
    bool ScriptRegValueExists(std::int32_t ARootKey, const std::u16string& ASubKey,
                              const std::u16string& AValueName) override;
    std::optional<std::u16string> ScriptRegQueryStringValue(std::int32_t ARootKey, const std::u16string& ASubKey,
                                                            const std::u16string& AValueName) override;

private:
    setup::SimulatedMachine& told_;
};

class PreviewWindow final : private setup::SetupHost {
public:
    // Builds the window (not shown yet); carried: the state of the build it replaces, or null at start.
    PreviewWindow(Session& session, const CarriedState* carried);
    ~PreviewWindow() override;

    app::TFMain& Form() { return *form_; }
    // Shows the window where the carried state puts it, with the carried focus and scroll position.
    void Show();
    CarriedState State() const;

    // The strip: the first finding and the count of the rest; kept: the menu is that of an earlier save,
    // since this one does not compile.
    void ShowFindings(const Findings& findings, bool kept);
    void ShowTrace(const std::wstring& line);

private:
    void CreateStrip();
    void MarkTitle();
    static void SetText(gui::TWinControl* control, const std::wstring& text);

    // The host routines of the preview's script.
    void ScriptRunExe(const std::u16string& ACommandLine, int AWaitMode) override;
    void ScriptShellExec(const std::u16string& ACommandLine, const std::u16string& AParameters,
                         int AWaitMode) override;
    std::u16string ScriptExpandEnvVars(const std::u16string& AStr) override;
    void ScriptShowMessage(const std::u16string& Msg) override;
    bool ScriptFileExists(const std::u16string& AFileName) override;
    void ScriptExtractSetups() override;
    std::u16string ScriptGetText(const std::string& AKey) override;
    // Runs a start unless /dry, and puts into the strip what it started and whether it did.
    template <typename Start>
    void Traced(const std::string& what, Start&& start);

    Session& session_;
    CarriedState carried_;
    bool placed_ = false;
    PreviewMachine machine_;
    DeferredCustomCode customCode_;
    std::unique_ptr<app::TFMain> form_;
    std::wstring buildError_;  // a condition's error while the entries were first laid out
    gui::TTntPanel* strip_ = nullptr;
    gui::TTntStaticText* findingText_ = nullptr;
    gui::TTntStaticText* countText_ = nullptr;
    gui::TTntStaticText* traceText_ = nullptr;
};

}  // namespace preview
