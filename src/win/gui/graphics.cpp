// Colours, cached fonts, owned bitmaps and the canvas.
#include "win/gui/graphics.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/error.h"
#include "win/gui/font_choice.h"
#include "win/platform/wide_string.h"

namespace gui {

COLORREF ColorToRGB(TColor color) {
    if (color < 0) return GetSysColor(static_cast<int>(color & 0xFF));
    return static_cast<COLORREF>(color & 0xFFFFFF);
}

int ScreenDpi() {
    static int dpi = 0;
    if (!dpi) {
        HDC screen = GetDC(nullptr);
        dpi = std::max(GetDeviceCaps(screen, LOGPIXELSY), USER_DEFAULT_SCREEN_DPI);
        ReleaseDC(nullptr, screen);
    }
    return dpi;
}

int ToScreen(int layout) { return MulDiv(layout, ScreenDpi(), USER_DEFAULT_SCREEN_DPI); }

int ToLayout(int screen, bool roundUp) {
    const int dpi = ScreenDpi();
    // Division rounding down, on a numerator moved up by all but one divisor when rounding up.
    int n = screen * USER_DEFAULT_SCREEN_DPI + (roundUp ? dpi - 1 : 0);
    return n >= 0 ? n / dpi : -((-n + dpi - 1) / dpi);
}

namespace {

struct FontKey {
    std::u16string name;
    int height;
    bool bold, italic, underline;
    bool operator==(const FontKey&) const = default;
};

// Fonts live as long as the process; the cache owns them. A plain list: a window uses a dozen fonts,
// and a tree map would bring the library's balancing code into the program for them.
class FontCache {
public:
    ~FontCache() {
        for (auto& [key, font] : fonts_) DeleteCountedObject(font);
    }
    HFONT Get(const TFont& f, std::u16string_view text) {
        FontKey key{FaceFor(f.Name, text), f.Height, f.Bold, f.Italic, f.Underline};
        for (auto& [known, font] : fonts_) {
            if (known == key) return font;
        }
        LOGFONTW lf{};
        lf.lfHeight = ToScreen(f.Height);
        lf.lfWeight = f.Bold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = f.Italic;
        lf.lfUnderline = f.Underline;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
        lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        lf.lfQuality = DEFAULT_QUALITY;
        lf.lfPitchAndFamily = DEFAULT_PITCH;
        wcsncpy(lf.lfFaceName, platform::WideArg(key.name), LF_FACESIZE - 1);
        HFONT font = CreateCountedFont(lf);
        // A stock font is the system's: used, never cached (the cache deletes what it holds).
        if (!font) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        fonts_.emplace_back(std::move(key), font);
        return font;
    }

private:
    std::vector<std::pair<FontKey, HFONT>> fonts_;
};

}  // namespace

HFONT FontHandle(const TFont& font, std::u16string_view text) {
    static FontCache cache;
    return cache.Get(font, text);
}

SIZE MeasureText(const TFont& font, const std::u16string& text, UINT flags, int width) {
    // One memory DC of the screen's kind measures every text: a screen DC per measurement costs round
    // trips to the system, and a label is measured at every change of text, font or width.
    static MemoryDC measuring;
    ScopedSelect selected(measuring.Get(), FontHandle(font, text));
    RECT r{0, 0, ToScreen(width), 0};
    DrawTextW(measuring.Get(), platform::WideArg(text), static_cast<int>(text.size()), &r, flags | DT_CALCRECT);
    return SIZE{ToLayout(r.right, true), ToLayout(r.bottom, true)};
}

void FillScreenRect(HDC dc, const RECT& r, TColor color) {
    SetBkColor(dc, ColorToRGB(color));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void DrawFocusFrame(HDC dc, const RECT& r) {
    // The dotted XOR frame needs the default text colours to come out as the system draws it.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    ::DrawFocusRect(dc, &r);
}

std::shared_ptr<TBitmap::Pixels> TBitmap::MakePixels(int layoutWidth, int layoutHeight) {
    const int width = ToScreen(layoutWidth), height = ToScreen(layoutHeight);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap bitmap(CreateCountedDIBSection(bi, &bits));
    if (!bitmap) return nullptr;
    // Not make_shared: without run-time type information it links the library's shared_ptr support
    // with its locks and thread code, about 3 KB of the release program.
    std::shared_ptr<Pixels> pixels(new Pixels());
    pixels->bitmap = std::move(bitmap);
    pixels->bits = static_cast<std::uint32_t*>(bits);
    pixels->width = width;
    pixels->height = height;
    pixels->layoutWidth = layoutWidth;
    pixels->layoutHeight = layoutHeight;
    return pixels;
}

TBitmap::TBitmap(int width, int height, TColor fill) : pixels_(MakePixels(width, height)) {
    if (!pixels_) return;
    COLORREF c = ColorToRGB(fill);
    std::uint32_t px = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    std::fill_n(pixels_->bits, static_cast<std::size_t>(pixels_->width) * pixels_->height, px);
}

void TBitmap::MakeOwn() {
    if (!pixels_ || pixels_.use_count() == 1) return;
    std::shared_ptr<Pixels> own = MakePixels(pixels_->layoutWidth, pixels_->layoutHeight);
    if (!own) throw core::Error("A picture could not be created.");
    GdiFlush();
    std::memcpy(own->bits, pixels_->bits, sizeof(std::uint32_t) * own->width * own->height);
    pixels_ = std::move(own);
}

HBITMAP TBitmap::DrawingHandle() {
    MakeOwn();
    return Handle();
}

COLORREF TBitmap::Pixel(int x, int y) const {
    if (!pixels_ || x < 0 || y < 0 || x >= pixels_->width || y >= pixels_->height) return CLR_INVALID;
    GdiFlush();
    std::uint32_t px = pixels_->bits[y * pixels_->width + x];
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

void TBitmap::SetPixel(int x, int y, COLORREF rgb) {
    if (!pixels_ || x < 0 || y < 0 || x >= pixels_->width || y >= pixels_->height) return;
    MakeOwn();
    GdiFlush();
    pixels_->bits[y * pixels_->width + x] = (GetRValue(rgb) << 16) | (GetGValue(rgb) << 8) | GetBValue(rgb);
}

TCanvas::~TCanvas() {
    if (oldFont_) SelectObject(dc_, oldFont_);
}

void TCanvas::SelectFont(std::u16string_view text) {
    HGDIOBJ previous = SelectObject(dc_, FontHandle(Font, text));
    if (!oldFont_) oldFont_ = previous;
    SetTextColor(dc_, ColorToRGB(Font.Color));
}

void TCanvas::FillRect(const RECT& r) { FillScreenRect(dc_, OnScreen(r), BrushColor); }

void TCanvas::TextOut(int x, int y, const std::u16string& text) {
    SelectFont(text);
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, ColorToRGB(BrushColor));
    ExtTextOutW(dc_, X(x), Y(y), 0, nullptr, platform::WideArg(text), static_cast<UINT>(text.size()), nullptr);
}

void TCanvas::DrawText(const RECT& r, const std::u16string& text, UINT flags) {
    SelectFont(text);
    SetBkMode(dc_, TRANSPARENT);
    RECT onScreen = OnScreen(r);
    ::DrawTextW(dc_, platform::WideArg(text), static_cast<int>(text.size()), &onScreen, flags);
}

int TCanvas::TextWidth(const std::u16string& text) {
    SelectFont(text);
    SIZE size{};
    GetTextExtentPoint32W(dc_, platform::WideArg(text), static_cast<int>(text.size()), &size);
    return ToLayout(size.cx, true);
}

void TCanvas::DrawFocusRect(const RECT& r) { DrawFocusFrame(dc_, OnScreen(r)); }

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    MemoryDC mem;
    ScopedSelect sel(mem.Get(), bitmap.Handle());
    BitBlt(dc_, X(x), Y(y), bitmap.PixelWidth(), bitmap.PixelHeight(), mem.Get(), 0, 0, SRCCOPY);
}

void TCanvas::StretchDraw(const RECT& r, const TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    MemoryDC mem;
    ScopedSelect sel(mem.Get(), bitmap.Handle());
    // Whole pixels, repeated or dropped: the program's pictures are flat shapes and gradients that
    // lose nothing by it, and halftone scaling of the banner took about 10 ms of the first paint.
    SetStretchBltMode(dc_, COLORONCOLOR);
    const RECT s = OnScreen(r);
    StretchBlt(dc_, s.left, s.top, s.right - s.left, s.bottom - s.top, mem.Get(), 0, 0, bitmap.PixelWidth(),
               bitmap.PixelHeight(), SRCCOPY);
}

}  // namespace gui
