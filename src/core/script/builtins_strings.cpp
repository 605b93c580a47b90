// Bodies of the string built-ins: case mapping, trimming, Copy, Pos, Delete, Insert, comparison, padding.
#include <algorithm>
#include <type_traits>

#include "core/script/builtin_bodies.h"

namespace script {
namespace {

// Upper/lower case of the Latin-1 letters, as the Ansi and wide variants do it; ASCII only otherwise.
char16_t UpperChar(char16_t c, bool ansi) {
    // In ASCII the two cases of a letter lie 32 apart, the same distance as in the Latin-1 block
    // below.
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if (ansi) {
        // 0xF7 is the division sign, which sits among the small letters but has no capital. Sharp
        // s, 0xDF, lies below the range and stays as it is.
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
        // The capital of this letter, y with diaeresis, lies outside Latin-1, so the distance of
        // 32 does not hold for it.
        if (c == 0xFF) return 0x178;
        // The small s and z with caron and the oe ligature each follow their capital directly in
        // Unicode.
        if (c == 0x161 || c == 0x153 || c == 0x17E) return static_cast<char16_t>(c - 1);
    }
    return c;
}
// The mirror of UpperChar, with the same letters in the other direction; a letter added to one
// needs its partner in the other. 0xD7 is the multiplication sign and is left alone.
char16_t LowerChar(char16_t c, bool ansi) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    if (ansi) {
        if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
        if (c == 0x178) return 0xFF;
        if (c == 0x160 || c == 0x152 || c == 0x17D) return static_cast<char16_t>(c + 1);
    }
    return c;
}

// Strips characters with codes up to 32, so tabs, line ends and other control characters go along
// with blanks. A byte from 0x80 up counts as large even where char is signed, because the cast to
// 32 bits turns a negative value into a huge one. In text made of blanks only, b meets e and the
// result is empty.
template <typename S>
S TrimText(const S& s, bool left, bool right) {
    std::size_t b = 0, e = s.size();
    if (left) while (b < e && static_cast<std::uint32_t>(s[b]) <= 32) ++b;
    if (right) while (e > b && static_cast<std::uint32_t>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

// Positions count from 1. An index below 1 is moved to 1 without shortening the count, so index -1
// with count 2 on "abc" gives "ab". A start past the end or a count of zero or below gives empty
// text.
template <typename S>
S CopyText(const S& s, std::int64_t index, std::int64_t count) {
    if (index < 1) index = 1;
    auto len = static_cast<std::int64_t>(s.size());
    if (index > len || count <= 0) return S();
    // The count is cut against what remains, and not by adding index and count, which could
    // overflow when a script passes a huge count. With length 5 and index 2, at most 4 characters
    // are left.
    count = std::min(count, len - index + 1);
    return s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

// Stricter than CopyText about the start: an index below 1 deletes nothing, where CopyText would
// begin at the first character. A count beyond the end deletes the rest.
template <typename S>
void DeleteText(S& s, std::int64_t index, std::int64_t count) {
    auto len = static_cast<std::int64_t>(s.size());
    if (index < 1 || index > len || count <= 0) return;
    count = std::min(count, len - index + 1);
    s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

// The index is clamped, not refused: below 1 inserts at the front, beyond the end appends. "ab"
// into "xyz" at index 2 gives "xabyz".
template <typename S>
void InsertText(const S& src, S& s, std::int64_t index) {
    if (src.empty()) return;
    auto len = static_cast<std::int64_t>(s.size());
    if (index < 1) index = 1;
    if (index > len + 1) index = len + 1;
    s.insert(static_cast<std::size_t>(index - 1), src);
}

// Gives the position counted from 1, with 0 for not found. Empty search text is answered with 0 up
// front, because find would report a match at the start.
template <typename S>
std::int64_t PosText(const S& sub, const S& s) {
    if (sub.empty()) return 0;
    std::size_t p = s.find(sub);
    return p == S::npos ? 0 : static_cast<std::int64_t>(p) + 1;
}

// n is the length wanted for the whole result, not the number of characters to add: "7" with n = 3
// and fill '0' on the left gives "007".
template <typename S>
S PadText(const S& s, std::int64_t n, bool left, char fill) {
    // Text that is long enough comes back uncut. The test also covers a negative n and keeps the
    // unsigned subtraction below from wrapping.
    if (n <= static_cast<std::int64_t>(s.size())) return s;
    S pad(static_cast<std::size_t>(n) - s.size(), static_cast<typename S::value_type>(fill));
    return left ? pad + s : s + pad;
}

// A WideString is mapped directly, with the Latin-1 letters included whatever ansi says. A String
// without ansi is mapped byte by byte, ASCII only, and needs no code page; with ansi it takes a
// detour through wide characters.
Slot MapCase(const Slot& a, bool wide, bool upper, bool ansi, const text::CodePage& codePage) {
    if (wide) {
        std::u16string s = WStrOf(a);
        for (char16_t& c : s) c = upper ? UpperChar(c, true) : LowerChar(c, true);
        return WStrSlot(std::move(s));
    }
    if (!ansi) {
        std::string s = StrOf(a);
        for (char& c : s) c = static_cast<char>(upper ? UpperChar(static_cast<unsigned char>(c), false)
                                                      : LowerChar(static_cast<unsigned char>(c), false));
        return StrSlot(std::move(s));
    }
    // The byte of an accented letter depends on the code page, while UpperChar and LowerChar know
    // Unicode values, so the text is widened, mapped and converted back.
    std::u16string w = codePage.ToWide(StrOf(a));
    for (char16_t& c : w) c = upper ? UpperChar(c, true) : LowerChar(c, true);
    return StrSlot(codePage.FromWide(w));
}

// Subtracts folded characters pair by pair and stops at the first difference. Characters go in
// unsigned, so byte 0xE9 counts as 233 and sorts after ASCII. "a" against "B" gives 97 - 66 = 31,
// but 65 - 66 = -1 when fold raises the case.
template <typename S, typename Fold>
std::int64_t CompareChars(const S& x, const S& y, Fold fold) {
    std::int64_t r = 0;
    std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n && r == 0; ++i) {
        r = static_cast<std::int64_t>(fold(static_cast<std::make_unsigned_t<typename S::value_type>>(x[i]))) -
            fold(static_cast<std::make_unsigned_t<typename S::value_type>>(y[i]));
    }
    // With the common part equal, the shorter string sorts first: "ab" comes before "abc".
    if (r == 0) r = static_cast<std::int64_t>(x.size()) - static_cast<std::int64_t>(y.size());
    return r;
}

// Below zero when the first string sorts first, zero when they are equal.
std::int64_t Compare(const Slot* a, std::int32_t id, bool ignoreCase) {
    // Ignoring case covers ASCII letters only, for WideStrings too, so an accented small letter
    // and its capital remain different.
    auto fold = [&](char16_t c) { return ignoreCase ? UpperChar(c, false) : c; };
    if (id & kBiWide) return CompareChars(WStrOf(a[0]), WStrOf(a[1]), fold);
    return CompareChars(StrOf(a[0]), StrOf(a[1]), fold);
}

// Compare returns a raw difference of characters or lengths; scripts get just -1, 0 or 1.
Slot CompareSlot(const Slot* a, std::int32_t id, bool ignoreCase) {
    std::int64_t r = Compare(a, id, ignoreCase);
    return IntSlot(r < 0 ? -1 : (r > 0 ? 1 : 0));
}

// The kBiWide bit in id tells which string type the slot holds, and the result has the same type.
Slot TrimSlot(const Slot& a, std::int32_t id, bool left, bool right) {
    if (id & kBiWide) return WStrSlot(TrimText(WStrOf(a), left, right));
    return StrSlot(TrimText(StrOf(a), left, right));
}

// The padding is charged before the text is built: its length comes from the script.
Slot PadSlot(const Slot* a, std::int32_t id, bool left, char fill) {
    std::int64_t n = a[1].i;
    // The limit is tested before any size is worked out from n, so the steps below deal only with
    // lengths up to kMaxDynamicLength.
    if (n > kMaxDynamicLength) Fault(ErrorCode::OutOfMemory, "Out of memory");
    // A negative n must not reach the cast, which would make it an enormous unsigned length. The
    // wide size is asked for even when the result is a String.
    if (n > 0) EnsureMemory(WStrBytes(static_cast<std::uint64_t>(n)));
    if (id & kBiWide) return WStrSlot(PadText(WStrOf(a[0]), n, left, fill));
    return StrSlot(PadText(StrOf(a[0]), n, left, fill));
}

}  // namespace

// The four case built-ins differ only in the two flags passed on: upper, then ansi.
Slot builtin::UpperCase(Machine& m, std::int32_t id, Slot* a) {
    return MapCase(a[0], (id & kBiWide) != 0, true, false, m.CodePage());
}
Slot builtin::LowerCase(Machine& m, std::int32_t id, Slot* a) {
    return MapCase(a[0], (id & kBiWide) != 0, false, false, m.CodePage());
}
// For a WideString this gives the same as UpperCase, since MapCase looks at ansi only for Strings.
Slot builtin::AnsiUpperCase(Machine& m, std::int32_t id, Slot* a) {
    return MapCase(a[0], (id & kBiWide) != 0, true, true, m.CodePage());
}
Slot builtin::AnsiLowerCase(Machine& m, std::int32_t id, Slot* a) {
    return MapCase(a[0], (id & kBiWide) != 0, false, true, m.CodePage());
}

Slot builtin::CompareText(Machine&, std::int32_t id, Slot* a) { return CompareSlot(a, id, true); }
Slot builtin::CompareStr(Machine&, std::int32_t id, Slot* a) { return CompareSlot(a, id, false); }
// Needs only equality, so it tests the raw difference and skips the reduction to -1, 0 or 1.
Slot builtin::SameText(Machine&, std::int32_t id, Slot* a) { return IntSlot(Compare(a, id, true) == 0); }

Slot builtin::Trim(Machine&, std::int32_t id, Slot* a) { return TrimSlot(a[0], id, true, true); }
Slot builtin::TrimLeft(Machine&, std::int32_t id, Slot* a) { return TrimSlot(a[0], id, true, false); }
Slot builtin::TrimRight(Machine&, std::int32_t id, Slot* a) { return TrimSlot(a[0], id, false, true); }

// a[0] is the text, a[1] the start counted from 1 and a[2] the count; CopyText brings out-of-range
// values into line.
Slot builtin::Copy(Machine&, std::int32_t id, Slot* a) {
    if (id & kBiWide) return WStrSlot(CopyText(WStrOf(a[0]), a[1].i, a[2].i));
    return StrSlot(CopyText(StrOf(a[0]), a[1].i, a[2].i));
}

// The text sought comes first and the text searched second.
Slot builtin::Pos(Machine&, std::int32_t id, Slot* a) {
    if (id & kBiWide) return IntSlot(PosText(WStrOf(a[0]), WStrOf(a[1])));
    return IntSlot(PosText(StrOf(a[0]), StrOf(a[1])));
}

// A string that Delete empties becomes the empty string, which holds no object.
Slot builtin::Delete(Machine&, std::int32_t id, Slot* a) {
    // The variable to change arrives as a reference in the last argument, after index and count.
    // An empty string has no object, so a null o means there is nothing to delete, and the edit is
    // skipped.
    Slot* t = DerefSlot(a[2]);
    bool wide = (id & kBiWide) != 0;
    if (wide) {
        if (t->o) EditText(UniqueWStr(*t), 0, [&](std::u16string& s) { DeleteText(s, a[0].i, a[1].i); });
    } else if (t->o) {
        EditText(UniqueStr(*t), 0, [&](std::string& s) { DeleteText(s, a[0].i, a[1].i); });
    }
    // Looked at again after the edit, through the accessor that fits the string type. Without this
    // step a fully deleted string would keep an object with empty text, against the rule that an
    // empty string holds none.
    if (t->o && (wide ? WStrOf(*t).empty() : StrOf(*t).empty())) ClearSlot(*t);
    return Slot{};
}

// Empty source text has no object and leaves the variable untouched. Otherwise the length of the
// source is passed to EditText as the growth of the text, where Delete passes 0.
Slot builtin::Insert(Machine&, std::int32_t id, Slot* a) {
    Slot* t = DerefSlot(a[2]);
    if (id & kBiWide) {
        const std::u16string& src = WStrOf(a[0]);
        if (a[0].o) EditText(UniqueWStr(*t), src.size(), [&](std::u16string& s) { InsertText(src, s, a[1].i); });
    } else if (a[0].o) {
        const std::string& src = StrOf(a[0]);
        EditText(UniqueStr(*t), src.size(), [&](std::string& s) { InsertText(src, s, a[1].i); });
    }
    return Slot{};
}

// The length comes from the script, so limit and memory are checked before the string is built. A
// length of zero or below gives empty text, and the character is the low byte of the first
// argument.
Slot builtin::StringOfChar(Machine&, std::int32_t, Slot* a) {
    std::int64_t n = a[1].i;
    if (n > kMaxDynamicLength) Fault(ErrorCode::OutOfMemory, "Out of memory");
    if (n > 0) EnsureMemory(StrBytes(static_cast<std::uint64_t>(n)));
    return StrSlot(n > 0 ? std::string(static_cast<std::size_t>(n), static_cast<char>(a[0].i)) : std::string());
}

// PadL fills on the left and so aligns text to the right; PadR fills on the right. PadZ is PadL
// with zeros: "42" with length 5 gives "00042".
Slot builtin::PadL(Machine&, std::int32_t id, Slot* a) { return PadSlot(a, id, true, ' '); }
Slot builtin::PadR(Machine&, std::int32_t id, Slot* a) { return PadSlot(a, id, false, ' '); }
Slot builtin::PadZ(Machine&, std::int32_t id, Slot* a) { return PadSlot(a, id, true, '0'); }

}  // namespace script
