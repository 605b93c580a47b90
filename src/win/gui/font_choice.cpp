#include "win/gui/font_choice.h"

#include <cwchar>
#include <vector>

#include "core/text/scripts.h"
#include "win/gui/gdi_count.h"
#include "win/gui/graphics.h"
#include "win/platform/wide_string.h"

namespace gui {
namespace {

// A font of `face` selected into the probe for one scope.
class ProbeFont {
public:
    ProbeFont(HDC dc, const wchar_t* face) : dc_(dc) {
        LOGFONTW lf{};
        lf.lfHeight = -16;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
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

private:
    HDC dc_;
    HFONT font_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// Whether the font selected into dc has a glyph for every character of text that shows.
bool HoldsGlyphs(HDC dc, std::u16string_view text) {
    if (text.empty()) return true;
    std::vector<WORD> glyphs(text.size());
    DWORD n = GetGlyphIndicesW(dc, platform::WideData(text), static_cast<int>(text.size()), glyphs.data(),
                               GGI_MARK_NONEXISTING_GLYPHS);
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        // Control characters never show; surrogates are beyond what GetGlyphIndicesW answers for.
        if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) continue;
        // A font that cannot answer (a raster font on some systems) holds what its Western code page holds.
        if (n == GDI_ERROR ? c >= 0x100 : glyphs[i] == 0xFFFF) return false;
    }
    return true;
}

bool MonospacedByName(const wchar_t* face) { return wcsstr(face, L"Mono") != nullptr; }

// The kind of the font selected into dc. A set TMPF_FIXED_PITCH bit means variable pitch. East Asian
// monospaced faces of Linux call themselves variable (their ideographs are twice as wide) but say
// "Mono" in their name.
text::FaceKind KindOf(HDC dc) {
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    bool fixed = !(tm.tmPitchAndFamily & TMPF_FIXED_PITCH) || MonospacedByName(face);
    return fixed ? text::FaceKind::FixedPitch : text::FaceKind::Proportional;
}

bool SameFace(const std::u16string& a, const std::u16string& b) {
    return lstrcmpiW(platform::WideArg(a), platform::WideArg(b)) == 0;
}

// The answers so far, in plain vectors: a few dozen faces and texts, and a map of each would weigh more
// in the program than the searches cost.
class FaceCatalogue {
public:
    std::u16string Choose(const std::u16string& face, std::u16string_view text) {
        if (IsLatin1(text) && DrawsLatin1(face)) return face;
        for (size_t i = 0; i < chosen_.size(); i += 3) {
            if (chosen_[i + 1] == text && SameFace(chosen_[i], face)) return chosen_[i + 2];
        }
        MemoryDC probe;  // for the duration of one choice
        std::u16string choice = Decide(probe.Get(), face, text);
        chosen_.push_back(face);
        chosen_.push_back(std::u16string(text));
        chosen_.push_back(choice);
        return choice;
    }

private:
    std::u16string Decide(HDC dc, const std::u16string& face, std::u16string_view text) {
        if (InstalledDraws(dc, platform::WideArg(face), text)) return face;
        const text::FaceKind kind = text::KindOfFace(face);
        for (const char16_t* candidate : text::FacesFor(text::ScriptOf(text), kind)) {
            if (InstalledDraws(dc, platform::WideArg(candidate), text)) return candidate;
        }
        if (MappedDraws(dc, platform::WideArg(face), text, kind)) return face;
        for (const std::u16string& name : AllFaces(dc, kind)) {
            ProbeFont font(dc, platform::WideArg(name));
            if (font.ok() && HoldsGlyphs(dc, text)) return name;
        }
        return face;
    }

    // Texts of Western European letters only (most texts of most media) are answered once per face:
    // their script has no list of faces, so a face that draws every such letter, itself or through the
    // mapper, is the answer for all of them, as it would be text by text. Spares a probe font per text
    // at start-up.
    static bool IsLatin1(std::u16string_view text) {
        for (wchar_t c : text) {
            if (c > 0xFF) return false;
        }
        return true;
    }

    bool DrawsLatin1(const std::u16string& face) {
        for (const Latin1Answer& known : latin1_) {
            if (SameFace(known.face, face)) return known.draws;
        }
        std::u16string letters;
        for (wchar_t c = 0x20; c <= 0xFF; ++c) {
            if (c < 0x7F || c >= 0xA0) letters.push_back(c);
        }
        MemoryDC probe;
        bool draws = InstalledDraws(probe.Get(), platform::WideArg(face), letters) ||
                     MappedDraws(probe.Get(), platform::WideArg(face), letters, text::KindOfFace(face));
        latin1_.push_back({face, draws});
        return draws;
    }

    static bool InstalledDraws(HDC dc, const wchar_t* face, std::u16string_view text) {
        return Installed(dc, face) && Draws(dc, face, text);
    }

    // Whether the face the mapper puts in place of `face` draws text, and is of the kind the name asks for.
    static bool MappedDraws(HDC dc, const wchar_t* face, std::u16string_view text, text::FaceKind kind) {
        ProbeFont mapped(dc, face);
        return mapped.ok() && HoldsGlyphs(dc, text) && KindOf(dc) == kind;
    }

    static int CALLBACK AnyFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
    }

    // Asked anew each time: a choice is made once per face and text, and the system answers fast.
    static bool Installed(HDC dc, const wchar_t* face) {
        LOGFONTW lf{};
        lf.lfCharSet = DEFAULT_CHARSET;
        wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        bool found = false;
        EnumFontFamiliesExW(dc, &lf, AnyFace, reinterpret_cast<LPARAM>(&found), 0);
        return found;
    }

    static bool Draws(HDC dc, const wchar_t* face, std::u16string_view text) {
        ProbeFont font(dc, face);
        return font.ok() && HoldsGlyphs(dc, text);
    }

    // Faces of the wanted kind, then the others.
    struct Enumerated {
        std::vector<std::u16string> ranks[2];
        text::FaceKind kind;
    };

    static int CALLBACK CollectFace(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD, LPARAM param) {
        auto& out = *reinterpret_cast<Enumerated*>(param);
        std::u16string name(platform::WideView(lf->lfFaceName));
        // "@Face" is the vertical form of a CJK face, for text set top to bottom.
        if (name.empty() || name[0] == u'@') return 1;
        for (const auto& rank : out.ranks) {
            for (const std::u16string& known : rank) {
                if (SameFace(known, name)) return 1;  // enumerated once per character set
            }
        }
        bool fixed = !(tm->tmPitchAndFamily & TMPF_FIXED_PITCH) || MonospacedByName(lf->lfFaceName);  // as KindOf
        bool wanted = fixed == (out.kind == text::FaceKind::FixedPitch);
        out.ranks[wanted ? 0 : 1].push_back(std::move(name));
        return 1;
    }

    // Every installed face, those of the wanted kind first, in the system's order. Asked anew for each
    // text that needs it: only texts that no face of the lists draws come here.
    static std::vector<std::u16string> AllFaces(HDC dc, text::FaceKind kind) {
        Enumerated found;
        found.kind = kind;
        LOGFONTW lf{};
        lf.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(dc, &lf, CollectFace, reinterpret_cast<LPARAM>(&found), 0);
        for (std::u16string& name : found.ranks[1]) found.ranks[0].push_back(std::move(name));
        return std::move(found.ranks[0]);
    }

    // Three strings an answer: the named face, the text, the face chosen.
    std::vector<std::u16string> chosen_;
    // Faces asked about Western European letters, and whether each draws them all.
    struct Latin1Answer {
        std::u16string face;
        bool draws;
    };
    std::vector<Latin1Answer> latin1_;
};

FaceCatalogue& Catalogue() {
    static FaceCatalogue catalogue;
    return catalogue;
}

}  // namespace

std::u16string FaceFor(const std::u16string& face, std::u16string_view text) { return Catalogue().Choose(face, text); }

}  // namespace gui
