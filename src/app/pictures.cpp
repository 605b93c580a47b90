// Pictures drawn with GDI onto owned bitmaps; nothing is loaded from a file.
#include "app/pictures.h"

#include <optional>

namespace app {

namespace {

using gui::TBitmap;

// Row by row of the bitmap's own pixels, so that the gradient is as fine as the screen.
void Gradient(TBitmap& bmp, int top, int bottom) {
    int h = bmp.PixelHeight();
    for (int y = 0; y < h; ++y) {
        int level = h > 1 ? top + (bottom - top) * y / (h - 1) : top;
        for (int x = 0; x < bmp.PixelWidth(); ++x) bmp.SetPixel(x, y, RGB(level, level, level));
    }
}

// Draws on a bitmap with one brush and pen at a time. Each is deselected before it is deleted: when
// Fill replaces them and when the painter goes (members are destroyed in reverse order). Coordinates
// are layout pixels; on a screen of more than 96 DPI the shapes are drawn at its resolution, sharp.
class Painter {
public:
    explicit Painter(TBitmap& bmp) : select_(mem_.Get(), bmp.DrawingHandle()) {
        if (gui::ScreenDpi() == USER_DEFAULT_SCREEN_DPI) return;
        SetMapMode(mem_.Get(), MM_ANISOTROPIC);
        SetWindowExtEx(mem_.Get(), bmp.Width(), bmp.Height(), nullptr);
        SetViewportExtEx(mem_.Get(), bmp.PixelWidth(), bmp.PixelHeight(), nullptr);
    }
    ~Painter() { GdiFlush(); }
    HDC DC() const { return mem_.Get(); }
    void Fill(COLORREF color) {
        pen_.reset();
        brush_.reset();
        brush_.emplace(mem_.Get(), gui::CreateCountedBrush(color));
        pen_.emplace(mem_.Get(), gui::CreateCountedPen(PS_SOLID, 1, color));
    }
    void Polygon(const POINT* points, int count) { ::Polygon(mem_.Get(), points, count); }

private:
    gui::MemoryDC mem_;
    gui::ScopedSelect select_;
    std::optional<gui::SelectedObject> brush_;
    std::optional<gui::SelectedObject> pen_;
};

const COLORREF kAccent = RGB(0, 145, 220);

}  // namespace

TBitmap BannerPicture() {
    TBitmap bmp(126, 119);
    Gradient(bmp, 245, 232);
    return bmp;
}

TBitmap LogoPicture() {
    TBitmap bmp(101, 118);
    Gradient(bmp, 245, 232);
    // Our mark: two overlapping blue discs with a white wedge, in the visible lower part of the banner.
    Painter p(bmp);
    p.Fill(kAccent);
    Ellipse(p.DC(), 22, 50, 62, 90);
    p.Fill(RGB(0, 95, 160));
    Ellipse(p.DC(), 46, 58, 78, 90);
    p.Fill(RGB(255, 255, 255));
    POINT wedge[] = {{36, 62}, {56, 70}, {36, 78}};
    p.Polygon(wedge, 3);
    return bmp;
}

TBitmap EntryArrowPicture() {
    TBitmap bmp(16, 16);
    Painter p(bmp);
    p.Fill(kAccent);
    POINT arrow[] = {{1, 6}, {8, 6}, {8, 2}, {14, 8}, {8, 14}, {8, 10}, {1, 10}};
    p.Polygon(arrow, 7);
    return bmp;
}

TBitmap LinkArrowPicture() {
    TBitmap bmp(9, 8);
    Painter p(bmp);
    p.Fill(kAccent);
    POINT arrow[] = {{1, 3}, {4, 3}, {4, 0}, {8, 4}, {4, 7}, {4, 5}, {1, 5}};
    p.Polygon(arrow, 7);
    return bmp;
}

TBitmap BulletPicture(gui::TColor background) {
    TBitmap bmp(16, 13, background);
    Painter p(bmp);
    p.Fill(kAccent);
    POINT arrow[] = {{5, 0}, {11, 6}, {5, 12}};
    p.Polygon(arrow, 3);
    return bmp;
}

TBitmap ButtonFacePicture(int width, int height, gui::TColor background, bool documentSymbol) {
    TBitmap bmp(width, height, background);
    Painter p(bmp);
    p.Fill(kAccent);
    RoundRect(p.DC(), 0, 0, width, height, height, height);
    if (documentSymbol) {
        // A sheet with a folded corner and three lines of text.
        p.Fill(RGB(255, 255, 255));
        POINT sheet[] = {{8, 3}, {14, 3}, {17, 6}, {17, 16}, {8, 16}};
        p.Polygon(sheet, 5);
        p.Fill(kAccent);
        for (int y = 8; y <= 14; y += 3) {
            MoveToEx(p.DC(), 10, y, nullptr);
            LineTo(p.DC(), 16, y);
        }
    }
    return bmp;
}

}  // namespace app
