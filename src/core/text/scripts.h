// The writing systems of a text and the faces that Windows ships for each of them.
//
// The windows name one face for every text ("Arial Unicode MS"), which comes with some Office versions
// and not with Windows. Where that face is missing, the program draws a text in a face chosen for the
// text's script; the checker tells authors which face that will be. Both take the script and the list of
// faces from here, so what the checker says is what the program does. The lists name faces that Windows
// installs for every user, best first: the newer faces (the "UI" variants, Windows 7 and 8 on) before the
// ones every version since Vista has. Right-to-left scripts and Thai are not covered: their texts fall
// back to whatever face the system maps.
#pragma once

#include <span>
#include <string_view>

namespace text {

enum class Script {
    Western,         // ASCII and Latin-1: what every Windows ANSI code page of Western Europe holds
    CentralEuropean, // Latin beyond Latin-1 (Polish, Czech, Hungarian, Turkish, Baltic, ...)
    Greek,
    Cyrillic,
    Japanese,  // kana, with or without Han
    Chinese,   // Han without kana or Hangul
    Korean,    // Hangul
    Other,     // anything else: right-to-left scripts, Thai, symbols outside the lists
};

// The kind of a face: the fixed-pitch faces keep fixed pitch in their substitutes.
enum class FaceKind { Proportional, FixedPitch };

// The script that decides the face of a text: kana makes it Japanese, Hangul Korean, other Han Chinese;
// then Greek, Cyrillic, Latin beyond Latin-1, in that order; Western when the text holds nothing else.
// Line breaks, tabs and punctuation of the CJK blocks do not count.
Script ScriptOf(std::u16string_view text);

// A short English name for messages: "Japanese", "Central European", ...
const char* ScriptName(Script script);

// FixedPitch for the monospaced faces Windows ships ("Courier New", "Consolas", ...), else Proportional.
FaceKind KindOfFace(std::u16string_view face);

// The faces Windows ships that draw the script, best first; empty for Western and Other, where the
// named face or the system's own choice stays.
std::span<const char16_t* const> FacesFor(Script script, FaceKind kind = FaceKind::Proportional);

}  // namespace text
