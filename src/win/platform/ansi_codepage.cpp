/*
 * Converts between UTF-16 and the system's ANSI code page by calling Windows twice, first for the
 * length and then for the text. Both directions pass explicit lengths, so a NUL inside the text is
 * converted like any other character and no terminator is counted. Input that is empty, longer
 * than INT_MAX or given no length by the system yields an empty string.
 */
#include "win/platform/ansi_codepage.h"

#include <windows.h>

#include <climits>

#include "win/platform/wide_string.h"


namespace platform {

std::string AnsiCodePage::FromWide(std::u16string_view wide) const {
    if (wide.empty() || wide.size() > INT_MAX) return {};
    auto src = reinterpret_cast<const wchar_t*>(wide.data());
    int len = static_cast<int>(wide.size());
    int n = WideCharToMultiByte(CP_ACP, 0, src, len, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, src, len, out.data(), n, nullptr, nullptr);
    return out;
}

std::u16string AnsiCodePage::ToWide(std::string_view bytes) const {
    if (bytes.empty() || bytes.size() > INT_MAX) return {};
    int len = static_cast<int>(bytes.size());
    int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), len, nullptr, 0);
    if (n <= 0) return {};
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), len, reinterpret_cast<wchar_t*>(out.data()), n);
    return out;
}

const text::CodePage& Ansi() {
    static const AnsiCodePage instance;
    return instance;
}

std::u16string AnsiToWide(std::string_view ansi) { return Ansi().ToWide(ansi); }

}  // namespace platform
