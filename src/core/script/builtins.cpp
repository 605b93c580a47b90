#include <string_view>

#include "core/script/builtins.h"

#include <algorithm>
#include <cstring>

#include "core/script/interpreter.h"

namespace script {
namespace {

struct BuiltinName {
    std::string_view upper;
    Bi id;
};

constexpr BuiltinName kBuiltins[] = {
    {"UPPERCASE", Bi::UpperCase}, {"LOWERCASE", Bi::LowerCase}, {"ANSIUPPERCASE", Bi::AnsiUpperCase},
    {"ANSILOWERCASE", Bi::AnsiLowerCase}, {"TRIM", Bi::Trim}, {"TRIMLEFT", Bi::TrimLeft},
    {"TRIMRIGHT", Bi::TrimRight}, {"INTTOSTR", Bi::IntToStr}, {"STRTOINT", Bi::StrToInt},
    {"STRTOINTDEF", Bi::StrToIntDef}, {"STRTOINT64", Bi::StrToInt64}, {"STRTOINT64DEF", Bi::StrToInt64Def},
    {"INTTOHEX", Bi::IntToHex}, {"COPY", Bi::Copy}, {"POS", Bi::Pos}, {"LENGTH", Bi::Length},
    {"DELETE", Bi::Delete}, {"INSERT", Bi::Insert}, {"CHR", Bi::Chr}, {"ORD", Bi::Ord}, {"INC", Bi::Inc},
    {"DEC", Bi::Dec}, {"SUCC", Bi::Succ}, {"PRED", Bi::Pred}, {"ABS", Bi::Abs}, {"ODD", Bi::Odd},
    {"SETARRAYLENGTH", Bi::SetArrayLength}, {"GETARRAYLENGTH", Bi::GetArrayLength}, {"LOW", Bi::Low},
    {"HIGH", Bi::High}, {"RAISEEXCEPTION", Bi::RaiseException}, {"EXCEPTIONTYPE", Bi::ExceptionType},
    {"EXCEPTIONPARAM", Bi::ExceptionParam}, {"EXCEPTIONTOSTRING", Bi::ExceptionToString},
    {"RAISELASTEXCEPTION", Bi::RaiseLastException}, {"STRINGOFCHAR", Bi::StringOfChar},
    {"REPLICATE", Bi::Replicate}, {"PADL", Bi::PadL}, {"PADR", Bi::PadR}, {"PADZ", Bi::PadZ},
    {"SETLENGTH", Bi::SetLength}, {"COMPARETEXT", Bi::CompareText}, {"COMPARESTR", Bi::CompareStr},
    {"SAMETEXT", Bi::SameText}, {"WIDEUPPERCASE", Bi::WideUpperCase}, {"WIDELOWERCASE", Bi::WideLowerCase},
};

constexpr ErrorConstant kErrors[] = {
    {"ERNOERROR", 0}, {"ERCANNOTIMPORT", 1}, {"ERINVALIDTYPE", 2}, {"ERINTERNALERROR", 3},
    {"ERINVALIDHEADER", 4}, {"ERINVALIDOPCODE", 5}, {"ERINVALIDOPCODEPARAMETER", 6}, {"ERNOMAINPROC", 7},
    {"EROUTOFGLOBALVARSRANGE", 8}, {"EROUTOFPROCRANGE", 9}, {"EROUTOFRANGE", 10}, {"EROUTOFSTACKRANGE", 11},
    {"ERTYPEMISMATCH", 12}, {"ERUNEXPECTEDEOF", 13}, {"ERVERSIONERROR", 14}, {"ERDIVIDEBYZERO", 15},
    {"ERMATHERROR", 16}, {"ERCOULDNOTCALLPROC", 17}, {"EROUTOFRECORDRANGE", 18}, {"EROUTOFMEMORY", 19},
    {"EREXCEPTION", 20}, {"ERNULLPOINTEREXCEPTION", 21}, {"ERNULLVARIANTERROR", 22},
    {"ERINTERFACENOTSUPPORTED", 23}, {"ERCUSTOMERROR", 24},
};

// Upper/lower case of the Latin-1 letters, as the Ansi and wide variants do it; ASCII only otherwise.
char16_t UpperChar(char16_t c, bool ansi) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if (ansi) {
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
        if (c == 0xFF) return 0x178;
        if (c == 0x161 || c == 0x153 || c == 0x17E) return static_cast<char16_t>(c - 1);
    }
    return c;
}
char16_t LowerChar(char16_t c, bool ansi) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    if (ansi) {
        if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
        if (c == 0x178) return 0xFF;
        if (c == 0x160 || c == 0x152 || c == 0x17D) return static_cast<char16_t>(c + 1);
    }
    return c;
}

template <typename S>
S TrimText(const S& s, bool left, bool right) {
    std::size_t b = 0, e = s.size();
    if (left) while (b < e && static_cast<std::uint32_t>(s[b]) <= 32) ++b;
    if (right) while (e > b && static_cast<std::uint32_t>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

template <typename S>
S CopyText(const S& s, std::int64_t index, std::int64_t count) {
    if (index < 1) index = 1;
    auto len = static_cast<std::int64_t>(s.size());
    if (index > len || count <= 0) return S();
    count = std::min(count, len - index + 1);
    return s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

template <typename S>
void DeleteText(S& s, std::int64_t index, std::int64_t count) {
    auto len = static_cast<std::int64_t>(s.size());
    if (index < 1 || index > len || count <= 0) return;
    count = std::min(count, len - index + 1);
    s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

template <typename S>
void InsertText(const S& src, S& s, std::int64_t index) {
    if (src.empty()) return;
    auto len = static_cast<std::int64_t>(s.size());
    if (index < 1) index = 1;
    if (index > len + 1) index = len + 1;
    s.insert(static_cast<std::size_t>(index - 1), src);
}

template <typename S>
std::int64_t PosText(const S& sub, const S& s) {
    if (sub.empty()) return 0;
    std::size_t p = s.find(sub);
    return p == S::npos ? 0 : static_cast<std::int64_t>(p) + 1;
}

template <typename S>
S PadText(const S& s, std::int64_t n, bool left, char fill) {
    if (n <= static_cast<std::int64_t>(s.size())) return s;
    S pad(static_cast<std::size_t>(n) - s.size(), static_cast<typename S::value_type>(fill));
    return left ? pad + s : s + pad;
}

// Integer text as the run-time library reads it: blanks ahead, a sign, decimal digits or $hex; nothing after.
bool ParseInt(const std::string& s, std::int64_t lo, std::int64_t hi, std::int64_t* out) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= s.size()) return false;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        int d;
        char c = s[i];
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        unsigned base = hex ? 16 : 10;
        if (v > ((static_cast<std::uint64_t>(1) << 63) - static_cast<unsigned>(d)) / base) return false;
        v = v * base + static_cast<unsigned>(d);
    }
    std::int64_t r;
    if (neg) r = v == (static_cast<std::uint64_t>(1) << 63) ? INT64_MIN : -static_cast<std::int64_t>(v);
    else {
        if (v > static_cast<std::uint64_t>(INT64_MAX)) return false;
        r = static_cast<std::int64_t>(v);
    }
    if (hex && hi == INT32_MAX && r > INT32_MAX && r <= UINT32_MAX) r = static_cast<std::int32_t>(r);
    if (r < lo || r > hi) return false;
    *out = r;
    return true;
}

Slot StrSlot(std::string s) {
    Slot r;
    r.o = NewStr(std::move(s));
    return r;
}
Slot WStrSlot(std::u16string s) {
    Slot r;
    r.o = NewWStr(std::move(s));
    return r;
}
[[noreturn]] void Fault(std::int32_t code, std::string message) { throw ScriptFault{code, std::move(message)}; }

Slot IntSlot(std::int64_t v) {
    Slot r;
    r.i = v;
    return r;
}

}  // namespace

bool FindBuiltin(const std::string& upper, Bi* id) {
    for (const BuiltinName& b : kBuiltins) {
        if (b.upper.size() == upper.size() && b.upper[0] == upper[0] && upper == b.upper) {
            *id = b.id;
            return true;
        }
    }
    return false;
}

bool FindErrorConstant(const std::string& upper, std::int32_t* value) {
    if (upper.size() < 3 || upper[0] != 'E' || upper[1] != 'R') return false;
    for (const ErrorConstant& e : kErrors) {
        if (e.upper.size() == upper.size() && upper == e.upper) {
            *value = e.value;
            return true;
        }
    }
    return false;
}

Slot Machine::Builtin(std::int32_t id, Slot* a, int argc) {
    (void)argc;
    bool wide = (id & kBiWide) != 0;
    bool array = (id & kBiArray) != 0;
    auto mapCase = [&](bool upper, bool ansi) -> Slot {
        if (wide) {
            std::u16string s = WStrOf(a[0]);
            for (char16_t& c : s) c = upper ? UpperChar(c, true) : LowerChar(c, true);
            return WStrSlot(std::move(s));
        }
        if (!ansi) {
            std::string s = StrOf(a[0]);
            for (char& c : s) c = static_cast<char>(upper ? UpperChar(static_cast<unsigned char>(c), false)
                                                          : LowerChar(static_cast<unsigned char>(c), false));
            return StrSlot(std::move(s));
        }
        std::u16string w = codePage_.ToWide(StrOf(a[0]));
        for (char16_t& c : w) c = upper ? UpperChar(c, true) : LowerChar(c, true);
        return StrSlot(codePage_.FromWide(w));
    };
    switch (static_cast<Bi>(id & 0xFFFF)) {
        case Bi::UpperCase: return mapCase(true, false);
        case Bi::LowerCase: return mapCase(false, false);
        case Bi::AnsiUpperCase: return mapCase(true, true);
        case Bi::AnsiLowerCase: return mapCase(false, true);
        case Bi::WideUpperCase: return mapCase(true, true);
        case Bi::WideLowerCase: return mapCase(false, true);
        case Bi::CompareText: case Bi::CompareStr: case Bi::SameText: {
            Bi b = static_cast<Bi>(id & 0xFFFF);
            bool ignoreCase = b != Bi::CompareStr;
            auto fold = [&](char16_t c) { return ignoreCase ? UpperChar(c, false) : c; };
            std::int64_t r = 0;
            if (wide) {
                const std::u16string &x = WStrOf(a[0]), &y = WStrOf(a[1]);
                std::size_t n = std::min(x.size(), y.size());
                for (std::size_t i = 0; i < n && r == 0; ++i) r = static_cast<std::int64_t>(fold(x[i])) - fold(y[i]);
                if (r == 0) r = static_cast<std::int64_t>(x.size()) - static_cast<std::int64_t>(y.size());
            } else {
                const std::string &x = StrOf(a[0]), &y = StrOf(a[1]);
                std::size_t n = std::min(x.size(), y.size());
                for (std::size_t i = 0; i < n && r == 0; ++i) {
                    r = static_cast<std::int64_t>(fold(static_cast<unsigned char>(x[i]))) - fold(static_cast<unsigned char>(y[i]));
                }
                if (r == 0) r = static_cast<std::int64_t>(x.size()) - static_cast<std::int64_t>(y.size());
            }
            if (b == Bi::SameText) return IntSlot(r == 0);
            return IntSlot(r < 0 ? -1 : (r > 0 ? 1 : 0));
        }
        case Bi::SetLength: {
            Slot* t = DerefSlot(a[1]);
            std::int64_t n = a[0].i < 0 ? 0 : a[0].i;
            if (n > kMaxDynamicLength) Fault(19, "Out of memory");
            if (array) {
                ResizeAgg(static_cast<AggObj*>(t->o), n);
            } else if (wide) {
                if (n == 0) ClearSlot(*t);
                else UniqueWStr(*t)->s.resize(static_cast<std::size_t>(n), u' ');
            } else {
                if (n == 0) ClearSlot(*t);
                else UniqueStr(*t)->s.resize(static_cast<std::size_t>(n), ' ');
            }
            return Slot{};
        }
        case Bi::Trim: case Bi::TrimLeft: case Bi::TrimRight: {
            Bi b = static_cast<Bi>(id & 0xFFFF);
            bool l = b != Bi::TrimRight, r = b != Bi::TrimLeft;
            return wide ? WStrSlot(TrimText(WStrOf(a[0]), l, r)) : StrSlot(TrimText(StrOf(a[0]), l, r));
        }
        case Bi::IntToStr: return StrSlot(std::to_string(a[0].i));
        case Bi::IntToHex: {
            static const char kDigits[] = "0123456789ABCDEF";
            std::uint64_t v = static_cast<std::uint64_t>(a[0].i);
            std::string s;
            do {
                s.insert(s.begin(), kDigits[v & 15]);
                v >>= 4;
            } while (v);
            std::int64_t n = std::min<std::int64_t>(a[1].i, 64);  // IntToHex digits
            while (static_cast<std::int64_t>(s.size()) < n) s.insert(s.begin(), '0');
            return StrSlot(std::move(s));
        }
        case Bi::StrToInt: case Bi::StrToIntDef: {
            std::int64_t v;
            if (ParseInt(StrOf(a[0]), INT32_MIN, INT32_MAX, &v)) return IntSlot(v);
            return IntSlot(static_cast<Bi>(id & 0xFFFF) == Bi::StrToInt ? -1 : a[1].i);
        }
        case Bi::StrToInt64: case Bi::StrToInt64Def: {
            std::int64_t v;
            if (ParseInt(StrOf(a[0]), INT64_MIN, INT64_MAX, &v)) return IntSlot(v);
            return IntSlot(static_cast<Bi>(id & 0xFFFF) == Bi::StrToInt64 ? -1 : a[1].i);
        }
        case Bi::Copy:
            return wide ? WStrSlot(CopyText(WStrOf(a[0]), a[1].i, a[2].i)) : StrSlot(CopyText(StrOf(a[0]), a[1].i, a[2].i));
        case Bi::Pos: return IntSlot(wide ? PosText(WStrOf(a[0]), WStrOf(a[1])) : PosText(StrOf(a[0]), StrOf(a[1])));
        case Bi::Length: case Bi::GetArrayLength: case Bi::High: {
            std::int64_t n = array ? static_cast<std::int64_t>(static_cast<AggObj*>(a[0].o)->elems.size())
                             : wide ? static_cast<std::int64_t>(WStrOf(a[0]).size())
                                    : static_cast<std::int64_t>(StrOf(a[0]).size());
            if (static_cast<Bi>(id & 0xFFFF) == Bi::High && array) --n;
            return IntSlot(n);
        }
        case Bi::Delete: {
            Slot* t = nullptr;
            const Slot& ref = a[2];
            t = DerefSlot(ref);
            if (wide) {
                if (t->o) DeleteText(UniqueWStr(*t)->s, a[0].i, a[1].i);
            } else if (t->o) {
                DeleteText(UniqueStr(*t)->s, a[0].i, a[1].i);
            }
            if (t->o && (wide ? WStrOf(*t).empty() : StrOf(*t).empty())) ClearSlot(*t);
            return Slot{};
        }
        case Bi::Insert: {
            const Slot& ref = a[2];
            Slot* t = DerefSlot(ref);
            if (wide) {
                if (a[0].o) InsertText(WStrOf(a[0]), UniqueWStr(*t)->s, a[1].i);
            } else if (a[0].o) {
                InsertText(StrOf(a[0]), UniqueStr(*t)->s, a[1].i);
            }
            return Slot{};
        }
        case Bi::SetArrayLength: {
            const Slot& ref = a[1];
            Slot* t = DerefSlot(ref);
            std::int64_t n = a[0].i;
            if (n > kMaxDynamicLength) Fault(19, "Out of memory");
            ResizeAgg(static_cast<AggObj*>(t->o), n < 0 ? 0 : n);
            return Slot{};
        }
        case Bi::Abs: return IntSlot(a[0].i < 0 ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a[0].i)) : a[0].i);
        case Bi::Odd: return IntSlot(a[0].i & 1);
        case Bi::RaiseException: throw ScriptFault{static_cast<std::int32_t>(a[0].i), StrOf(a[1])};
        case Bi::ExceptionType: return IntSlot(handled_.empty() ? 0 : handled_.back().code);
        case Bi::ExceptionParam: return StrSlot(handled_.empty() ? std::string() : handled_.back().param);
        case Bi::ExceptionToString: return StrSlot(StrOf(a[1]));
        case Bi::RaiseLastException:
            if (!handled_.empty()) std::rethrow_exception(handled_.back().error);
            return Slot{};
        case Bi::StringOfChar: case Bi::Replicate: {
            std::int64_t n = a[1].i;
            if (n > kMaxDynamicLength) Fault(19, "Out of memory");
            return StrSlot(n > 0 ? std::string(static_cast<std::size_t>(n), static_cast<char>(a[0].i)) : std::string());
        }
        case Bi::PadL: case Bi::PadR: case Bi::PadZ: {
            Bi b = static_cast<Bi>(id & 0xFFFF);
            std::int64_t n = a[1].i;
            if (n > kMaxDynamicLength) Fault(19, "Out of memory");
            char fill = b == Bi::PadZ ? '0' : ' ';
            bool left = b != Bi::PadR;
            return wide ? WStrSlot(PadText(WStrOf(a[0]), n, left, fill)) : StrSlot(PadText(StrOf(a[0]), n, left, fill));
        }
        default: break;
    }
    Fault(3, "Unknown built-in routine");
}

}  // namespace script
