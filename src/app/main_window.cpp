// TFMain: the stored layout, creation and destruction, and the two buttons.
#include "app/main_window.h"

#include <windows.h>

#include <stdexcept>

#include "app/pictures.h"
#include "core/config/program_paths.h"
#include "win/platform/ansi_codepage.h"
#include "win/platform/wide_file_source.h"
#include "win/gui/application.h"
#include "win/gui/message_box.h"

namespace app {

using namespace gui;

TFMain* FMain = nullptr;

namespace {

const wchar_t kFontName[] = L"Arial Unicode MS";

TFont MakeFont(int height, TColor color, bool bold = false) {
    TFont f;
    f.Name = kFontName;
    f.Height = height;
    f.Color = color;
    f.Bold = bold;
    return f;
}

std::wstring ModuleFileName() {
    wchar_t buffer[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return std::wstring(buffer, n);
}

template <class T>
T* Place(TComponent* owner, TWinControl* parent, int left, int top, int width, int height,
         TAnchors anchors = akLeft | akTop) {
    T* c = Create<T>(owner);
    c->SetBounds(left, top, width, height);
    c->SetAnchors(anchors);
    c->SetParent(parent);
    return c;
}

// A label of fixed size: AutoSize goes off before the stored bounds apply.
TTntLabel* PlaceFixedLabel(TComponent* owner, TWinControl* parent, int left, int top, int width, int height) {
    TTntLabel* label = Create<TTntLabel>(owner);
    label->SetAutoSize(false);
    label->SetBounds(left, top, width, height);
    label->SetParent(parent);
    return label;
}

}  // namespace

TFMain::TFMain(TFMainOptions options)
    : TTntForm(TBorderStyle::bsSingle, true), PSScript(platform::Ansi()), options_(std::move(options)) {
    FMain = this;
    programPath_ = options_.ProgramPath.empty() ? ModuleFileName() : options_.ProgramPath;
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
    Name = L"FMain";
    SetClientWidth(817);
    SetClientHeight(566);
    MinWidth = 640;
    MinHeight = 480;
    SetColor(13421772);
    SetFont(MakeFont(-19, clBlack, true));
    KeyPreview = true;
    SetCaption(L"~Setup");
    if (options_.WorkArea) SetWorkArea(*options_.WorkArea);
    OnKeyDown = [this](TComponent* s, WORD& k, TShiftState sh) { TntFormKeyDown(s, k, sh); };

    ImgTop = Place<TTntImage>(this, this, 0, -32, 717, 118, akLeft | akTop | akRight);
    ImgTop->Stretch = true;
    ImgTop->SetPicture(BannerPicture());
    Image2 = Place<TTntImage>(this, this, 717, -32, 100, 118, akTop | akRight);
    Image2->SetPicture(LogoPicture());

    PTitle = Place<TTntPanel>(this, this, 0, 87, 818, 67, akLeft | akTop | akRight);
    PTitle->SetColor(clWhite);
    PTitle->SetFont(MakeFont(-27, clWhite));
    PTitle->SetTabOrder(0);
    LTitle = Place<TTntLabel>(this, PTitle, 80, 15, 468, 36);
    LTitle->SetFont(MakeFont(-27, clBlack));
    LTitle->SetCaption(L"~Willkommen bei den Quendra Produkten");

    PListItems = Place<TTntPanel>(this, this, -1, 154, 818, 368, akLeft | akTop | akRight | akBottom);
    PListItems->SetColor(clWhite);
    PListItems->SetFont(MakeFont(-27, clWhite));
    PListItems->SetTabOrder(1);
    // More entries than the screen holds scroll; the title band and the bottom bar stay in view.
    PListItems->SetAutoScroll(true);

    PLanguage = Place<TTntPanel>(this, PListItems, 633, 11, 176, 80, akTop | akRight);
    PLanguage->SetColor(16247773);
    PLanguage->SetTabOrder(0);
    LLanguage = PlaceFixedLabel(this, PLanguage, 8, 5, 161, 33);
    LLanguage->SetFont(MakeFont(-20, clGray));
    LLanguage->SetCaption(L"~Sprache");
    CBLang = Place<TTntComboBox>(this, PLanguage, 8, 46, 159, 24);
    CBLang->ItemHeight = 18;
    CBLang->SetColor(clWhite);
    CBLang->SetFont(MakeFont(-13, clBlack));
    CBLang->SetTabOrder(0);
    CBLang->OnChange = [this](TComponent* s) { CBLangChange(s); };
    CBLang->OnDrawItem = [this](TTntComboBox& c, int i, const RECT& r, UINT st) { CBLangDrawItem(c, i, r, st); };
    CBLang->AddItem(L"(de) Deutsch", nullptr);
    CBLang->AddItem(L"(engb) Englisch", nullptr);

    PInfo = Place<TTntPanel>(this, PListItems, 633, 100, 176, 148, akTop | akRight);
    PInfo->SetColor(16247773);
    PInfo->SetTabOrder(1);
    LInfoTitle = PlaceFixedLabel(this, PInfo, 8, 5, 161, 33);
    LInfoTitle->SetFont(MakeFont(-20, clGray));
    LInfoTitle->SetCaption(L"~Info");
    LInfoText = PlaceFixedLabel(this, PInfo, 8, 37, 160, 76);
    LInfoText->SetWordWrap(true);
    LInfoText->SetFont(MakeFont(-12, clBlack));
    LInfoText->SetCaption(L"~Informationen zur Installation und Benutzung des Quendra Produktkatalogs.");
    ImgShowInfo = Place<TTntImage>(this, PInfo, 10, 118, 161, 21);
    ImgShowInfo->Center = true;
    ImgShowInfo->SetCursor(TCursor::crHandPoint);
    ImgShowInfo->OnClick = [this](TComponent* s) { PShowInfoClick(s); };
    ImgShowInfo->SetPicture(ButtonFacePicture(159, 19, 16247773, true));
    PShowInfo = Place<TTntPanel>(this, PInfo, 32, 119, 137, 19);
    PShowInfo->SetColor(kAccentColor);
    PShowInfo->SetFont(MakeFont(-12, clWhite));
    PShowInfo->SetCursor(TCursor::crHandPoint);
    PShowInfo->SetTabStop(true);
    PShowInfo->SetTabOrder(0);
    PShowInfo->OnClick = [this](TComponent* s) { PShowInfoClick(s); };
    PShowInfo->SetCaption(L"~Anzeigen");

    PBottom = Place<TTntPanel>(this, this, 0, 523, 818, 43, akLeft | akRight | akBottom);
    PBottom->SetColor(15921906);
    PBottom->SetFont(MakeFont(-27, clWhite));
    PBottom->SetTabOrder(2);
    ImgExit = Place<TTntImage>(this, PBottom, 662, 12, 142, 21, akTop | akRight);
    ImgExit->Center = true;
    ImgExit->SetCursor(TCursor::crHandPoint);
    ImgExit->OnClick = [this](TComponent* s) { PExitClick(s); };
    ImgExit->SetPicture(ButtonFacePicture(136, 19, 15921906, false));
    PExit = Place<TTntPanel>(this, PBottom, 666, 13, 131, 19, akTop | akRight);
    PExit->SetColor(kAccentColor);
    PExit->SetFont(MakeFont(-12, clWhite));
    PExit->SetCursor(TCursor::crHandPoint);
    PExit->SetTabStop(true);
    PExit->SetTabOrder(0);
    PExit->OnClick = [this](TComponent* s) { PExitClick(s); };
    PExit->SetCaption(L"~Beenden");

    ImageList1 = Create<TImageList>(this, 16, 16);
    ImageList1->Add(EntryArrowPicture());
    ImageList2 = Create<TImageList>(this, 9, 8);
    ImageList2->Add(LinkArrowPicture());

    PSScript.OnCompile = [this](script::TPSScript& engine) { PSScriptCompile(engine); };
    PSScript.OnCompileError = [](const std::string& text) {
        // The main window is not on the screen yet: the box belongs to the application window.
        ShowMessageBoxA(Application().Handle(), text, "Script Compile Error", MB_ICONERROR);
    };
}

void TFMain::FormCreate(TComponent*) {
    // Each step is its own error boundary: a failing step is reported and the next one still runs.
    auto step = [](auto&& fn) { Application().SafeCall(fn); };
    step([&] { SetWidth(900); });
    step([&] {
        if (!options_.ChangeCurrentDirectory) return;
        std::u16string folder = config::StartupFolder(std::u16string(programPath_.begin(), programPath_.end()));
        SetCurrentDirectoryW(std::wstring(folder.begin(), folder.end()).c_str());  // a failure is ignored
    });
    step([&] {
        std::u16string path = config::ConfigFilePath(std::u16string(programPath_.begin(), programPath_.end()));
        FIniFile = std::make_unique<config::TTntIniFile>(path, platform::WideFiles(), platform::Ansi());
    });
    step([&] { BuildListItems(); });
    step([&] { LoadLanguages(); });
    step([&] { ApplyTexts(); });
    step([&] { HookButtonKeys(); });
    step([&] { DescribeForScreenReaders(); });
    step([&] { BuildScript(); });
    step([&] { UpdateListItems(); });
}

const config::TTntIniFile& TFMain::Ini() const {
    if (!FIniFile) throw std::runtime_error("The setup configuration file is not open.");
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
    if (key == VK_F5) UpdateListItems();
}

}  // namespace app
