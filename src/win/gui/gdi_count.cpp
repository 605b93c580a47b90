// The count of the GDI objects that the program creates and deletes.
#include "win/gui/gdi_count.h"

#include <cstdio>
#include <cstdlib>

namespace gui {

namespace {

// Plain data only: fonts cached for the life of the process are deleted during static destruction,
// which must still find these intact.
struct State {
    GdiCounts counts;
    long long largestBitmap = 0;
    // Our device contexts that are alive now; objects selected into one of them may not be deleted.
    // More than this many at once is not expected (a few nested paints and measurements); any beyond
    // it are counted but not searched.
    HDC liveDCs[64];
    std::size_t liveDCCount = 0;
};

State& S() {
    static State state;
    return state;
}

void DefaultFailure(const char* what) {
#ifndef NDEBUG
    std::fprintf(stderr, "GDI: %s\n", what);
    OutputDebugStringA(what);
    std::abort();
#else
    (void)what;
#endif
}

GdiFailureHandler& Handler() {
    static GdiFailureHandler handler = &DefaultFailure;
    return handler;
}

void Count(GdiKind kind, long delta) { S().counts.live[static_cast<std::size_t>(kind)] += delta; }

void Fail(const char* what) {
    ++S().counts.failedDeletes;
    if (Handler()) Handler()(what);
}

void AddDC(HDC dc) {
    State& s = S();
    if (s.liveDCCount < sizeof s.liveDCs / sizeof s.liveDCs[0]) s.liveDCs[s.liveDCCount++] = dc;
}

void RemoveDC(HDC dc) {
    State& s = S();
    for (std::size_t i = 0; i < s.liveDCCount; ++i) {
        if (s.liveDCs[i] == dc) {
            s.liveDCs[i] = s.liveDCs[--s.liveDCCount];
            return;
        }
    }
}

void NoteBitmap(HBITMAP bitmap, int width, int height) {
    if (!bitmap) return;
    Count(GdiKind::Bitmap, 1);
    long long pixels = static_cast<long long>(width < 0 ? -width : width) * (height < 0 ? -height : height);
    if (pixels > S().largestBitmap) S().largestBitmap = pixels;
}

bool SelectedIntoLiveDC(HGDIOBJ object, UINT type) {
    const State& s = S();
    for (std::size_t i = 0; i < s.liveDCCount; ++i) {
        if (GetCurrentObject(s.liveDCs[i], type) == object) return true;
    }
    return false;
}

}  // namespace

long GdiCounts::Total() const {
    long total = 0;
    for (long n : live) total += n;
    return total;
}

GdiCounts CountedGdiObjects() { return S().counts; }

long long LargestBitmapPixels() { return S().largestBitmap; }

void ResetLargestBitmap() { S().largestBitmap = 0; }

GdiFailureHandler SetGdiFailureHandler(GdiFailureHandler handler) {
    GdiFailureHandler previous = Handler();
    Handler() = handler;
    return previous;
}

HFONT CreateCountedFont(const LOGFONTW& font) {
    HFONT h = CreateFontIndirectW(&font);
    if (h) Count(GdiKind::Font, 1);
    return h;
}

HBRUSH CreateCountedBrush(COLORREF color) {
    HBRUSH h = CreateSolidBrush(color);
    if (h) Count(GdiKind::Brush, 1);
    return h;
}

HPEN CreateCountedPen(int style, int width, COLORREF color) {
    HPEN h = CreatePen(style, width, color);
    if (h) Count(GdiKind::Pen, 1);
    return h;
}

HBITMAP CreateCountedDIBSection(const BITMAPINFO& info, void** bits) {
    HBITMAP h = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
    NoteBitmap(h, info.bmiHeader.biWidth, info.bmiHeader.biHeight);
    return h;
}

HBITMAP CreateCountedCompatibleBitmap(HDC dc, int width, int height) {
    HBITMAP h = CreateCompatibleBitmap(dc, width, height);
    NoteBitmap(h, width, height);
    return h;
}

namespace {

HDC NoteDC(HDC dc, GdiKind kind) {
    if (dc) {
        Count(kind, 1);
        AddDC(dc);
    }
    return dc;
}

}  // namespace

HDC CreateCountedMemoryDC() { return NoteDC(CreateCompatibleDC(nullptr), GdiKind::MemoryDC); }

HDC GetCountedWindowDC(HWND window) { return NoteDC(GetDC(window), GdiKind::WindowDC); }

bool DeleteCountedObject(HGDIOBJ object) {
    if (!object) return true;
    GdiKind kind;
    UINT type = GetObjectType(object);
    switch (type) {
    case OBJ_FONT: kind = GdiKind::Font; break;
    case OBJ_BRUSH: kind = GdiKind::Brush; break;
    case OBJ_PEN:
    case OBJ_EXTPEN: kind = GdiKind::Pen; break;
    case OBJ_BITMAP: kind = GdiKind::Bitmap; break;
    default:
        Fail("DeleteObject: not a font, brush, pen or bitmap that this program created");
        return false;
    }
    if (SelectedIntoLiveDC(object, type == OBJ_EXTPEN ? OBJ_PEN : type)) {
        // Windows refuses this and the object leaks; the call is still made, so that systems that
        // delete it later do so, but it counts as a failure everywhere.
        DeleteObject(object);
        Fail("DeleteObject: the object is still selected into a device context");
        return false;
    }
    if (!DeleteObject(object)) {
        Fail("DeleteObject failed");
        return false;
    }
    Count(kind, -1);
    return true;
}

bool DeleteCountedMemoryDC(HDC dc) {
    if (!dc) return true;
    RemoveDC(dc);
    if (!DeleteDC(dc)) {
        Fail("DeleteDC failed");
        return false;
    }
    Count(GdiKind::MemoryDC, -1);
    return true;
}

bool ReleaseCountedWindowDC(HWND window, HDC dc) {
    if (!dc) return true;
    RemoveDC(dc);
    if (!ReleaseDC(window, dc)) {
        Fail("ReleaseDC failed");
        return false;
    }
    Count(GdiKind::WindowDC, -1);
    return true;
}

}  // namespace gui
