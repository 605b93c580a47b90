/*
 * Builds the dialog's controls in code, ties them to script routines and runs the dialog modally.
 * ShowNetworkInstall drives it: the constructor creates the controls and then runs TntFormCreate,
 * which asks the script and the write probe what to show; ApplyTexts replaces the placeholder
 * captions before the modal loop starts. Clicks on the links go to the script runner by routine
 * name, and since only a reference to it is kept, the runner must outlive the dialog. The write
 * probe is one slot shared by the whole program, which ScopedWriteProbe swaps for a while.
 */
#include "app/network_install.h"

#include <memory>
#include <utility>

#include "app/form_parts.h"
#include "app/pictures.h"
#include "win/gui/application.h"
#include "win/gui/control_args.h"
#include "win/platform/write_probe.h"

namespace app {

using namespace gui;

TFNetworkInstall* FNetworkInstall = nullptr;

namespace {

// Has to match the form colour set in BuildStoredForm, because the bullet's triangle is drawn on a
// filled rectangle of this colour.
constexpr TColor kBulletBackground = clWhite;

// Returns a reference to the slot so that ScopedWriteProbe can replace its content; the static is
// created on first use, so a guard may come before the first dialog.
WriteProbe& CurrentWriteProbe() {
    static WriteProbe probe = [] { return platform::CanWriteToSetupFolder(); };
    return probe;
}

// A hovered link is underlined in the accent colour; the other font styles stay. The pointer's
// notifications come from controls only: the sender is the link itself.
void ShowHover(TComponent* sender, bool hovered) {
    TControl& link = *static_cast<TControl*>(sender);
    // Bold is read back from the link, not fixed, because TntFormCreate may have taken it off the
    // extract links; a constant here would bring it back on hover.
    link.SetFontStyle(link.Font().Bold, link.Font().Italic, hovered);
    link.SetFontColor(hovered ? kAccentColor : clBlack);
}

}  // namespace

// Each guard keeps the probe it displaced, so nested guards must end in reverse order of creation,
// or an outdated probe is left in the slot.
ScopedWriteProbe::ScopedWriteProbe(WriteProbe probe) : previous_(std::move(CurrentWriteProbe())) {
    CurrentWriteProbe() = std::move(probe);
}

ScopedWriteProbe::~ScopedWriteProbe() { CurrentWriteProbe() = std::move(previous_); }

TFNetworkInstall::TFNetworkInstall(TScriptRunner& script)
    : TTntForm(TBorderStyle::bsDialog, false), script_(script) {
    // Must come first: TntFormCreate uses the component pointers, which are null until this has
    // run.
    BuildStoredForm();
    Application().SafeCall([&] { TntFormCreate(this); });
}

TFNetworkInstall::~TFNetworkInstall() {
    // The components go while the form is still whole.
    DestroyComponents();
}

void TFNetworkInstall::BuildStoredForm() {
    Name = u"FNetworkInstall";
    SetCaption(u"~Prepare Network Install");
    SetColor(clWhite);
    SetFont(MakeFont(-13, clWindowText));
    CenterOnFirstShow = true;
    SetClientWidth(546);
    SetClientHeight(268);

    const TBitmap bullet = BulletPicture(kBulletBackground);
    // The stored captions of the texts are placeholders that TntFormCreate replaces before the dialog
    // shows, each the name of the key of its text: long sample texts were bytes of the program that
    // nobody sees.
    const TFont text = MakeFont(-13, clBlack);
    const TFont boldText = MakeFont(-13, clBlack, true);
    auto closeClick = [this](TComponent* s) { PCloseClick(s); };

    LTitle = CreateLabel(this, {.at = {this, {8, 8, 203, 24}},
                                .font = MakeFont(-19, clBlack, false, u"MS Sans Serif"),
                                .caption = u"~Prepare Network Install"});
    LDescription = CreateLabel(this, {.at = {this, {8, 40, 530, 41}, akLeft | akTop | akRight},
                                      .autoSize = false, .font = text,
                                      .caption = u"~txtNetInstDesc"});
    LHint = CreateLabel(
        this, {.at = {this, {8, 112, 530, 81}, akLeft | akTop | akRight | akBottom},
               .autoSize = false, .wordWrap = true, .font = boldText,
               .caption = u"~txtNetInstHint"});

    // The main window's exit button face, on the dialog's white.
    ImgClose = CreateImage(this, {.at = {this, {396, 242, 142, 21}, akRight | akBottom},
                                  .picture = ButtonFacePicture(136, 19, clWhite, false), .center = true,
                                  .onClick = closeClick});
    // The 136 px face centred in its 142 px image starts at x = 399, the panel at 400, so the face
    // shows one pixel beyond each end of the panel. Both carry closeClick, so a click on the
    // margin closes the dialog too.
    PClose = CreatePanel(this, {.at = {this, {400, 243, 134, 19}, akRight | akBottom}, .colour = kAccentColor,
                                .font = MakeFont(-13, clWhite), .caption = u"~Close", .onClick = closeClick});

    ImgExtractCatalog = CreateImage(this, {.at = {this, {16, 198, 16, 13}, akLeft | akBottom}, .picture = bullet,
                                           .autoSize = true});
    ImgExtractCAD = CreateImage(this, {.at = {this, {16, 222, 16, 13}, akLeft | akBottom}, .picture = bullet,
                                       .autoSize = true});

    // The three links differ only in place, font, caption and handler.
    auto link = [&](Placement at, const TFont& font, const char16_t* caption,
                    void (TFNetworkInstall::*click)(TComponent*)) {
        // The handler copies click because it runs long after this helper's parameters are gone.
        return CreateStaticText(this, {.at = at, .font = font, .caption = caption,
                                       .onClick = [this, click](TComponent* s) { (this->*click)(s); }});
    };
    LExtractCatalog = link({this, {40, 196, 365, 22}, akLeft | akBottom}, boldText,
                           u"~txtNetInstCat",
                           &TFNetworkInstall::LExtractCatalogClick);
    LExtractCAD = link({this, {40, 220, 366, 22}, akLeft | akBottom}, boldText,
                       u"~txtNetInstCad", &TFNetworkInstall::LExtractCADClick);
    LInfo = link({this, {40, 85, 294, 22}, akLeft | akTop | akRight}, text,
                 u"~txtNetInstMoreInfo", &TFNetworkInstall::LInfoClick);

    Image1 = CreateImage(this, {.at = {this, {16, 87, 16, 13}}, .picture = bullet, .autoSize = true});

    // For screen readers: the links are links, the close button a button, each named by its caption.
    PClose->Accessible.role = AccessibleRole::PushButton;
    for (TTntStaticText* l : {LExtractCatalog, LExtractCAD, LInfo}) l->Accessible.role = AccessibleRole::Link;
    // The labels are drawn by the dialog and unknown to a reader: the links carry them as descriptions
    // (the hint only while it shows).
    LInfo->Accessible.descriptionFrom = LDescription;
    LExtractCatalog->Accessible.descriptionFrom = LHint;
    LExtractCAD->Accessible.descriptionFrom = LHint;

    // Set explicitly because the controls are created in another order; this one follows the tops
    // on the dialog, 85, 196, 220 and 243.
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
    // Shown unless the script has this function and it returns false.
    LExtractCatalog->SetVisible(script_.RunScriptBoolFunc("EXTRACTCATVISIBLE", true));
    // The bullet is a separate image and would otherwise stay behind alone.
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
        // Beside a visible hint the links give up the bold they were built with, which leaves the
        // hint as the only bold text.
        for (TTntStaticText* l : {LExtractCatalog, LExtractCAD}) l->SetFontStyle(false);
    } else {
        // The bottom-anchored controls follow the client area up; nothing else moves.
        SetBounds(Left(), Top(), Width(), Height() - LHint->Height());
    }
}

// The first call fetches the current probe, the second runs it; the result is not kept, so each
// call probes again.
bool TFNetworkInstall::CanWriteToSetupFolder() { return CurrentWriteProbe()(); }

void TFNetworkInstall::ApplyTexts(const config::TTntIniFile& ini, const std::string& langKey) {
    auto text = [&](const char* key) { return ReadCaption(ini, langKey, key); };
    SetCaption(text("txtNetInst"));
    // Reads back the form caption set just above; in the other order the title would keep the
    // placeholder.
    LTitle->SetCaption(Caption());
    LInfo->SetCaption(text("txtNetInstMoreInfo"));
    LDescription->SetCaption(ReadMultiLineCaption(ini, langKey, "txtNetInstDesc"));
    LHint->SetCaption(ReadMultiLineCaption(ini, langKey, "txtNetInstHint"));
    LExtractCatalog->SetCaption(text("txtNetInstCat"));
    LExtractCAD->SetCaption(text("txtNetInstCad"));
    PClose->SetCaption(text("txtClose"));
}

void TFNetworkInstall::PCloseClick(TComponent*) { Close(); }

// The runner ignores a name the script lacks, so a misspelt routine name here or in the next two
// handlers gives a link that silently does nothing.
void TFNetworkInstall::LExtractCatalogClick(TComponent*) { script_.RunScriptProc("EXTRACTCATONCLICK"); }

void TFNetworkInstall::LExtractCADClick(TComponent*) { script_.RunScriptProc("EXTRACTCADONCLICK"); }

void TFNetworkInstall::LInfoClick(TComponent*) { script_.RunScriptProc("NETINSTINFO"); }

void TFNetworkInstall::LinkMouseEnter(TComponent* sender) { ShowHover(sender, true); }

void TFNetworkInstall::LinkMouseLeave(TComponent* sender) { ShowHover(sender, false); }

// Also serves PClose, so a change here affects the close button as well as the links.
void TFNetworkInstall::LinkKeyPress(TComponent* sender, char& key) { ClickOnKey(sender, key); }

void ShowNetworkInstall(TScriptRunner& script, const config::TTntIniFile& ini,
                        const core::Delegate<std::string()>& getCurrentLangKey,
                        const core::Delegate<void()>& updateListItems) {
    // Frees the dialog on return or exception, and clears the global only after the dialog's
    // destructor has finished. On the normal path this happens after updateListItems, which
    // therefore still runs with the dialog in existence.
    struct Reference {
        std::unique_ptr<TFNetworkInstall> dialog;
        ~Reference() {
            dialog.reset();
            FNetworkInstall = nullptr;
        }
    } reference;
    reference.dialog = std::make_unique<TFNetworkInstall>(script);
    // Set only after construction, so the script function called from TntFormCreate runs while
    // this pointer is still null.
    FNetworkInstall = reference.dialog.get();
    const std::string langKey = getCurrentLangKey();
    FNetworkInstall->ApplyTexts(ini, langKey);
    FNetworkInstall->ShowModal();
    updateListItems();
}

}  // namespace app
