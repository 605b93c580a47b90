/*
 * Turns Win32 error codes into readable text and throws them as exceptions. A raise hands the code
 * to the OsError constructor, where MakeText fetches the system's message, trims its end and
 * appends the code. The message is fetched with its inserts unexpanded and they are filled here,
 * so no argument array is passed to the system.
 */
#include "win/platform/os_error.h"

#include <utility>

#include "core/text/wide.h"
#include "win/platform/wide_string.h"

namespace platform {
namespace {

std::u16string MakeText(DWORD code) {
    // A failed call that left no error code must not read as "completed successfully" (a wait ended by
    // a quit request, for one).
    if (code == ERROR_SUCCESS) return u"An operating-system call failed without giving a reason. (0)";
    std::u16string text = SystemMessageText(code);
    while (!text.empty() && static_cast<unsigned>(text.back()) <= u' ') text.pop_back();
    // DWORD widens unsigned, so 0x80004005 reads 2147500037 here, while the fallback in
    // SystemMessageText casts to int and shows -2147467259.
    return text + u" (" + DecimalText(code) + u")";
}

}  // namespace

OsError::OsError(DWORD code) : OsError(code, MakeText(code)) {}

// The base class is initialised before the members, so the text is converted to UTF-8 before text_
// takes it over.
OsError::OsError(DWORD code, std::u16string text)
    : core::Error(text::WideToUtf8(ToU16String(text))), code_(code), text_(std::move(text)) {}

void RaiseLastOsError() { RaiseOsError(GetLastError()); }

void RaiseOsError(DWORD code) { throw OsError(code); }

std::u16string FillMessageInserts(std::u16string_view text, std::u16string_view subject) {
    auto isDigit = [](wchar_t c) { return c >= u'0' && c <= u'9'; };
    std::u16string out;
    out.reserve(text.size() + subject.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (c != u'%' || i + 1 >= text.size()) {
            out += c;
            ++i;
            continue;
        }
        const wchar_t next = text[i + 1];
        if (next == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        if (next < u'1' || next > u'9') {
            out += c;
            ++i;
            continue;
        }
        // %N or %NN, then an optional !format! that belongs to the insert.
        std::size_t end = i + 2;
        int number = next - u'0';
        // A second digit belongs to the number: "%10" is insert 10 and is dropped, not the subject
        // followed by "0". With "%1!s! failed", end moves from 2 to 5 and copying resumes at the
        // blank.
        if (end < text.size() && isDigit(text[end])) number = number * 10 + (text[end++] - u'0');
        if (end < text.size() && text[end] == u'!') {
            std::size_t close = text.find(u'!', end + 1);
            if (close != std::u16string_view::npos) end = close + 1;
        }
        if (number == 1) out += subject;
        i = end;
    }
    return out;
}

std::u16string SystemMessageText(DWORD code, std::u16string_view subject) {
    wchar_t buffer[256] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                             buffer, 256, nullptr);
    // FormatMessageW returns 0 when it fails, also for a message too long for the buffer; the view
    // is then empty and the fallback below applies.
    std::u16string text = FillMessageInserts(WideView(buffer, n < 256 ? n : 0), subject);
    // A text of nothing but blanks and line breaks tells the user nothing.
    bool meaningful = false;
    for (char16_t c : text) {
        if (static_cast<unsigned>(c) > u' ') {
            meaningful = true;
            break;
        }
    }
    if (meaningful) return text;
    return u"Unspecified error (" + DecimalText(static_cast<int>(code)) + u") from system.";
}

std::u16string DecimalText(long long n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace platform
