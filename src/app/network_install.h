// TFNetworkInstall: the modal dialog from which the user prepares a network installation.
//
// The dialog extracts nothing itself. Its three links run script routines of the main window
// (EXTRACTCATONCLICK, EXTRACTCADONCLICK, NETINSTINFO), the script decides whether the catalogue link
// shows (EXTRACTCATVISIBLE), and a write probe of the program's folder decides whether the hint about
// write access shows; without the hint the dialog is 81 px lower. Each opening builds a fresh dialog,
// so the condition, the probe and the texts are evaluated anew every time; the dialog lives only while
// the host routine ExtractSetups runs (TFMain::ScriptExtractSetups).
#pragma once

#include <string>

#include "app/script_runner.h"
#include "core/config/ini_file.h"
#include "core/delegate.h"
#include "win/gui/controls.h"
#include "win/gui/enhanced_controls.h"
#include "win/gui/form.h"

namespace app {

class TFNetworkInstall : public gui::TTntForm {
public:
    // Builds the stored form and runs the creation handler, which already asks the script and the write
    // probe. An error in the creation handler is shown in the standard error box and ends the handler;
    // the dialog is still usable.
    explicit TFNetworkInstall(TScriptRunner& script);
    ~TFNetworkInstall() override;

    // Components, in declaration order.
    gui::TTntLabel* LTitle = nullptr;
    gui::TTntLabel* LDescription = nullptr;
    gui::TTntLabel* LHint = nullptr;
    gui::TTntImage* ImgClose = nullptr;
    gui::TTntPanel* PClose = nullptr;
    gui::TTntImage* ImgExtractCatalog = nullptr;
    gui::TTntImage* ImgExtractCAD = nullptr;
    gui::TTntStaticText* LExtractCatalog = nullptr;
    gui::TTntStaticText* LExtractCAD = nullptr;
    gui::TTntStaticText* LInfo = nullptr;
    gui::TTntImage* Image1 = nullptr;

    // Sets every caption from the section "Texts_" + langKey; a missing key gives an empty caption.
    void ApplyTexts(const config::TTntIniFile& ini, const std::string& langKey);

    // True when a file can be created in the program file's folder.
    bool CanWriteToSetupFolder();

    // Handlers.
    void TntFormCreate(gui::TComponent* sender);
    void PCloseClick(gui::TComponent* sender);
    void LExtractCatalogClick(gui::TComponent* sender);
    void LExtractCADClick(gui::TComponent* sender);
    void LInfoClick(gui::TComponent* sender);
    void LinkMouseEnter(gui::TComponent* sender);
    void LinkMouseLeave(gui::TComponent* sender);
    void LinkKeyPress(gui::TComponent* sender, char& key);

private:
    void BuildStoredForm();

    TScriptRunner& script_;
};

// The dialog while it exists, else null.
extern TFNetworkInstall* FNetworkInstall;

// The body of TFMain::ScriptExtractSetups, in its order: create the dialog (which runs its creation
// handler), take the current language key, apply the texts, show the dialog modally, then lay the menu
// entries out again. The dialog is freed on every path; an error passes on to the calling script after
// that, and the entries are then not laid out.
void ShowNetworkInstall(TScriptRunner& script, const config::TTntIniFile& ini,
                        const core::Delegate<std::string()>& getCurrentLangKey,
                        const core::Delegate<void()>& updateListItems);

// The write probe that CanWriteToSetupFolder uses; tests put another in place for as long as the
// guard lives, since a folder cannot be made unwritable for a process that may write anywhere.
using WriteProbe = core::Delegate<bool()>;
class ScopedWriteProbe {
public:
    explicit ScopedWriteProbe(WriteProbe probe);
    ~ScopedWriteProbe();
    ScopedWriteProbe(const ScopedWriteProbe&) = delete;
    ScopedWriteProbe& operator=(const ScopedWriteProbe&) = delete;

private:
    WriteProbe previous_;
};

}  // namespace app
