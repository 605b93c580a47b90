// Counted GDI objects: every font, brush, pen, bitmap and device context that the control layer and
// the program make goes through these functions, which keep a count of those alive.
//
// The system's own count (GetGuiResources) is not available everywhere (it reads 0 under some
// emulations), so the count is ours: a test can run the window through thousands of actions and see
// the count back where it started. Deleting an object that is still selected into one of our device
// contexts counts as a failed deletion even where the system would let it pass (some systems delete it
// later, Windows refuses and the object leaks), so the rule "deselect before delete" is checked on
// every platform. A failed deletion leaves the object counted as alive and is reported to the failure
// handler: in debug builds the default handler stops the program with a message, in release builds
// the failure is only counted.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>

namespace gui {

enum class GdiKind : std::size_t { Font, Brush, Pen, Bitmap, MemoryDC, WindowDC };
constexpr std::size_t kGdiKinds = 6;

struct GdiCounts {
    std::array<long, kGdiKinds> live{};  // by GdiKind
    long failedDeletes = 0;

    long Live(GdiKind kind) const { return live[static_cast<std::size_t>(kind)]; }
    long Total() const;
};

// The objects alive now and the failed deletions so far.
GdiCounts CountedGdiObjects();

// The largest bitmap (in pixels) created since the last reset; paint buffers included.
long long LargestBitmapPixels();
void ResetLargestBitmap();

// Called with a short description whenever a deletion fails; returns the previous handler.
using GdiFailureHandler = void (*)(const char* what);
GdiFailureHandler SetGdiFailureHandler(GdiFailureHandler handler);

// Creation; null results are not counted.
HFONT CreateCountedFont(const LOGFONTW& font);
HBRUSH CreateCountedBrush(COLORREF color);
HPEN CreateCountedPen(int style, int width, COLORREF color);
HBITMAP CreateCountedDIBSection(const BITMAPINFO& info, void** bits);
HBITMAP CreateCountedCompatibleBitmap(HDC dc, int width, int height);
HDC CreateCountedMemoryDC();
HDC GetCountedWindowDC(HWND window);

// Deletion. An object still selected into a live device context of ours is not deleted by these
// rules (see above); the result says whether the deletion counted.
bool DeleteCountedObject(HGDIOBJ object);
bool DeleteCountedMemoryDC(HDC dc);
bool ReleaseCountedWindowDC(HWND window, HDC dc);

}  // namespace gui
