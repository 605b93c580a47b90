// TFMain: the main window of Setup.exe.
//
// The window is built in code from its stored layout (banner, title band, the entry area with the
// language box and the information box, the bottom bar with the exit button), then FormCreate reads the
// setup configuration beside the program and builds the menu entries, the languages, the texts and the
// script, and lays the entries out. Every user action arrives as an event of one of its controls; what
// the entries, links and the information button do is a routine of the compiled script, called by name.
//
// FormCreate runs its steps in a fixed order; an error in one step is shown in the standard error box
// and ends that step only, so the window always comes up with as much as could be built. A
// configuration file that is there but cannot be read (another program holds it locked) is said so,
// with the system's reason; F5 then reads it again and builds the window from it. FormDestroy
// stores the selected language on every way the window ends.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "core/config/ini_file.h"
#include "core/config/languages.h"
#include "core/delegate.h"
#include "core/menu/list_item_info.h"
#include "core/setup/custom_code.h"
#include "core/setup/host_routines.h"
#include "core/setup/setup_script.h"
#include "win/gui/controls.h"
#include "win/gui/enhanced_controls.h"
#include "win/gui/form.h"
#include "win/platform/language_store.h"

namespace app {

// What the window needs from its surroundings; the defaults are the real program's.
struct MainWindowOptions {
    // The program file's full path; the configuration file and MYDIR derive from it. Empty: the
    // module file name of the running program.
    std::u16string programPath;
    // Make the program's folder the current directory (the real program does; tests need not).
    bool changeCurrentDirectory = true;
    // The stored language key (empty when none) and the store for it at the end: the registry.
    core::Delegate<std::string()> loadStoredLanguage = [] { return platform::LoadStoredLanguage(); };
    core::Delegate<void(const std::string& key)> storeLanguage = [](const std::string& key) {
        platform::SaveStoredLanguage(key);
    };
    // The built-in custom code; null: the program's resource.
    const setup::CustomCodeSource* builtInCustomCode = nullptr;
    // The work area that bounds the window; unset: that of the window's monitor.
    std::optional<RECT> workArea;
};

// The controls of one menu entry, parallel to its record in FListItems. The window owns the controls;
// this only refers to them. The link's controls are null for an entry without an information link.
struct ListItemControls {
    gui::TTntPanel* entryPanel = nullptr;
    gui::TTntImage* entryImage = nullptr;
    gui::TTntLabel* titleLabel = nullptr;
    gui::TTntLabel* descriptionLabel = nullptr;
    gui::TTntPanel* linkPanel = nullptr;
    gui::TTntImage* linkImage = nullptr;
    gui::TTntLabel* linkLabel = nullptr;
};

class TFMain : public gui::TTntForm, public TScriptRunner, private setup::SetupHost {
public:
    explicit TFMain(MainWindowOptions options = {});
    ~TFMain() override;

    // Stored components.
    gui::TTntImage* ImgTop = nullptr;
    gui::TTntImage* ImgLogo = nullptr;
    gui::TTntPanel* PTitle = nullptr;
    gui::TTntLabel* LTitle = nullptr;
    gui::TTntPanel* PListItems = nullptr;
    gui::TTntPanel* PLanguage = nullptr;
    gui::TTntLabel* LLanguage = nullptr;
    gui::TTntComboBox* CBLang = nullptr;
    gui::TTntPanel* PInfo = nullptr;
    gui::TTntLabel* LInfoTitle = nullptr;
    gui::TTntLabel* LInfoText = nullptr;
    gui::TTntImage* ImgShowInfo = nullptr;
    gui::TTntPanel* PShowInfo = nullptr;
    gui::TTntPanel* PBottom = nullptr;
    gui::TTntImage* ImgExit = nullptr;
    gui::TTntPanel* PExit = nullptr;
    gui::TImageList* EntryArrowImages = nullptr;
    gui::TImageList* LinkArrowImages = nullptr;
    setup::SetupScript MediumScript;  // the medium's script; its engine is MediumScript.PSScript

    // Event handlers.
    void FormCreate(gui::TComponent* sender);
    void FormDestroy(gui::TComponent* sender);
    void PShowInfoClick(gui::TComponent* sender);
    void PExitClick(gui::TComponent* sender);
    void CBLangDrawItem(gui::TTntComboBox& control, int index, const RECT& rect, UINT state);
    void CBLangChange(gui::TComponent* sender);
    void PSScriptCompile(script::TPSScript& engine);
    void TntFormKeyDown(gui::TComponent* sender, WORD& key, gui::TShiftState shift);

    // Menu entries.
    void BuildListItems();
    // Lays the entries out by their conditions; asked again while it runs (a condition's dialog
    // closed, F5 during a condition's wait), it does nothing, so no condition runs inside itself.
    void UpdateListItems();
    void ListItemClick(gui::TComponent* sender);
    void InfoLinkClick(gui::TComponent* sender);
    void PanelKeyPress(gui::TComponent* sender, char& key);
    void ItemMouseEnter(gui::TComponent* sender);
    void ItemMouseLeave(gui::TComponent* sender);
    // The texts of the entry or information link whose panel `sender` is take `color`.
    void ColourEntryTexts(gui::TComponent* sender, gui::TColor color);

    // Languages and texts.
    void LoadLanguages();
    std::string GetCurrentLangKey() const;
    void SaveLanguage();
    void ApplyTexts();
    void HookButtonKeys();
    // Roles, names and descriptions for screen readers, once the controls exist.
    void DescribeForScreenReaders();

    // Script.
    void BuildScript();
    void RunScriptProc(const std::string& name) override;
    bool RunScriptBoolFunc(const std::string& name, bool def) override;
    bool IsListItemVisible(int n);

    // Host routines bound to the window.
    void ScriptRunExe(const std::u16string& ACommandLine, int AWaitMode) override;
    void ScriptShellExec(const std::u16string& ACommandLine, const std::u16string& AParameters,
                         int AWaitMode) override;
    std::u16string ScriptExpandEnvVars(const std::u16string& AStr) override;
    void ScriptShowMessage(const std::u16string& Msg) override;
    bool ScriptFileExists(const std::u16string& AFileName) override;
    std::u16string ScriptGetText(const std::string& AKey) override;
    // Opens the network install dialog modally, then lays the entries out again.
    void ScriptExtractSetups() override;

    config::TTntIniFile* IniFile() const { return FIniFile.get(); }
    const std::vector<menu::TListItemInfo>& ListItems() const { return FListItems; }
    const std::vector<ListItemControls>& ListControls() const { return listControls_; }
    const std::vector<config::TLangInfo>& Langs() const { return FLangs; }
    const std::u16string& ProgramPath() const { return programPath_; }

private:
    void CreateComponents();
    // The start steps that build from the configuration: entries, languages, texts, script, layout.
    void BuildFromConfiguration();
    // False, after saying so with the system's reason, when the configuration file is there but cannot
    // be read (another program holds it open without sharing).
    bool ConfigurationReadable();
    // F5 after a start that could not read the configuration: builds everything from it once it reads.
    void ReadConfigurationAgain();
    // Creates an entry's controls and appends them to listControls_; on an error none of them stays.
    void CreateEntryControls(const menu::TListItemInfo& item, int& tabOrder);
    void FillEntryControls(const menu::TListItemInfo& item, int& tabOrder, ListItemControls& c);
    // The configuration reader; an error when the start step that opens it failed.
    const config::TTntIniFile& Ini() const;
    // The text `key` of the language `langKey` from the configuration file.
    std::u16string Text(const std::string& langKey, const std::string& key) const;

    MainWindowOptions options_;
    std::u16string programPath_;
    std::unique_ptr<config::TTntIniFile> FIniFile;
    std::vector<menu::TListItemInfo> FListItems;
    std::vector<ListItemControls> listControls_;
    std::vector<config::TLangInfo> FLangs;
    int langNameColumn_ = 0;  // where the selector draws the languages' names; 0 until first drawn
    bool layingOut_ = false;  // UpdateListItems runs
    bool configUnread_ = false;  // the configuration file could not be read at start
};

// The one main window while it exists; the network install dialog reaches the window through it.
extern TFMain* FMain;

}  // namespace app
