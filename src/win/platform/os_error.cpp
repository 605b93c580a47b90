#include "win/platform/os_error.h"

#include <cwctype>

namespace platform {
namespace {

std::string Narrow(const std::wstring& wide) {
    int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring TrimEnd(std::wstring s) {
    while (!s.empty() && (std::iswspace(s.back()) || s.back() < 0x20)) s.pop_back();
    return s;
}

std::wstring BuildMessage(DWORD code) {
    return L"System error " + std::to_wstring(code) + L": " + TrimEnd(SystemErrorText(code));
}

}  // namespace

OsError::OsError(DWORD code) : OsError(code, BuildMessage(code)) {}

OsError::OsError(DWORD code, std::wstring message)
    : std::runtime_error(Narrow(message)), code_(code), message_(std::move(message)) {}

void RaiseLastOsError() { throw OsError(GetLastError()); }

std::wstring SystemErrorText(DWORD code) {
    wchar_t buffer[256];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                             nullptr, code, 0, buffer, 256, nullptr);
    std::wstring text(buffer, n);
    bool onlyBlanks = true;
    for (wchar_t c : text) {
        if (c > L' ') onlyBlanks = false;
    }
    if (onlyBlanks) text = L"Unspecified error (" + std::to_wstring(code) + L") from system.";
    return text;
}

}  // namespace platform
