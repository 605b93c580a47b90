// Glyphs, not pixels: whether a font holds the characters of a text (GetGlyphIndicesW with
// GGI_MARK_NONEXISTING_GLYPHS), where a picture would only show that something was drawn (the
// missing-glyph box is something too).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testutil {

// The characters of text that the font has no glyph of its own for; control characters never show.
inline std::wstring MissingGlyphs(HFONT font, const std::wstring& text) {
    std::wstring shown;
    for (wchar_t c : text) {
        if (c >= 0x20) shown.push_back(c);
    }
    if (shown.empty()) return {};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<WORD> glyphs(shown.size());
    DWORD n = GetGlyphIndicesW(dc, shown.c_str(), static_cast<int>(shown.size()), glyphs.data(),
                               GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    DeleteDC(dc);
    if (n == GDI_ERROR) return shown;
    std::wstring missing;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (glyphs[i] == 0xFFFF) missing.push_back(shown[i]);
    }
    return missing;
}

// The face a font was made in.
inline std::wstring FaceOf(HFONT font) {
    LOGFONTW lf{};
    GetObjectW(font, sizeof lf, &lf);
    return lf.lfFaceName;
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
inline std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace testutil
