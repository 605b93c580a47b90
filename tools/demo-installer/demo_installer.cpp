// Stand-in installer of the demo medium. It installs nothing: it says what it was asked to do and
// ends when the user closes its message, so that the menu's "start and wait" actions can be tried
// without a real product.
//
//   DemoInstaller.exe [/product=NAME] [/lang=CODE] [/extract=FILE]
//
// /extract=FILE writes a small text file at FILE (creating its folders), the stand-in for unpacking
// a setup into a network folder; the demo medium's menu shows an extra entry once that file exists.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

struct Request {
    std::wstring product = L"(none)";
    std::wstring lang;
    std::wstring extractTo;
    std::wstring unknown;
};

bool TakeOption(const std::wstring& arg, const wchar_t* name, std::wstring& value) {
    const std::wstring prefix = std::wstring(L"/") + name + L"=";
    if (arg.size() < prefix.size() || CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, arg.c_str(),
                                                     static_cast<int>(prefix.size()), prefix.c_str(),
                                                     static_cast<int>(prefix.size())) != CSTR_EQUAL)
        return false;
    value = arg.substr(prefix.size());
    return true;
}

Request ParseCommandLine() {
    Request r;
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return r;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (TakeOption(arg, L"product", r.product) || TakeOption(arg, L"lang", r.lang) ||
            TakeOption(arg, L"extract", r.extractTo))
            continue;
        r.unknown += (r.unknown.empty() ? L"" : L" ") + arg;
    }
    LocalFree(argv);
    return r;
}

// Creates every missing folder on the way to the file; existing ones are fine.
void CreateFoldersFor(const std::wstring& file) {
    for (size_t pos = file.find_first_of(L"\\/", 3); pos != std::wstring::npos;
         pos = file.find_first_of(L"\\/", pos + 1))
        CreateDirectoryW(file.substr(0, pos).c_str(), nullptr);
}

// Returns an empty string on success, else the system's reason.
std::wstring WriteExtractedFile(const Request& r) {
    CreateFoldersFor(r.extractTo);
    HANDLE file = CreateFileW(r.extractTo.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        wchar_t reason[256] = L"";
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
                       0, reason, 256, nullptr);
        return reason[0] ? reason : L"unknown error";
    }
    const char text[] = "Stand-in network setup written by the demo medium's installer.\r\n";
    DWORD written = 0;
    WriteFile(file, text, sizeof text - 1, &written, nullptr);
    CloseHandle(file);
    return {};
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    const Request r = ParseCommandLine();
    std::wstring text = L"This is the stand-in installer of the demo medium. Nothing is installed.\r\n\r\n";
    text += L"Product: " + r.product + L"\r\n";
    if (!r.lang.empty()) text += L"Language: " + r.lang + L"\r\n";
    if (!r.unknown.empty()) text += L"Other arguments: " + r.unknown + L"\r\n";
    UINT icon = MB_ICONINFORMATION;
    if (!r.extractTo.empty()) {
        const std::wstring failure = WriteExtractedFile(r);
        if (failure.empty()) {
            text += L"\r\nWrote " + r.extractTo + L"\r\n";
        } else {
            text += L"\r\nCould not write " + r.extractTo + L":\r\n" + failure;
            icon = MB_ICONERROR;
        }
    }
    text += L"\r\nClose this message to return to the menu.";
    MessageBoxW(nullptr, text.c_str(), L"Demo installer (stand-in)", MB_OK | icon | MB_SETFOREGROUND);
    return icon == MB_ICONERROR ? 1 : 0;
}
