// TFMain: the stored layout, creation and destruction, and the two buttons.
#include "app/main_window.h"

#include <windows.h>

#include "app/compile_error_box.h"
#include "app/form_parts.h"
#include "app/pictures.h"
#include "core/config/program_paths.h"
#include "core/error.h"
#include "win/platform/ansi_codepage.h"
#include "win/platform/module_path.h"
#include "win/platform/wide_file_source.h"
#include "win/gui/application.h"
#include "win/gui/control_args.h"
#include "win/gui/message_box.h"
#include "win/platform/wide_string.h"

namespace app {

using namespace gui;

TFMain* FMain = nullptr;

namespace {

// The client width of the stored layout. FormCreate widens the window to kRunTimeClientWidth before
// anything else, so this width is never seen; the stored layout keeps it because every anchored
// control's position below is written against it.
constexpr int kStoredClientWidth = 817;
// The client area of the window of 900 x 480 px (at least) in the classic frame at 96 DPI, as the
// window was first sized: the client area is what the layout needs, whatever frame the system draws.
constexpr int kRunTimeClientWidth = 894;
constexpr int kMinClientWidth = 634;
constexpr int kMinClientHeight = 455;

}  // namespace

TFMain::TFMain(MainWindowOptions options)
    : TTntForm(TBorderStyle::bsSingle, true), MediumScript(platform::Ansi()), options_(std::move(options)) {
    FMain = this;
    if (options_.programPath.empty()) {
        std::u16string path = platform::ProgramFilePath();
        programPath_.assign(path.begin(), path.end());
    } else {
        programPath_ = options_.programPath;
    }
    CreateComponents();
    OnDestroy = [this](TComponent* s) { FormDestroy(s); };
    FormCreate(this);
}

TFMain::~TFMain() {
    DoDestroy();
    DestroyComponents();
    if (FMain == this) FMain = nullptr;
}

void TFMain::CreateComponents() {
    Name = u"FMain";
    // The stored positions are written against the stored client size: the controls are placed in a
    // window of that size, then the window fits into the work area (a small screen, a high DPI) and the
    // anchored controls follow it.
    SetFitsWorkArea(false);
    SetClientWidth(kStoredClientWidth);
    SetClientHeight(566);
    SetMinClientSize(kMinClientWidth, kMinClientHeight);
    SetColor(13421772);
    SetFont(MakeFont(-19, clBlack, true));
    KeyPreview = true;
    SetCaption(u"~Setup");
    OnKeyDown = [this](TComponent* s, WORD& k, TShiftState sh) { TntFormKeyDown(s, k, sh); };
    auto showInfoClick = [this](TComponent* s) { PShowInfoClick(s); };
    auto exitClick = [this](TComponent* s) { PExitClick(s); };

    ImgTop = CreateImage(this, {.at = {this, {0, -32, 717, 118}, akLeft | akTop | akRight},
                                .picture = BannerPicture(), .stretch = true});
    ImgLogo = CreateImage(this, {.at = {this, {717, -32, 100, 118}, akTop | akRight}, .picture = LogoPicture()});

    PTitle = CreatePanel(this, {.at = {this, {0, 87, 818, 67}, akLeft | akTop | akRight}, .colour = clWhite,
                                .font = MakeFont(-27, clWhite), .tabOrder = 0});
    LTitle = CreateLabel(this, {.at = {PTitle, {80, 15, 468, 36}}, .font = MakeFont(-27, clBlack),
                                .caption = u"~Willkommen bei den Quendra Produkten"});

    PListItems = CreatePanel(this, {.at = {this, {-1, 154, 818, 368}, akLeft | akTop | akRight | akBottom},
                                    .colour = clWhite, .font = MakeFont(-27, clWhite), .tabOrder = 1});
    // More entries than the screen holds scroll; the title band and the bottom bar stay in view.
    PListItems->SetAutoScroll(true);

    PLanguage = CreatePanel(this, {.at = {PListItems, {633, 11, 176, 80}, akTop | akRight}, .colour = 16247773,
                                   .tabOrder = 0});
    LLanguage = CreateLabel(this, {.at = {PLanguage, {8, 5, 161, 33}}, .autoSize = false,
                                   .font = MakeFont(-20, clGray), .caption = u"~Sprache"});
    CBLang = CreateComboBox(
        this, {.at = {PLanguage, {8, 46, 159, 24}}, .itemHeight = 18, .colour = clWhite, .font = MakeFont(-13, clBlack),
               .tabOrder = 0, .onChange = [this](TComponent* s) { CBLangChange(s); },
               .onDrawItem = [this](TTntComboBox& c, int i, const RECT& r, UINT st) { CBLangDrawItem(c, i, r, st); }});
    // The stored layout's sample items; LoadLanguages replaces them.
    CBLang->AddItem(u"(de) Deutsch", nullptr);
    CBLang->AddItem(u"(engb) Englisch", nullptr);

    PInfo = CreatePanel(this, {.at = {PListItems, {633, 100, 176, 148}, akTop | akRight}, .colour = 16247773,
                               .tabOrder = 1});
    LInfoTitle = CreateLabel(this, {.at = {PInfo, {8, 5, 161, 33}}, .autoSize = false,
                                    .font = MakeFont(-20, clGray), .caption = u"~Info"});
    // The information text's stored caption names its key: ApplyTexts replaces it before the window
    // shows, and a long sample text was bytes of the program that nobody sees.
    LInfoText = CreateLabel(this, {.at = {PInfo, {8, 37, 160, 76}}, .autoSize = false, .wordWrap = true,
                                   .font = MakeFont(-12, clBlack), .caption = u"~txtInfoLong"});
    ImgShowInfo = CreateImage(this, {.at = {PInfo, {10, 118, 161, 21}},
                                     .picture = ButtonFacePicture(159, 19, 16247773, true), .center = true,
                                     .onClick = showInfoClick});
    PShowInfo = CreatePanel(this, {.at = {PInfo, {32, 119, 137, 19}}, .colour = kAccentColor,
                                   .font = MakeFont(-12, clWhite), .caption = u"~Anzeigen", .tabOrder = 0,
                                   .onClick = showInfoClick});

    PBottom = CreatePanel(this, {.at = {this, {0, 523, 818, 43}, akLeft | akRight | akBottom}, .colour = 15921906,
                                 .font = MakeFont(-27, clWhite), .tabOrder = 2});
    ImgExit = CreateImage(this, {.at = {PBottom, {662, 12, 142, 21}, akTop | akRight},
                                 .picture = ButtonFacePicture(136, 19, 15921906, false), .center = true,
                                 .onClick = exitClick});
    PExit = CreatePanel(this, {.at = {PBottom, {666, 13, 131, 19}, akTop | akRight}, .colour = kAccentColor,
                               .font = MakeFont(-12, clWhite), .caption = u"~Beenden", .tabOrder = 0,
                               .onClick = exitClick});

    EntryArrowImages = Create<TImageList>(this, 16, 16);
    EntryArrowImages->Add(EntryArrowPicture());
    LinkArrowImages = Create<TImageList>(this, 9, 8);
    LinkArrowImages->Add(LinkArrowPicture());

    if (options_.workArea) SetWorkArea(*options_.workArea);
    SetFitsWorkArea(true);

    MediumScript.OnCompile = [this](script::TPSScript& engine) { PSScriptCompile(engine); };
    MediumScript.OnCompileError = [](const setup::CompileFailure& failure) {
        // The main window is not on the screen yet: the box belongs to the application window.
        ShowCompileErrorBox(Application().Handle(), failure);
    };
}

void TFMain::FormCreate(TComponent*) {
    // Each step is its own error boundary: a failing step is reported and the next one still runs.
    auto step = [](auto&& fn) { Application().SafeCall(fn); };
    // The entries are created, laid out and shown as one batch: each entry window is placed once.
    ScopedDisableAlign placeOnce(*PListItems);
    step([&] { SetClientWidth(kRunTimeClientWidth); });
    step([&] {
        if (!options_.changeCurrentDirectory) return;
        std::u16string folder = config::StartupFolder(platform::ToU16String(programPath_));
        SetCurrentDirectoryW(platform::WideArg(folder));  // a failure is ignored
    });
    step([&] {
        std::u16string path = config::ConfigFilePath(platform::ToU16String(programPath_));
        FIniFile = std::make_unique<config::TTntIniFile>(path, platform::WideFiles(), platform::Ansi());
    });
    step([&] { configUnread_ = !ConfigurationReadable(); });
    BuildFromConfiguration();
}

void TFMain::BuildFromConfiguration() {
    auto step = [](auto&& fn) { Application().SafeCall(fn); };
    step([&] { BuildListItems(); });
    step([&] { LoadLanguages(); });
    step([&] { ApplyTexts(); });
    step([&] { HookButtonKeys(); });
    step([&] { DescribeForScreenReaders(); });
    step([&] { BuildScript(); });
    step([&] { UpdateListItems(); });
}

bool TFMain::ConfigurationReadable() {
    std::optional<std::u16string> failure = Ini().ReadFailure();
    if (!failure) return true;
    BoxRequest r;
    r.kind = BoxKind::ErrorBox;
    r.owner = Application().Handle();
    r.text = u"The setup configuration could not be read:\r\n" + (Ini().FileName()) + u"\r\n\r\n" +
             *failure + u"\r\n\r\nPress F5 to read it again.";
    r.caption = Application().Title();
    r.style = MB_OK | MB_ICONERROR;
    ShowBox(r);
    return false;
}

void TFMain::ReadConfigurationAgain() {
    // Nothing was read at start, so no entry, text or script routine of the file exists yet, and no
    // script routine can be running: everything is built anew, as at start.
    if (!ConfigurationReadable()) return;
    configUnread_ = false;
    ScopedDisableAlign placeOnce(*PListItems);
    MediumScript.ClearScript();
    BuildFromConfiguration();
}

const config::TTntIniFile& TFMain::Ini() const {
    if (!FIniFile) throw core::Error("The setup configuration file is not open.");
    return *FIniFile;
}

void TFMain::FormDestroy(TComponent*) {
    SaveLanguage();
    FIniFile.reset();
    FListItems.clear();
    FLangs.clear();
}

void TFMain::PShowInfoClick(TComponent*) { RunScriptProc("INFOONCLICK"); }

void TFMain::PExitClick(TComponent*) { Close(); }

void TFMain::HookButtonKeys() {
    for (TTntPanel* button : {PShowInfo, PExit}) {
        button->SetShowFocusRect(true);
        button->OnKeyPress = [this](TComponent* s, char& k) { PanelKeyPress(s, k); };
    }
}

void TFMain::TntFormKeyDown(TComponent*, WORD& key, TShiftState) {
    if (key != VK_F5) return;
    if (configUnread_ && !layingOut_) {
        ReadConfigurationAgain();
    } else {
        UpdateListItems();
    }
}

}  // namespace app
