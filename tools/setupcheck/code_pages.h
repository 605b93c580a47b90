// The Windows ANSI code pages that an 8-bit configuration file may be written in, and what each makes of
// the file's bytes. Setup.exe reads a file without byte-order mark in the ANSI code page of the
// customer's Windows, so the same bytes show different letters in Warsaw, Athens and Tokyo; the checker
// tries each code page to tell the author where the texts show as written.
//
// The tables come from make_code_pages.py (Python's codecs, which follow Windows): every character of
// the single-byte code pages, and for the double-byte ones which bytes are characters, first bytes of a
// pair or undefined. A pair's character is not known here; a text with pairs reads as written only in
// its own code page.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/text/scripts.h"

namespace setupcheck {

struct AnsiCodePage {
    int number;
    const char* name;    // "Central European"
    bool doubleByte;
    text::Script script;  // the letters it adds to ASCII
};

// 1252 first (the checker's own reading), then 1250, 1251, 1253-1258, 874, 932, 936, 949, 950.
std::span<const AnsiCodePage> AnsiCodePages();
const AnsiCodePage* FindCodePage(int number);

// Whether every byte is a character of the code page (and every pair complete and allowed).
bool Fits(const AnsiCodePage& page, std::string_view bytes);

// The bytes as text of a single-byte code page; nullopt for a double-byte one and for bytes that do
// not fit.
std::optional<std::u16string> ReadSingleByte(const AnsiCodePage& page, std::string_view bytes);

// Whether two code pages show the bytes alike: the same code page, bytes of ASCII only, or two
// single-byte code pages that read them the same.
bool SameReading(const AnsiCodePage& a, const AnsiCodePage& b, std::string_view bytes);

// The code page whose letters a language needs, from a recognisable language key ("pl", "ja", "zhcn",
// "zh-TW", "engb", "ptbr", "DEU", ...); null when the key says nothing clear.
const AnsiCodePage* CodePageOfLanguage(std::string_view key);

// "1250 (Central European)"
std::string Describe(const AnsiCodePage& page);

}  // namespace setupcheck
