#include "app/network_install.h"

#include <memory>
#include <typeinfo>
#include <utility>

#include "app/pictures.h"
#include "win/gui/application.h"
#include "win/platform/ansi_codepage.h"
#include "win/platform/write_probe.h"

TFNetworkInstall* FNetworkInstall = nullptr;

namespace {

using namespace gui;
using app::kAccentColor;

constexpr TColor kBulletBackground = clWhite;

TWriteProbe& WriteProbe() {
    static TWriteProbe probe = [] { return platform::CanWriteToSetupFolder(); };
    return probe;
}

// The bullet of the three links: an arrow pointing right, 16 x 13, in the accent colour on white.
TBitmap BulletPicture() {
    TBitmap bitmap(16, 13, kBulletBackground);
    const COLORREF accent = ColorToRGB(kAccentColor);
    for (int y = 0; y < 13; ++y) {
        for (int x = 5; x <= 11; ++x) {
            const int fromMiddle = y < 6 ? 6 - y : y - 6;
            if (fromMiddle <= 11 - x) bitmap.SetPixel(x, y, accent);
        }
    }
    return bitmap;
}

TFont MakeFont(const wchar_t* name, int height, TColor color, bool bold = false) {
    TFont font;
    font.Name = name;
    font.Height = height;
    font.Color = color;
    font.Bold = bold;
    return font;
}

template <class T>
T* Place(TTntForm* form, int left, int top, int width, int height, TAnchors anchors) {
    T* control = Create<T>(form);
    control->SetBounds(left, top, width, height);
    control->SetAnchors(anchors);
    control->SetParent(form);
    return control;
}

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// Hover and keyboard handlers are attached only to the dialog's links and button; anything else is
// a programming error, reported like a failed checked conversion.
TTntStaticText& AsStaticText(TComponent* sender) {
    auto* link = dynamic_cast<TTntStaticText*>(sender);
    if (!link) throw std::bad_cast();
    return *link;
}

}  // namespace

std::wstring ExpandLineBreaks(const std::wstring& Text) {
    std::wstring result;
    result.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == L'\\' && i + 1 < Text.size() && Text[i + 1] == L'n') {
            result += L"\r\n";
            ++i;
        } else {
            result += Text[i];
        }
    }
    return result;
}

ScopedWriteProbe::ScopedWriteProbe(TWriteProbe Probe) : previous_(std::move(WriteProbe())) {
    WriteProbe() = std::move(Probe);
}

ScopedWriteProbe::~ScopedWriteProbe() { WriteProbe() = std::move(previous_); }

TFNetworkInstall::TFNetworkInstall(TScriptRunner& Script)
    : TTntForm(TBorderStyle::bsDialog, false), script_(Script) {
    BuildStoredForm();
    Application().SafeCall([&] { TntFormCreate(this); });
}

TFNetworkInstall::~TFNetworkInstall() {
    // The components go while the form is still whole.
    DestroyComponents();
}

void TFNetworkInstall::BuildStoredForm() {
    Name = L"FNetworkInstall";
    SetCaption(L"~Prepare Network Install");
    SetColor(clWhite);
    SetFont(MakeFont(L"Arial Unicode MS", -13, clWindowText));
    CenterOnFirstShow = true;
    SetClientWidth(546);
    SetClientHeight(268);

    const TBitmap bullet = BulletPicture();
    const TFont text = MakeFont(L"Arial Unicode MS", -13, clBlack);
    const TFont boldText = MakeFont(L"Arial Unicode MS", -13, clBlack, true);

    LTitle = Place<TTntLabel>(this, 8, 8, 203, 24, akLeft | akTop);
    LTitle->SetFont(MakeFont(L"MS Sans Serif", -19, clBlack));
    LTitle->SetCaption(L"~Prepare Network Install");

    LDescription = Place<TTntLabel>(this, 8, 40, 530, 41, akLeft | akTop | akRight);
    LDescription->SetAutoSize(false);
    LDescription->SetBounds(8, 40, 530, 41);
    LDescription->SetWordWrap(false);
    LDescription->SetFont(text);
    LDescription->SetCaption(L"~Extract Product Catalogue and ModelHarbor into the current directory.");

    LHint = Place<TTntLabel>(this, 8, 112, 530, 81, akLeft | akTop | akRight | akBottom);
    LHint->SetAutoSize(false);
    LHint->SetBounds(8, 112, 530, 81);
    LHint->SetWordWrap(true);
    LHint->SetFont(boldText);
    LHint->SetCaption(
        L"~Please note: This process requires write access to the current folder, so you need to copy the "
        L"contents of the installation DVD to a writable location (hard disk, network folder, USB stick etc.)");

    ImgClose = Place<TTntImage>(this, 396, 242, 142, 21, akRight | akBottom);
    ImgClose->Center = true;
    // The main window's exit button face, on the dialog's white.
    ImgClose->SetPicture(app::ButtonFacePicture(136, 19, clWhite, false));
    ImgClose->SetCursor(TCursor::crHandPoint);
    ImgClose->OnClick = [this](TComponent* s) { PCloseClick(s); };

    PClose = Place<TTntPanel>(this, 400, 243, 134, 19, akRight | akBottom);
    PClose->SetColor(kAccentColor);
    PClose->SetFont(MakeFont(L"Arial Unicode MS", -13, clWhite));
    PClose->SetCaption(L"~Close");
    PClose->SetCursor(TCursor::crHandPoint);
    PClose->SetTabStop(true);
    PClose->OnClick = [this](TComponent* s) { PCloseClick(s); };

    ImgExtractCatalog = Place<TTntImage>(this, 16, 198, 16, 13, akLeft | akBottom);
    ImgExtractCatalog->AutoSize = true;
    ImgExtractCatalog->SetPicture(bullet);

    ImgExtractCAD = Place<TTntImage>(this, 16, 222, 16, 13, akLeft | akBottom);
    ImgExtractCAD->AutoSize = true;
    ImgExtractCAD->SetPicture(bullet);

    auto link = [&](int left, int top, int width, TAnchors anchors, const TFont& font, const wchar_t* caption,
                    void (TFNetworkInstall::*click)(TComponent*)) {
        auto* l = Place<TTntStaticText>(this, left, top, width, 22, anchors);
        l->SetFont(font);
        l->SetCaption(caption);
        l->SetCursor(TCursor::crHandPoint);
        l->SetTabStop(true);
        l->OnClick = [this, click](TComponent* s) { (this->*click)(s); };
        return l;
    };
    LExtractCatalog = link(40, 196, 365, akLeft | akBottom, boldText,
                           L"~Prepare Network Install for Quendra Product Catalogue",
                           &TFNetworkInstall::LExtractCatalogClick);
    LExtractCAD = link(40, 220, 366, akLeft | akBottom, boldText, L"~Prepare Network Install for Quendra ModelHarbor",
                       &TFNetworkInstall::LExtractCADClick);
    LInfo = link(40, 85, 294, akLeft | akTop | akRight, text, L"~Further information about the network installation",
                 &TFNetworkInstall::LInfoClick);

    Image1 = Place<TTntImage>(this, 16, 87, 16, 13, akLeft | akTop);
    Image1->AutoSize = true;
    Image1->SetPicture(bullet);

    // For screen readers: the links are links, the close button a button, each named by its caption.
    PClose->Accessible.Role = TAccRole::PushButton;
    for (TTntStaticText* l : {LExtractCatalog, LExtractCAD, LInfo}) l->Accessible.Role = TAccRole::Link;
    // The labels are drawn by the dialog and unknown to a reader: the links carry them as descriptions
    // (the hint only while it shows).
    LInfo->Accessible.DescriptionFrom = LDescription;
    LExtractCatalog->Accessible.DescriptionFrom = LHint;
    LExtractCAD->Accessible.DescriptionFrom = LHint;

    LInfo->SetTabOrder(0);
    LExtractCatalog->SetTabOrder(1);
    LExtractCAD->SetTabOrder(2);
    PClose->SetTabOrder(3);
}

void TFNetworkInstall::TntFormCreate(TComponent*) {
    auto enter = [this](TComponent* s) { LinkMouseEnter(s); };
    auto leave = [this](TComponent* s) { LinkMouseLeave(s); };
    auto keyPress = [this](TComponent* s, char& key) { LinkKeyPress(s, key); };

    LExtractCatalog->OnMouseEnter = enter;
    LExtractCatalog->OnMouseLeave = leave;
    LExtractCatalog->SetShowFocusRect(true);
    LExtractCatalog->OnKeyPress = keyPress;
    LExtractCatalog->SetVisible(script_.RunScriptBoolFunc("EXTRACTCATVISIBLE", true));
    ImgExtractCatalog->SetVisible(LExtractCatalog->Visible());

    for (TTntStaticText* l : {LExtractCAD, LInfo}) {
        l->OnMouseEnter = enter;
        l->OnMouseLeave = leave;
        l->SetShowFocusRect(true);
        l->OnKeyPress = keyPress;
    }

    PClose->SetShowFocusRect(true);
    PClose->OnKeyPress = keyPress;

    LHint->SetVisible(!CanWriteToSetupFolder());
    if (LHint->Visible()) {
        for (TTntStaticText* l : {LExtractCatalog, LExtractCAD}) {
            TFont font = l->Font();
            font.Bold = false;
            l->SetFont(font);
        }
    } else {
        // The bottom-anchored controls follow the client area up; nothing else moves.
        SetBounds(Left(), Top(), Width(), Height() - LHint->Height());
    }
}

bool TFNetworkInstall::CanWriteToSetupFolder() { return WriteProbe()(); }

void TFNetworkInstall::ApplyTexts(const config::TTntIniFile& IniFile, const std::string& LangKey) {
    const std::u16string section = u"Texts_" + platform::Ansi().ToWide(LangKey);
    auto text = [&](const char16_t* key) { return Wide(IniFile.ReadString(section, key, u"")); };

    SetCaption(text(u"txtNetInst"));
    LTitle->SetCaption(Caption());
    LInfo->SetCaption(text(u"txtNetInstMoreInfo"));
    LDescription->SetCaption(ExpandLineBreaks(text(u"txtNetInstDesc")));
    LHint->SetCaption(ExpandLineBreaks(text(u"txtNetInstHint")));
    LExtractCatalog->SetCaption(text(u"txtNetInstCat"));
    LExtractCAD->SetCaption(text(u"txtNetInstCad"));
    PClose->SetCaption(text(u"txtClose"));
}

void TFNetworkInstall::PCloseClick(TComponent*) { Close(); }

void TFNetworkInstall::LExtractCatalogClick(TComponent*) { script_.RunScriptProc("EXTRACTCATONCLICK"); }

void TFNetworkInstall::LExtractCADClick(TComponent*) { script_.RunScriptProc("EXTRACTCADONCLICK"); }

void TFNetworkInstall::LInfoClick(TComponent*) { script_.RunScriptProc("NETINSTINFO"); }

void TFNetworkInstall::LinkMouseEnter(TComponent* Sender) {
    TTntStaticText& link = AsStaticText(Sender);
    TFont font = link.Font();
    font.Underline = true;
    font.Color = kAccentColor;
    link.SetFont(font);
}

void TFNetworkInstall::LinkMouseLeave(TComponent* Sender) {
    TTntStaticText& link = AsStaticText(Sender);
    TFont font = link.Font();
    font.Underline = false;
    font.Color = clBlack;
    link.SetFont(font);
}

void TFNetworkInstall::LinkKeyPress(TComponent* Sender, char& Key) {
    if (Key != ' ' && Key != '\r') return;
    TNotifyEvent click;
    if (auto* panel = dynamic_cast<TTntPanel*>(Sender)) click = panel->OnClick;
    else if (auto* text = dynamic_cast<TTntStaticText*>(Sender)) click = text->OnClick;
    if (click) click(Sender);
}

void ShowNetworkInstall(TScriptRunner& Script, const config::TTntIniFile& IniFile,
                        const std::function<std::string()>& GetCurrentLangKey,
                        const std::function<void()>& UpdateListItems) {
    struct Reference {
        std::unique_ptr<TFNetworkInstall> dialog;
        ~Reference() {
            dialog.reset();
            FNetworkInstall = nullptr;
        }
    } reference;
    reference.dialog = std::make_unique<TFNetworkInstall>(Script);
    FNetworkInstall = reference.dialog.get();
    const std::string langKey = GetCurrentLangKey();
    FNetworkInstall->ApplyTexts(IniFile, langKey);
    FNetworkInstall->ShowModal();
    UpdateListItems();
}
