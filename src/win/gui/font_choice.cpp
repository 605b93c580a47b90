#include "win/gui/font_choice.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/text/scripts.h"
#include "win/gui/gdi_count.h"
#include "win/gui/graphics.h"
#include "win/platform/handles.h"

namespace gui {
namespace {

constexpr wchar_t kFontKeys[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\";

std::u16string_view U16(std::wstring_view s) { return {reinterpret_cast<const char16_t*>(s.data()), s.size()}; }

std::wstring Folded(std::wstring_view s) {
    std::wstring out(s);
    for (wchar_t& c : out) c = static_cast<wchar_t>(towlower(c));
    return out;
}

// A registry value under the fonts' keys of the machine, as raw UTF-16; empty when missing.
std::wstring ReadFontValue(const wchar_t* subKey, const std::wstring& name) {
    platform::UniqueKey key;
    std::wstring path = std::wstring(kFontKeys) + subKey;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.Put()) != ERROR_SUCCESS) return {};
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return {};
    if (type != REG_SZ && type != REG_MULTI_SZ) return {};
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()), &bytes) !=
        ERROR_SUCCESS) {
        return {};
    }
    value.resize(bytes / sizeof(wchar_t));
    return value;
}

// The face a substitute name stands for ("MS Shell Dlg" -> "Microsoft Sans Serif"); empty when none.
std::wstring SubstituteOf(const std::wstring& face) {
    std::wstring value = ReadFontValue(L"FontSubstitutes", face);
    return value.substr(0, std::min(value.find(L','), wcsnlen(value.c_str(), value.size())));
}

// A font of `face` selected into the probe for one scope.
class ProbeFont {
public:
    ProbeFont(HDC dc, const std::wstring& face) : dc_(dc) {
        LOGFONTW lf{};
        lf.lfHeight = -16;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        font_ = CreateCountedFont(lf);
        if (font_) old_ = SelectObject(dc_, font_);
    }
    ~ProbeFont() {
        if (!font_) return;
        SelectObject(dc_, old_);
        DeleteCountedObject(font_);
    }
    ProbeFont(const ProbeFont&) = delete;
    ProbeFont& operator=(const ProbeFont&) = delete;
    bool ok() const { return font_ != nullptr; }
    // The face the mapper really gave.
    std::wstring Face() const {
        wchar_t name[LF_FACESIZE] = {};
        GetTextFaceW(dc_, LF_FACESIZE, name);
        return name;
    }

private:
    HDC dc_;
    HFONT font_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// The characters of text that the font selected into dc has no glyph for.
std::wstring MissingGlyphs(HDC dc, std::wstring_view text) {
    std::wstring shown;
    for (wchar_t c : text) {
        // Control characters never show; surrogates are beyond what GetGlyphIndicesW answers for.
        if (c >= 0x20 && (c < 0xD800 || c > 0xDFFF) && c != 0x7F) shown.push_back(c);
    }
    if (shown.empty()) return {};
    std::vector<WORD> glyphs(shown.size());
    DWORD n = GetGlyphIndicesW(dc, shown.c_str(), static_cast<int>(shown.size()), glyphs.data(),
                               GGI_MARK_NONEXISTING_GLYPHS);
    std::wstring missing;
    for (size_t i = 0; i < shown.size(); ++i) {
        // A font that cannot answer (a raster font on some systems) holds what its Western code page holds.
        bool held = n == GDI_ERROR ? shown[i] < 0x100 : glyphs[i] != 0xFFFF;
        if (!held) missing.push_back(shown[i]);
    }
    return missing;
}

bool MonospacedByName(const std::wstring& face) { return face.find(L"Mono") != std::wstring::npos; }

// The kind of the font selected into dc. A set TMPF_FIXED_PITCH bit means variable pitch. East Asian
// monospaced faces of Linux call themselves variable (their ideographs are twice as wide) but say
// "Mono" in their name.
text::FaceKind KindOf(HDC dc, const std::wstring& face) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    bool fixed = !(tm.tmPitchAndFamily & TMPF_FIXED_PITCH) || MonospacedByName(face);
    return fixed ? text::FaceKind::FixedPitch : text::FaceKind::Proportional;
}

class FaceCatalogue {
public:
    std::wstring Choose(const std::wstring& face, std::wstring_view text) {
        auto key = std::make_pair(Folded(face), std::wstring(text));
        auto it = chosen_.find(key);
        if (it != chosen_.end()) return it->second;
        MemoryDC probe;  // for the duration of one choice
        std::wstring choice = Decide(probe.Get(), face, text);
        chosen_.emplace(std::move(key), choice);
        return choice;
    }

    std::vector<std::wstring> Links(const std::wstring& face) {
        std::wstring value = ReadFontValue(L"FontLink\\SystemLink", face);
        std::vector<std::wstring> faces;
        // Lines "FILE.TTC,Face Name[,scaling]"; a line with a file only names no face we can ask for.
        for (size_t start = 0; start < value.size();) {
            size_t end = value.find(L'\0', start);
            if (end == std::wstring::npos) end = value.size();
            std::wstring line = value.substr(start, end - start);
            size_t comma = line.find(L',');
            if (comma != std::wstring::npos) {
                size_t next = line.find(L',', comma + 1);
                std::wstring name = line.substr(comma + 1, next == std::wstring::npos ? next : next - comma - 1);
                if (!name.empty()) faces.push_back(name);
            }
            start = end + 1;
        }
        return faces;
    }

private:
    std::wstring Decide(HDC dc, const std::wstring& face, std::wstring_view text) {
        if (Installed(dc, face) && Draws(dc, face, text)) return face;
        const text::FaceKind kind = text::KindOfFace(U16(face));
        for (const char16_t* candidate : text::FacesFor(text::ScriptOf(U16(text)), kind)) {
            std::wstring name(reinterpret_cast<const wchar_t*>(candidate));
            if (Installed(dc, name) && Draws(dc, name, text)) return name;
        }
        {
            ProbeFont mapped(dc, face);
            if (mapped.ok() && MissingGlyphs(dc, text).empty() && KindOf(dc, mapped.Face()) == kind) return face;
        }
        for (const std::wstring& name : AllFaces(dc, kind)) {
            ProbeFont font(dc, name);
            if (font.ok() && MissingGlyphs(dc, text).empty()) return name;
        }
        return face;
    }

    static int CALLBACK AnyFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
    }

    bool Installed(HDC dc, const std::wstring& face) {
        std::wstring key = Folded(face);
        auto it = installed_.find(key);
        if (it != installed_.end()) return it->second;
        LOGFONTW lf{};
        lf.lfCharSet = DEFAULT_CHARSET;
        wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        bool found = false;
        EnumFontFamiliesExW(dc, &lf, AnyFace, reinterpret_cast<LPARAM>(&found), 0);
        if (!found) {
            std::wstring target = SubstituteOf(face);
            found = !target.empty() && Folded(target) != key && Installed(dc, target);
        }
        installed_.emplace(key, found);
        return found;
    }

    // Every character that shows is in the face itself or in an installed face the system links to it.
    bool Draws(HDC dc, const std::wstring& face, std::wstring_view text) {
        std::wstring missing;
        {
            ProbeFont font(dc, face);
            if (!font.ok()) return false;
            missing = MissingGlyphs(dc, text);
        }
        if (missing.empty()) return true;
        std::wstring target = SubstituteOf(face);
        for (const std::wstring& linked : Links(target.empty() ? face : target)) {
            if (!Installed(dc, linked)) continue;
            ProbeFont font(dc, linked);
            if (font.ok()) missing = MissingGlyphs(dc, missing);
            if (missing.empty()) return true;
        }
        return false;
    }

    struct Enumerated {
        std::set<std::wstring> seen;
        std::vector<std::pair<int, std::wstring>> faces;  // rank, name
        text::FaceKind kind;
    };

    static int CALLBACK CollectFace(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM param) {
        auto& out = *reinterpret_cast<Enumerated*>(param);
        std::wstring name = lf->lfFaceName;
        // "@Face" is the vertical form of a CJK face, for text set top to bottom.
        if (name.empty() || name[0] == L'@' || !out.seen.insert(Folded(name)).second) return 1;
        bool fixed = !(tm->tmPitchAndFamily & TMPF_FIXED_PITCH) || MonospacedByName(name);  // as KindOf
        bool wantFixed = out.kind == text::FaceKind::FixedPitch;
        int rank = (fixed == wantFixed ? 0 : 2) + ((type & TRUETYPE_FONTTYPE) ? 0 : 1);
        out.faces.emplace_back(rank, name);
        return 1;
    }

    // Every installed face, those of the wanted kind and outline faces first, by name within each rank.
    const std::vector<std::wstring>& AllFaces(HDC dc, text::FaceKind kind) {
        std::optional<std::vector<std::wstring>>& cached = allFaces_[kind == text::FaceKind::FixedPitch];
        if (cached) return *cached;
        Enumerated found;
        found.kind = kind;
        LOGFONTW lf{};
        lf.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(dc, &lf, CollectFace, reinterpret_cast<LPARAM>(&found), 0);
        std::sort(found.faces.begin(), found.faces.end());
        cached.emplace();
        for (auto& [rank, name] : found.faces) cached->push_back(std::move(name));
        return *cached;
    }

    std::map<std::pair<std::wstring, std::wstring>, std::wstring> chosen_;
    std::map<std::wstring, bool> installed_;
    std::optional<std::vector<std::wstring>> allFaces_[2];
};

FaceCatalogue& Catalogue() {
    static FaceCatalogue catalogue;
    return catalogue;
}

}  // namespace

std::wstring FaceFor(const std::wstring& face, std::wstring_view text) { return Catalogue().Choose(face, text); }

bool FontHoldsText(HDC dc, std::wstring_view text) { return MissingGlyphs(dc, text).empty(); }

std::vector<std::wstring> LinkedFaces(const std::wstring& face) { return Catalogue().Links(face); }

}  // namespace gui
