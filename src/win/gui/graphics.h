// Colours, fonts, bitmaps and a small canvas: the drawing vocabulary of the control layer.
//
// Colours are TColor values ($00BBGGRR, the same byte order as COLORREF); values with the top bit set
// name a system colour. Fonts are values (name, pixel height, style, colour); the GDI font behind a value
// is created once and cached for the life of the process, so controls can swap fonts freely without
// owning handles. The face of a font is chosen for the text it shows (font_choice.h): the named face
// where it is installed and draws the text, else an installed face that does.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "win/gui/gdi_count.h"

namespace gui {

using TColor = std::int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clWindowText = static_cast<TColor>(0x80000008u);
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000Fu);
constexpr TColor clWindow = static_cast<TColor>(0x80000005u);

COLORREF ColorToRGB(TColor color);

// Layout pixels and the screen's pixels. The bounds, font heights and picture sizes of the layer are
// layout pixels, 1/96 inch, as every stored layout is written; the layer turns them into the screen's
// pixels where it meets the window system, by the screen's DPI. The program declares itself DPI aware
// (its manifest), so the system tells it the real DPI and stretches nothing; at 96 DPI the two are one.
// The DPI is read once: a window keeps the size it was laid out for.
int ScreenDpi();
// Layout to screen pixels, rounded to the nearest.
int ToScreen(int layout);
// Screen to layout pixels: rounded down for a point (the layout pixel it lies in), up for an extent
// (a measured text is never cut).
int ToLayout(int screen, bool roundUp = false);

struct TFont {
    std::u16string Name = u"MS Sans Serif";
    int Height = -11;  // negative: character height in pixels, as LOGFONT
    TColor Color = clWindowText;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    bool operator==(const TFont& o) const {
        return Name == o.Name && Height == o.Height && Color == o.Color && Bold == o.Bold &&
               Italic == o.Italic && Underline == o.Underline;
    }
    bool operator!=(const TFont& o) const { return !(*this == o); }
};

// The shared GDI font for a font value showing `text` (colour plays no part), its height in the
// screen's pixels; valid until the process ends. Every font of the program is made here.
HFONT FontHandle(const TFont& font, std::u16string_view text = {});

// The size of a text in layout pixels, measured as DrawTextW with DT_CALCRECT and `flags` measures it,
// `width` wide for text that breaks into lines.
SIZE MeasureText(const TFont& font, const std::u16string& text, UINT flags, int width = 0);

// Owner of one counted GDI object (gdi_count.h), deleted with the owner.
struct GdiObjectDeleter {
    void operator()(HGDIOBJ h) const { DeleteCountedObject(h); }
};
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;
using UniqueGdiObject = std::unique_ptr<void, GdiObjectDeleter>;

// A 32-bit top-down device-independent bitmap with direct pixel access. Its size is given in layout
// pixels and its pixels are the screen's, so a picture drawn on it at the screen's resolution is shown
// one to one. Copies share the pixels until one of them is written (SetPixel, DrawingHandle): a picture
// shown by hundreds of entries is one GDI bitmap, not hundreds.
class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int width, int height, TColor fill = clWhite);

    bool Empty() const { return !pixels_; }
    // In layout pixels.
    int Width() const { return pixels_ ? pixels_->layoutWidth : 0; }
    int Height() const { return pixels_ ? pixels_->layoutHeight : 0; }
    // In the screen's pixels: what Pixel and SetPixel address.
    int PixelWidth() const { return pixels_ ? pixels_->width : 0; }
    int PixelHeight() const { return pixels_ ? pixels_->height : 0; }
    // For reading: drawing from the bitmap, selecting it to copy from.
    HBITMAP Handle() const { return pixels_ ? pixels_->bitmap.get() : nullptr; }
    // For drawing onto this bitmap with GDI: the pixels become this object's own first.
    HBITMAP DrawingHandle();
    COLORREF Pixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF rgb);

private:
    struct Pixels {
        UniqueBitmap bitmap;
        std::uint32_t* bits = nullptr;  // 0x00RRGGBB (DIB order), row by row from the top
        int width = 0;
        int height = 0;
        int layoutWidth = 0;
        int layoutHeight = 0;
    };
    static std::shared_ptr<Pixels> MakePixels(int layoutWidth, int layoutHeight);
    void MakeOwn();

    std::shared_ptr<Pixels> pixels_;
};

// Drawing on a device context: brush colour and font as state, as the controls' event handlers expect.
// Coordinates are layout pixels. `origin` is where the drawing's (0, 0) lies in layout pixels of the
// window's parent, as the window's own position or a picture's place in its window: each point is
// turned into the screen's pixels on that grid, so a control drawn edge to edge fills its place exactly.
class TCanvas {
public:
    explicit TCanvas(HDC dc, POINT origin = {}) : dc_(dc), origin_(origin) {}
    // The DC gets its own font back, so that no font of ours stays selected into it.
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    HDC Handle() const { return dc_; }

    TColor BrushColor = clWhite;
    TFont Font;

    void FillRect(const RECT& r);
    // Opaque text in the brush colour, top-left corner at (x, y), through ExtTextOutW.
    void TextOut(int x, int y, const std::u16string& text);
    // Text in the font's colour on what is there, in `r`, through DrawTextW with `flags`.
    void DrawText(const RECT& r, const std::u16string& text, UINT flags);
    // The width of the text, in the face that TextOut would draw it with.
    int TextWidth(const std::u16string& text);
    void DrawFocusRect(const RECT& r);
    // A picture one to one, its top-left corner at (x, y).
    void Draw(int x, int y, const TBitmap& bitmap);
    void StretchDraw(const RECT& r, const TBitmap& bitmap);

private:
    void SelectFont(std::u16string_view text);
    int X(int x) const { return ToScreen(origin_.x + x) - ToScreen(origin_.x); }
    int Y(int y) const { return ToScreen(origin_.y + y) - ToScreen(origin_.y); }
    RECT OnScreen(const RECT& r) const { return {X(r.left), Y(r.top), X(r.right), Y(r.bottom)}; }
    HDC dc_;
    POINT origin_;
    HGDIOBJ oldFont_ = nullptr;
};

// Fills a rectangle in the screen's pixels; the dotted focus frame around one, as the system draws it.
void FillScreenRect(HDC dc, const RECT& r, TColor color);
void DrawFocusFrame(HDC dc, const RECT& r);

// Selects a GDI object into a DC for one scope.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
    ~ScopedSelect() { SelectObject(dc_, old_); }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Owns a GDI object and keeps it selected into a DC for its whole life: on destruction the object
// is deselected first and deleted after, as the system requires.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : object_(object), select_(dc, object) {}

private:
    UniqueGdiObject object_;  // declared first, so destroyed last
    ScopedSelect select_;
};

// A memory DC compatible with the screen, deleted with the object.
class MemoryDC {
public:
    MemoryDC() : dc_(CreateCountedMemoryDC()) {}
    ~MemoryDC() { DeleteCountedMemoryDC(dc_); }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

// The DC of a window (GetDC), released with the object.
class WindowDC {
public:
    explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(GetCountedWindowDC(hwnd)) {}
    ~WindowDC() { ReleaseCountedWindowDC(hwnd_, dc_); }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

}  // namespace gui
