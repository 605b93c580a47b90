#include "win/platform/os_error.h"

#include <utility>

#include "core/text/wide.h"
#include "win/platform/wide_string.h"

namespace platform {
namespace {

std::wstring MakeText(DWORD code) {
    // A failed call that left no error code must not read as "completed successfully" (a wait ended by
    // a quit request, for one).
    if (code == ERROR_SUCCESS) return L"An operating-system call failed without giving a reason. (0)";
    std::wstring text = SystemMessageText(code);
    while (!text.empty() && static_cast<unsigned>(text.back()) <= L' ') text.pop_back();
    return text + L" (" + DecimalText(code) + L")";
}

}  // namespace

OsError::OsError(DWORD code) : OsError(code, MakeText(code)) {}

OsError::OsError(DWORD code, std::wstring text)
    : core::Error(text::WideToUtf8(ToU16String(text))), code_(code), text_(std::move(text)) {}

void RaiseLastOsError() { RaiseOsError(GetLastError()); }

void RaiseOsError(DWORD code) { throw OsError(code); }

std::wstring FillMessageInserts(std::wstring_view text, std::wstring_view subject) {
    auto isDigit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    std::wstring out;
    out.reserve(text.size() + subject.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (c != L'%' || i + 1 >= text.size()) {
            out += c;
            ++i;
            continue;
        }
        const wchar_t next = text[i + 1];
        if (next == L'%') {
            out += L'%';
            i += 2;
            continue;
        }
        if (next < L'1' || next > L'9') {
            out += c;
            ++i;
            continue;
        }
        // %N or %NN, then an optional !format! that belongs to the insert.
        std::size_t end = i + 2;
        int number = next - L'0';
        if (end < text.size() && isDigit(text[end])) number = number * 10 + (text[end++] - L'0');
        if (end < text.size() && text[end] == L'!') {
            std::size_t close = text.find(L'!', end + 1);
            if (close != std::wstring_view::npos) end = close + 1;
        }
        if (number == 1) out += subject;
        i = end;
    }
    return out;
}

std::wstring SystemMessageText(DWORD code, std::wstring_view subject) {
    wchar_t buffer[256] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                             buffer, 256, nullptr);
    std::wstring text = FillMessageInserts(std::wstring_view(buffer, n < 256 ? n : 0), subject);
    // A text of nothing but blanks and line breaks tells the user nothing.
    bool meaningful = false;
    for (wchar_t c : text) {
        if (static_cast<unsigned>(c) > L' ') {
            meaningful = true;
            break;
        }
    }
    if (meaningful) return text;
    return L"Unspecified error (" + DecimalText(static_cast<int>(code)) + L") from system.";
}

std::wstring DecimalText(long long n) {
    const std::string digits = std::to_string(n);
    return std::wstring(digits.begin(), digits.end());
}

}  // namespace platform
