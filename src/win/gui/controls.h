// The plain controls of the layer: labels, pictures, image lists and the owner-drawn combo box.
//
// Labels and pictures are graphic controls, painted by their parent. A label may size itself to its
// caption (AutoSize) and wrap words (WordWrap); an ampersand in its caption marks an accelerator and is
// not shown, two show one. A picture shows a bitmap unscaled from its corner, centred, or stretched over
// the control. The combo box is a drop-down list that cannot be typed into, whose every item is drawn
// by OnDrawItem; each item carries a text and an object pointer that the list does not own.
#pragma once

#include <string>
#include <vector>

#include "win/gui/control.h"

namespace gui {

class TTntLabel : public TGraphicControl {
public:
    TTntLabel();

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    bool ShowAccelChar = true;

    void SetCaption(const std::u16string& caption) override;
    void Paint(TCanvas& canvas) override;

protected:
    void Changed() override;

private:
    UINT DrawFlags() const;
    void AdjustBounds();
    bool autoSize_ = true;
    bool wordWrap_ = false;
};

class TTntImage : public TGraphicControl {
public:
    const TBitmap& Picture() const { return picture_; }
    void SetPicture(TBitmap picture);
    bool Center = false;
    bool Stretch = false;
    // Sizes the control to its picture whenever the picture is set.
    bool AutoSize = false;

    void Paint(TCanvas& canvas) override;

private:
    TBitmap picture_;
};

class TImageList : public TComponent {
public:
    TImageList(int width, int height) : width_(width), height_(height) {}
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(images_.size()); }
    void Add(const TBitmap& image);
    // Image `index` on a bitmap of the list's size (empty when the index is out of range).
    TBitmap GetBitmap(int index) const;

private:
    int width_, height_;
    std::vector<TBitmap> images_;
};

class TTntComboBox : public TWinControl {
public:
    using TDrawItemEvent = core::Delegate<void(TTntComboBox& control, int index, const RECT& rect, UINT state)>;

    TTntComboBox();

    int ItemHeight = 18;
    int DropDownCount = 8;

    void Clear();
    int AddItem(const std::u16string& text, void* object);
    int ItemCount() const { return static_cast<int>(items_.size()); }
    const std::u16string& ItemText(int index) const { return items_.at(static_cast<std::size_t>(index)).text; }
    void* ItemObject(int index) const { return items_.at(static_cast<std::size_t>(index)).object; }

    int ItemIndex() const;
    // Selects from code; OnChange does not fire.
    void SetItemIndex(int index);

    // Valid only while OnDrawItem runs.
    TCanvas& Canvas() { return *canvas_; }

    TNotifyEvent OnChange;
    TDrawItemEvent OnDrawItem;

protected:
    void CreateParams(CreateParamsW& params) override;
    void HandleCreated() override;
    bool Reflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    int WindowHeight(int height) const override;
    // While the list is dropped down, every key is the list's.
    bool KeepsKey(WORD key) const override;

private:
    struct Item {
        std::u16string text;
        void* object;
    };
    std::vector<Item> items_;
    int itemIndex_ = -1;
    TCanvas* canvas_ = nullptr;
};

}  // namespace gui
