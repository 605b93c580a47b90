// Which installed face draws a text, for a font that names a face the system may lack.
//
// The windows name "Arial Unicode MS" (and the network dialog's heading "MS Sans Serif"). The first
// comes with some Office versions, not with Windows; where it is missing, GDI's font mapper picks a face
// by character set and pitch, and whether that face, or the faces the system links to it
// (FontLink\SystemLink), hold Japanese, Chinese or Korean glyphs depends on the machine (under Wine none
// are linked, so such texts show as boxes). So every font is made for its text, in this order:
//   1. the named face, where it is installed and holds the text's glyphs;
//   2. the first installed face of the text's script that holds them (text::FacesFor: faces Windows
//      ships, such as Meiryo UI for Japanese, Arial for Greek, Cyrillic and Central European);
//   3. the named face again when the face the mapper puts in its place (font substitutes such as
//      "MS Shell Dlg" included) holds them and is of the same kind (proportional or monospaced), so
//      Western texts look as they always did;
//   4. any installed face that holds them, one of the same kind first (systems without the Windows
//      faces, such as Wine with the free CJK faces of a Linux distribution);
//   5. the named face, and the system does what it can.
// "Holds" means every character that shows has a glyph in that face itself (GetGlyphIndicesW with
// GGI_MARK_NONEXISTING_GLYPHS). Glyphs the system would borrow through font linking do not count: the
// face chosen in step 2 holds them itself, which does not depend on the machine's link table. Each
// answer is kept for the life of the process.
#pragma once

#include <string>
#include <string_view>

namespace gui {

// The face to create for a font that names `face` and shows `text` (empty: the named face's own
// choice, as for a control whose text the system draws).
std::u16string FaceFor(const std::u16string& face, std::u16string_view text);

}  // namespace gui
