// Glyphs, not pixels: whether a font holds the characters of a text (GetGlyphIndicesW with
// GGI_MARK_NONEXISTING_GLYPHS), where a picture would only show that something was drawn (the
// missing-glyph box is something too).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/text/wide.h"
#include "win/platform/wide_string.h"

namespace testutil {

// The characters of text that the font has no glyph of its own for; control characters never show.
inline std::u16string MissingGlyphs(HFONT font, const std::u16string& text) {
    std::u16string shown;
    for (char16_t c : text) {
        if (c >= 0x20) shown.push_back(c);
    }
    if (shown.empty()) return {};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<WORD> glyphs(shown.size());
    DWORD n = GetGlyphIndicesW(dc, platform::WideArg(shown), static_cast<int>(shown.size()), glyphs.data(),
                               GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    DeleteDC(dc);
    if (n == GDI_ERROR) return shown;
    std::u16string missing;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (glyphs[i] == 0xFFFF) missing.push_back(shown[i]);
    }
    return missing;
}

// The face a font was made in.
inline std::u16string FaceOf(HFONT font) {
    LOGFONTW lf{};
    GetObjectW(font, sizeof lf, &lf);
    return std::u16string(platform::WideView(lf.lfFaceName));
}

// Whether the font keeps a script's columns: a narrow and a wide Latin letter are equally wide.
inline bool KeepsColumns(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    INT narrow = 0, wide = 0;
    GetCharWidth32W(dc, L'i', L'i', &narrow);
    GetCharWidth32W(dc, L'W', L'W', &wide);
    SelectObject(dc, old);
    DeleteDC(dc);
    return narrow > 0 && narrow == wide;
}

// The text in UTF-8, for failure messages.
inline std::string Utf8(const std::u16string& text) { return text::WideToUtf8(text); }

}  // namespace testutil
