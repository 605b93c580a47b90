#include "preview_window.h"

#include <windows.h>

#include <filesystem>

#include "app/form_parts.h"
#include "core/error.h"
#include "core/text/wide.h"
#include "preview_boxes.h"
#include "win/gui/application.h"
#include "win/gui/control_args.h"
#include "win/platform/ansi_codepage.h"
#include "win/platform/language_store.h"
#include "win/platform/machine_queries.h"
#include "win/platform/os_error.h"
#include "win/platform/expand_env_vars.h"
#include "win/platform/wide_string.h"

namespace preview {

using namespace gui;

namespace {

// The strip covers the banner, which is all that lies above the title band.
constexpr int kStripHeight = 86;
constexpr int kLineHeight = 20;
constexpr TColor kErrorColour = 0x00D6D6FF;    // RGB 255,214,214
constexpr TColor kWarningColour = 0x00C8F0FF;  // RGB 255,240,200
constexpr TColor kCleanColour = 0x00DCF0DC;    // RGB 220,240,220

std::u16string Wide(const std::string& utf8) { return text::Utf8ToWide(utf8); }
std::string Utf8(const std::u16string& wide) { return text::WideToUtf8(wide); }

std::u16string Counted(std::size_t n, const char16_t* what) {
    return platform::DecimalText(n) + u" " + what + (n == 1 ? u"" : u"s");
}

}  // namespace

std::optional<std::string> DeferredCustomCode::Read() const {
    if (!released_) throw core::Error("The preview builds the script once its host routines are in place.");
    return resource_.Read();
}

bool PreviewMachine::ScriptIsWin64() {
    return told_.win64 ? *told_.win64 : platform::Machine().ScriptIsWin64();
}

std::u16string PreviewMachine::ScriptGetEnv(const std::u16string& AName) {
    return told_.EnvGiven() ? told_.GetEnv(AName) : platform::Machine().ScriptGetEnv(AName);
}

bool PreviewMachine::ScriptDirExists(const std::u16string& APath) { return platform::Machine().ScriptDirExists(APath); }

bool PreviewMachine::ScriptRegKeyExists(std::int32_t ARootKey, const std::u16string& ASubKey) {
    return told_.RegistryGiven() ? told_.RegKeyExists(ARootKey, ASubKey)
                                 : platform::Machine().ScriptRegKeyExists(ARootKey, ASubKey);
}

bool PreviewMachine::ScriptRegValueExists(std::int32_t ARootKey, const std::u16string& ASubKey,
                                          const std::u16string& AValueName) {
    return told_.RegistryGiven() ? told_.RegValueExists(ARootKey, ASubKey, AValueName)
                                 : platform::Machine().ScriptRegValueExists(ARootKey, ASubKey, AValueName);
}

std::optional<std::u16string> PreviewMachine::ScriptRegQueryStringValue(std::int32_t ARootKey,
                                                                        const std::u16string& ASubKey,
                                                                        const std::u16string& AValueName) {
    return told_.RegistryGiven() ? told_.RegQueryStringValue(ARootKey, ASubKey, AValueName)
                                 : platform::Machine().ScriptRegQueryStringValue(ARootKey, ASubKey, AValueName);
}

PreviewWindow::PreviewWindow(Session& session)
    : session_(session), langKey_(platform::LoadStoredLanguage()), machine_(session.options.machine) {
    app::MainWindowOptions options;
    options.programPath = session_.programPath;
    options.loadStoredLanguage = [this] { return langKey_; };
    options.storeLanguage = {};  // the preview leaves the customer's remembered language alone
    options.builtInCustomCode = &customCode_;
    {
        // The window's own start steps: their script build fails on the held-back code, silently.
        BoxDiversion quiet;
        form_ = std::make_unique<app::TFMain>(std::move(options));
    }
    app::TFMain& form = *form_;
    form.MediumScript.OnCompile = [this](script::TPSScript& engine) {
        setup::RegisterHostRoutines(engine, *this, machine_);
    };
    // A script that does not compile keeps the menu without routines; the checker's finding says why.
    form.MediumScript.OnCompileError = [](const setup::CompileFailure&) {};
    customCode_.Release();
    form.CBLang->OnChange = [this](TComponent* s) {
        form_->CBLangChange(s);
        MarkTitle();
    };
    CreateStrip();
    BuildScriptAndLayOut();
    MarkTitle();
}

PreviewWindow::~PreviewWindow() { form_.reset(); }

void PreviewWindow::BuildScriptAndLayOut() {
    app::TFMain& form = *form_;
    std::u16string conditionError;
    {
        BoxDiversion diverted;
        {
            gui::ScopedDisableAlign batch(*form.PListItems);
            Application().SafeCall([&] {
                form.MediumScript.ClearScript();
                form.BuildScript();
            });
            Application().SafeCall([&] { form.UpdateListItems(); });
        }
        for (const BoxRequest& box : diverted.Boxes()) {
            if (box.kind == BoxKind::ErrorBox) conditionError = BoxDiversion::Text(box);
        }
    }
    ShowTrace(conditionError.empty() ? session_.lastTrace
                                     : u"A condition failed while the entries were laid out: " + conditionError);
}

void PreviewWindow::Rebuild() {
    app::TFMain& form = *form_;
    const FocusPlace focus = Focus();
    const int scrollPos = form.PListItems->VertScrollPos();
    langKey_ = form.GetCurrentLangKey();
    if (focus.on == FocusPlace::On::Entry || focus.on == FocusPlace::On::Link) {
        // The focus leaves the entry before its window goes, and the form forgets it. The focus is moved
        // only in the active window: the author's editor keeps it while the menu is rebuilt.
        if (GetActiveWindow() == form.Handle()) SetFocus(form.Handle());
        form.SetActiveControl(nullptr);
    }
    // The entries' controls go; BuildListItems makes those of the file as it is now. Children first.
    for (const app::ListItemControls& c : form.ListControls()) {
        TComponent* controls[] = {c.linkLabel,  c.linkImage,  c.linkPanel, c.descriptionLabel,
                                  c.titleLabel, c.entryImage, c.entryPanel};
        for (TComponent* control : controls) {
            if (control) form.FreeComponent(control);
        }
    }
    {
        gui::ScopedDisableAlign batch(*form.PListItems);
        {
            BoxDiversion quiet;  // what fails here shows in the checker's findings
            Application().SafeCall([&] { form.BuildListItems(); });
            Application().SafeCall([&] { form.LoadLanguages(); });
            Application().SafeCall([&] { form.ApplyTexts(); });
            Application().SafeCall([&] { form.DescribeForScreenReaders(); });
        }
        BuildScriptAndLayOut();
    }
    MarkTitle();
    Refocus(focus);
    if (scrollPos) form.PListItems->SetVertScrollPos(scrollPos);
    form.Invalidate();
}

void PreviewWindow::MarkTitle() {
    form_->SetCaption(form_->Caption() + u" - Preview");
    Application().SetTitle(form_->Caption());
}

void PreviewWindow::CreateStrip() {
    app::TFMain& form = *form_;
    strip_ = CreatePanel(&form, {.at = {&form, {0, 0, form.ClientWidth(), kStripHeight}, akLeft | akTop | akRight},
                                 .colour = kCleanColour, .font = app::MakeFont(-12, clBlack)});
    auto line = [&](int row, bool bold) {
        TTntStaticText* text = CreateStaticText(
            &form, {.at = {strip_, {8, 6 + row * kLineHeight, 0, 0}}, .font = app::MakeFont(-12, clBlack, bold)});
        text->ShowAccelChar = false;  // command lines hold "&" as it is
        return text;
    };
    findingText_ = line(0, true);
    countText_ = line(1, false);
    traceText_ = line(2, false);
    SetWindowPos(strip_->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void PreviewWindow::SetText(TWinControl* control, const std::u16string& text) {
    control->SetCaption(text);
    // The window's own text too, which a screen reader or a test reads from outside.
    if (control->Handle()) SetWindowTextW(control->Handle(), platform::WideArg(text));
}

void PreviewWindow::ShowFindings(const Findings& findings, bool kept) {
    strip_->SetColor(findings.errors ? kErrorColour : findings.warnings ? kWarningColour : kCleanColour);
    // The configuration's bare name, as setupcheck's summary line starts.
    const std::u16string iniName =
        std::filesystem::path(session_.programPath).replace_extension(u".ini").filename().u16string();
    SetText(findingText_, findings.first.empty() ? iniName + u": no errors, no warnings" : findings.first);
    std::u16string count;
    const std::size_t all = findings.errors + findings.warnings;
    if (all > 1) {
        count = Counted(all - 1, u"more finding") + u" (" + Counted(findings.errors, u"error") + u", " +
                Counted(findings.warnings, u"warning") + u" in all; setupcheck lists them)";
    }
    if (kept) {
        count += std::u16string(count.empty() ? u"" : u"; ") +
                 u"the menu below is the last configuration that compiled";
    }
    SetText(countText_, count);
}

void PreviewWindow::ShowTrace(const std::u16string& line) {
    SetText(traceText_, line);
    UpdateWindow(strip_->Handle());
}

void PreviewWindow::Show() {
    Application().SetMainForm(form_.get());
    form_->Show();
}

FocusPlace PreviewWindow::Focus() const {
    const app::TFMain& form = *form_;
    FocusPlace place;
    TWinControl* active = form.ActiveControl();
    if (!active) return place;
    place.on = FocusPlace::On::Other;
    place.other = active;
    for (std::size_t i = 0; i < form.ListItems().size() && i < form.ListControls().size(); ++i) {
        const app::ListItemControls& c = form.ListControls()[i];
        if (active == c.entryPanel) place.on = FocusPlace::On::Entry;
        else if (active == c.linkPanel) place.on = FocusPlace::On::Link;
        else continue;
        place.number = form.ListItems()[i].Number;
    }
    return place;
}

void PreviewWindow::Refocus(const FocusPlace& place) {
    app::TFMain& form = *form_;
    TWinControl* focus = place.on == FocusPlace::On::Other ? place.other : nullptr;
    for (std::size_t i = 0; i < form.ListItems().size() && i < form.ListControls().size(); ++i) {
        if (form.ListItems()[i].Number != place.number) continue;
        const app::ListItemControls& c = form.ListControls()[i];
        if (place.on == FocusPlace::On::Entry) focus = c.entryPanel;
        if (place.on == FocusPlace::On::Link) focus = c.linkPanel;
    }
    // An entry that is gone or hidden now: the first control of the tab order, as at start. A window
    // that is not active only remembers the control, which takes the focus when the window is activated.
    const bool active = GetActiveWindow() == form.Handle();
    if (focus && focus->CanFocus()) {
        form.SetActiveControl(focus);
        if (active) focus->SetFocus();
    } else if (place.on != FocusPlace::On::None && active) {
        form.SelectNext(nullptr, true);
    }
}

template <typename Start>
void PreviewWindow::Traced(const std::string& what, Start&& start) {
    const std::u16string call = Wide(what);
    if (session_.options.dry) {
        session_.lastTrace = call + u": not started (/dry)";
        ShowTrace(session_.lastTrace);
        return;
    }
    ShowTrace(call + u": starting");
    std::u16string outcome = u": started";
    {
        // A start that fails says why in the strip instead of its box.
        BoxDiversion diverted;
        start();
        for (const BoxRequest& box : diverted.Boxes()) outcome = u": did not start: " + BoxDiversion::Text(box);
    }
    session_.lastTrace = call + outcome;
    // The window may be gone by now: a wait for a started program ends when the preview closes.
    if (form_) ShowTrace(session_.lastTrace);
}

void PreviewWindow::ScriptRunExe(const std::u16string& ACommandLine, int AWaitMode) {
    Traced(DescribeRunExe(Utf8(ACommandLine), AWaitMode), [&] { form_->ScriptRunExe(ACommandLine, AWaitMode); });
}

void PreviewWindow::ScriptShellExec(const std::u16string& ACommandLine, const std::u16string& AParameters,
                                    int AWaitMode) {
    Traced(DescribeShellExec(Utf8(ACommandLine), Utf8(AParameters), AWaitMode),
           [&] { form_->ScriptShellExec(ACommandLine, AParameters, AWaitMode); });
}

std::u16string PreviewWindow::ScriptExpandEnvVars(const std::u16string& AStr) {
    if (!session_.options.machine.EnvGiven()) return form_->ScriptExpandEnvVars(AStr);
    // The told environment stands for the machine's, as setupcheck's does.
    return platform::ScriptExpandEnvVars(AStr, form_->GetCurrentLangKey(), session_.programPath,
                                         session_.options.machine, platform::Ansi());
}

void PreviewWindow::ScriptShowMessage(const std::u16string& Msg) {
    BoxDiversion shown(false);  // the script's own message is shown, as Setup.exe shows it
    form_->ScriptShowMessage(Msg);
}

bool PreviewWindow::ScriptFileExists(const std::u16string& AFileName) { return form_->ScriptFileExists(AFileName); }

void PreviewWindow::ScriptExtractSetups() {
    BoxDiversion shown(false);
    session_.lastTrace = u"ExtractSetups: the network install dialog";
    ShowTrace(session_.lastTrace);
    form_->ScriptExtractSetups();
}

std::u16string PreviewWindow::ScriptGetText(const std::string& AKey) { return form_->ScriptGetText(AKey); }

}  // namespace preview
