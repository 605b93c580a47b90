// The pictures of both windows, drawn by code at the sizes the layout expects (layout pixels, drawn at
// the screen's resolution): the banner background, the logo, the two blue arrows of the menu entries,
// the rounded blue button faces and the network install dialog's bullet.
#pragma once

#include "win/gui/graphics.h"

namespace app {

inline constexpr gui::TColor kAccentColor = 14455040;  // $DC9100, RGB 0,145,220

gui::TBitmap BannerPicture();                       // 126 x 119, grey 245 at the top to 232 at the bottom
gui::TBitmap LogoPicture();                         // 101 x 118, the logo on the same gradient
gui::TBitmap EntryArrowPicture();                   // 16 x 16, blue arrow pointing right, on white
gui::TBitmap LinkArrowPicture();                    // 9 x 8, smaller blue arrow, on white
// 16 x 13, the network install dialog's bullet: a triangle pointing right, its corners (5, 0), (11, 6)
// and (5, 12), in the accent colour on `background`.
gui::TBitmap BulletPicture(gui::TColor background);
// A rounded bar of the accent colour on `background`; with a small white document at its left end.
gui::TBitmap ButtonFacePicture(int width, int height, gui::TColor background, bool documentSymbol);

}  // namespace app
