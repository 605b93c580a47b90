// Which installed face draws a text, for a font that names a face the system may lack.
//
// The windows name "Arial Unicode MS" (and the network dialog's heading "MS Sans Serif"). The first
// comes with some Office versions, not with Windows; where it is missing, GDI's font mapper picks a face
// by character set and pitch, and whether that face or the faces the system links to it hold Japanese,
// Chinese or Korean glyphs depends on the machine (under Wine none are linked, so such texts show as
// boxes). So every font is made for its text, in this order:
//   1. the named face, where it is installed and draws the text (itself or through the faces the system
//      links to it, FontLink\SystemLink);
//   2. the first installed face of the text's script that draws it (text::FacesFor: faces Windows
//      ships, such as Meiryo UI for Japanese, Arial for Greek, Cyrillic and Central European);
//   3. the named face again when the face the mapper puts in its place draws the text and is of the
//      same kind (proportional or monospaced), so Western texts look as they always did;
//   4. any installed face that holds every glyph of the text, one of the same kind first (systems
//      without the Windows faces, such as Wine with the free CJK faces of a Linux distribution);
//   5. the named face, and the system does what it can.
// "Draws" means every character that shows has a glyph (GetGlyphIndicesW with
// GGI_MARK_NONEXISTING_GLYPHS). Font substitutes (FontSubstitutes, such as "MS Shell Dlg") count as
// installed when the face they stand for is. Each answer is kept for the life of the process.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace gui {

// The face to create for a font that names `face` and shows `text` (empty: the named face's own
// choice, as for a control whose text the system draws).
std::wstring FaceFor(const std::wstring& face, std::wstring_view text);

// Whether the font selected into `dc` has a glyph of its own for every character of `text` that shows
// (control characters do not); linked faces do not count.
bool FontHoldsText(HDC dc, std::wstring_view text);

// The faces that the system links to `face` (FontLink\SystemLink), in the system's order.
std::vector<std::wstring> LinkedFaces(const std::wstring& face);

}  // namespace gui
