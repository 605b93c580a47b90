// Wide text at the Win32 boundary. The core's text is std::u16string; the API's is wchar_t, which on
// Windows holds the same UTF-16 code units, so the two convert by copying and never fail.
#pragma once

#include <string>
#include <string_view>

namespace platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 text passes to Win32 unchanged");

inline std::wstring ToWString(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

inline std::u16string ToU16String(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

// The text as a null-terminated argument of an API call, valid while `text` lives unchanged.
inline const wchar_t* WideArg(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

}  // namespace platform
