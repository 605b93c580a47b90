// Wide text at the Win32 boundary. The program's text is std::u16string throughout (one 16-bit string
// class, so the library's members are linked once); the API's is wchar_t, which on Windows holds the
// same UTF-16 code units, so the two are passed to each other as they are.
#pragma once

#include <string>
#include <string_view>

namespace platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 text passes to Win32 unchanged");

// The text as a null-terminated argument of an API call, valid while `text` lives unchanged.
inline const wchar_t* WideArg(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
inline const wchar_t* WideArg(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// The characters of `text` for an API call that takes their count too (no terminating null).
inline const wchar_t* WideData(std::u16string_view text) { return reinterpret_cast<const wchar_t*>(text.data()); }

// The characters of `text` for an API call that writes them.
inline wchar_t* WideBuffer(std::u16string& text) { return reinterpret_cast<wchar_t*>(text.data()); }

// Text that an API call gave.
inline std::u16string_view WideView(const wchar_t* text, std::size_t length) {
    return {reinterpret_cast<const char16_t*>(text), length};
}
inline std::u16string_view WideView(const wchar_t* text) {
    return WideView(text, std::char_traits<wchar_t>::length(text));
}
inline std::u16string ToU16String(std::u16string_view text) { return std::u16string(text); }
inline std::u16string ToU16String(std::wstring_view text) { return std::u16string(WideView(text.data(), text.size())); }

}  // namespace platform
