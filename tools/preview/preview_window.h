// PreviewWindow: the menu of a medium, as Setup.exe shows it there, with the preview's strip over the
// banner: the first finding of the checker, how many more there are, and what the last click did. After
// a save, Rebuild runs the window's own start steps again in the same window (the window's code reads
// the entries and the script only once, at its start), after freeing the entries' controls; what the
// author was looking at stays: the language, the window's place, the focused entry and the scroll
// position. (A new window for each save would cost the closing of the old one, which under Wine without
// a window manager waits two seconds for the unmapping.)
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
    std::u16string programPath;  // the program whose menu is shown: MEDIUM\Setup.exe (or the one named)
    PreviewOptions options;
    std::u16string lastTrace;
};

// The checker's verdict on the medium as it is now.
struct Findings {
    std::u16string first;      // the first error or warning as setupcheck prints it; empty: none
    std::size_t errors = 0;
    std::size_t warnings = 0;
    bool compiles = true;    // the file reads and its script compiles: the menu can be built from it
};

// Where the keyboard focus was, found again by what it was on after a rebuild.
struct FocusPlace {
    enum class On { None, Entry, Link, Other } on = On::None;
    int number = 0;                       // the entry's number, for Entry and Link
    gui::TWinControl* other = nullptr;    // a control of the window's frame, which a rebuild keeps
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
    // Builds the window (not shown yet), in the language remembered as Setup.exe remembers it.
    explicit PreviewWindow(Session& session);
    ~PreviewWindow() override;

    app::TFMain& Form() { return *form_; }
    void Show();
    // Reads the configuration again and builds entries, texts and script anew, keeping the language,
    // the focused entry and the scroll position.
    void Rebuild();

    // The strip: the first finding and the count of the rest; kept: the menu is that of an earlier save,
    // since this one does not compile.
    void ShowFindings(const Findings& findings, bool kept);
    void ShowTrace(const std::u16string& line);

private:
    void CreateStrip();
    void MarkTitle();
    // The script built and the entries laid out with the preview's host routines; a condition's error
    // goes into the strip.
    void BuildScriptAndLayOut();
    FocusPlace Focus() const;
    void Refocus(const FocusPlace& place);
    static void SetText(gui::TWinControl* control, const std::u16string& text);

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
    std::string langKey_;  // the language the window's start steps select
    PreviewMachine machine_;
    DeferredCustomCode customCode_;
    std::unique_ptr<app::TFMain> form_;
    gui::TTntPanel* strip_ = nullptr;
    gui::TTntStaticText* findingText_ = nullptr;
    gui::TTntStaticText* countText_ = nullptr;
    gui::TTntStaticText* traceText_ = nullptr;
};

}  // namespace preview
