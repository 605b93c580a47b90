// Labels, pictures, image lists and the owner-drawn combo box.
#include "win/gui/controls.h"

#include <algorithm>

#include "win/gui/application.h"

namespace gui {

// ---- TTntLabel ----

TTntLabel::TTntLabel() { parentColor_ = true; }

// Switching it on resizes the label at once; switching it off leaves the last size, because
// AdjustBounds then returns early.
void TTntLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    Changed();
}

void TTntLabel::SetWordWrap(bool wordWrap) {
    wordWrap_ = wordWrap;
    Changed();
}

void TTntLabel::SetCaption(const std::u16string& caption) {
    caption_ = caption;
    Changed();
    AccessibleSourceChanged(*this);
}

// Runs after each change that can alter the text's extent. The bounds are settled first, so the
// repaint is asked for at the new size.
void TTntLabel::Changed() {
    AdjustBounds();
    Invalidate();
}

// Measuring and painting share these flags; if they differed, an auto-sized label could clip its
// text or leave a gap.
UINT TTntLabel::DrawFlags() const {
    UINT flags = DT_EXPANDTABS | DT_LEFT | DT_TOP;
    if (wordWrap_) flags |= DT_WORDBREAK;
    if (!ShowAccelChar) flags |= DT_NOPREFIX;
    return flags;
}

void TTntLabel::AdjustBounds() {
    if (!autoSize_) return;
    // An empty caption still measures one line, so an auto-sized label keeps its line height.
    SIZE size = MeasureText(Font(), caption_.empty() ? u" " : caption_, DrawFlags(), wordWrap_ ? width_ : 0);
    // With word wrap the width is an input and only the height follows: a caption that wraps to
    // three 13-pixel lines in a 200-wide label gives 200 x 39.
    SetBounds(left_, top_, wordWrap_ ? width_ : size.cx, size.cy);
}

void TTntLabel::Paint(TCanvas& canvas) { canvas.DrawText({0, 0, width_, height_}, caption_, DrawFlags()); }

// ---- TTntImage ----

void TTntImage::SetPicture(TBitmap picture) {
    picture_ = std::move(picture);
    // AutoSize is a plain field, read only here, so it must be set before the picture, as
    // CreateImage does. An empty picture leaves the bounds alone.
    if (AutoSize && !picture_.Empty()) SetBounds(left_, top_, picture_.Width(), picture_.Height());
    Invalidate();
}

void TTntImage::Paint(TCanvas& canvas) {
    if (picture_.Empty()) return;
    if (Stretch) {
        canvas.StretchDraw({0, 0, width_, height_}, picture_);
    } else if (Center) {
        // A 32-wide picture in a 100-wide control starts at 34. A picture larger than the control
        // gets a negative offset, so both sides are cut about equally.
        canvas.Draw((width_ - picture_.Width()) / 2, (height_ - picture_.Height()) / 2, picture_);
    } else {
        canvas.Draw(0, 0, picture_);
    }
}

// ---- TImageList ----

void TImageList::Add(const TBitmap& image) { images_.push_back(image); }

TBitmap TImageList::GetBitmap(int index) const {
    if (index < 0 || index >= Count()) return TBitmap();
    const TBitmap& image = images_[static_cast<std::size_t>(index)];
    if (image.Width() == width_ && image.Height() == height_) return image;  // shares the pixels
    // An image of another size is drawn unscaled from the top left corner: a larger one is
    // cropped, a smaller one leaves the rest of the new bitmap as it was created.
    TBitmap result(width_, height_);
    MemoryDC mem;
    ScopedSelect sel(mem.Get(), result.DrawingHandle());
    TCanvas canvas(mem.Get());
    canvas.Draw(0, 0, image);
    // GDI may batch drawing calls; the flush completes them before the bitmap's pixels are used
    // elsewhere.
    GdiFlush();
    return result;
}

// ---- TTntComboBox ----

TTntComboBox::TTntComboBox() {
    color_ = clWindow;
    SetTabStop(true);
}

void TTntComboBox::CreateParams(CreateParamsW& params) {
    TWinControl::CreateParams(params);
    params.className = L"COMBOBOX";
    // Without CBS_SORT the window keeps the order of insertion, so its indexes match those of
    // items_. CBS_HASSTRINGS makes it store its own copy of each text.
    params.style = WS_CHILD | WS_VSCROLL | WS_CLIPSIBLINGS | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
    params.caption.clear();
}

int TTntComboBox::WindowHeight(int height) const {
    // The window of a drop-down list includes the list below the box.
    return height + ItemHeight * DropDownCount + 2;
}

bool TTntComboBox::KeepsKey(WORD) const {
    return Handle() && SendMessageW(Handle(), CB_GETDROPPEDSTATE, 0, 0) != 0;
}

// Items and a selection set before the window existed are held only in the members, so they are
// replayed here, items first because the selection needs them.
void TTntComboBox::HandleCreated() {
    for (const Item& item : items_) SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
    SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

void TTntComboBox::Clear() {
    items_.clear();
    itemIndex_ = -1;
    if (Handle()) SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
}

int TTntComboBox::AddItem(const std::u16string& text, void* object) {
    items_.push_back({text, object});
    if (Handle()) SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return ItemCount() - 1;
}

// Once there is a window, its selection is the one that counts; the member serves until then.
int TTntComboBox::ItemIndex() const {
    if (Handle()) return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
    return itemIndex_;
}

void TTntComboBox::SetItemIndex(int index) {
    // An index out of range clears the selection, as -1 does.
    if (index < -1 || index >= ItemCount()) index = -1;
    itemIndex_ = index;
    if (Handle()) SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Handles the notifications that come back to the box; true means the message is dealt with and
// result holds the answer.
bool TTntComboBox::Reflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        mis->itemHeight = static_cast<UINT>(ToScreen(ItemHeight));
        result = TRUE;
        return true;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        const RECT& item = dis->rcItem;
        HDC dc = dis->hDC;
        // The item is drawn in layout pixels from its own corner, as a graphic control is; what its
        // rounded-up size draws beyond it is clipped.
        const int saved = SaveDC(dc);
        // Clip before moving the origin: the item's rectangle is in the coordinates of the unmoved
        // DC and would land elsewhere after the shift.
        IntersectClipRect(dc, item.left, item.top, item.right, item.bottom);
        OffsetViewportOrgEx(dc, item.left, item.top, nullptr);
        {
            TCanvas canvas(dc);
            canvas.Font = Font();
            canvas.BrushColor = Color();
            const RECT r{0, 0, ToLayout(item.right - item.left, true), ToLayout(item.bottom - item.top, true)};
            int index = static_cast<int>(dis->itemID);
            // Windows passes an itemID of -1 when there is no item to draw, such as a box with no
            // selection; only the background is filled then.
            if (index < 0 || index >= ItemCount()) {
                canvas.FillRect(r);
            } else if (OnDrawItem) {
                // Lends the local canvas to Canvas() for the length of the handler; the pointer is
                // reset before the canvas goes out of scope.
                canvas_ = &canvas;
                Application().SafeCall([&] { OnDrawItem(*this, index, r, dis->itemState); });
                canvas_ = nullptr;
            } else {
                canvas.FillRect(r);
                canvas.TextOut(2, 0, ItemText(index));
            }
        }
        // Brings back the old origin and clip, which the focus frame needs because it uses the
        // item's original rectangle.
        RestoreDC(dc, saved);
        // The control's own mark of the current item, drawn after the handler.
        if (dis->itemState & ODS_FOCUS) DrawFocusFrame(dc, item);
        result = TRUE;
        return true;
    }
    case WM_COMMAND:
        if (HIWORD(wp) == CBN_SELCHANGE) {
            // Stored before OnChange runs, so the handler finds the member and the window in
            // agreement.
            itemIndex_ = static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
            if (OnChange) Application().SafeCall([&] { OnChange(this); });
        }
        result = 0;
        return true;
    }
    return false;
}

}  // namespace gui
