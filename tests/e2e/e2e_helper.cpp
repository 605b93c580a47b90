// A program for the menu's entries to start in end-to-end runs. It shows nothing and reports through
// flag files, so that a test can see when it started and decide when it ends.
//
//   e2e_helper.exe touch FILE            create FILE and end
//   e2e_helper.exe hold STARTED RELEASE  create STARTED, then end once RELEASE exists (at most 2 min),
//                                        deleting RELEASE, so that a test sees when it has ended
#include <windows.h>
#include <shellapi.h>

namespace {

bool Touch(const wchar_t* path) {
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    int rc = 2;
    if (argv && argc == 3 && lstrcmpW(argv[1], L"touch") == 0) {
        rc = Touch(argv[2]) ? 0 : 1;
    } else if (argv && argc == 4 && lstrcmpW(argv[1], L"hold") == 0) {
        rc = 1;
        if (Touch(argv[2])) {
            for (int i = 0; i < 2400 && rc != 0; ++i) {
                if (Exists(argv[3])) {
                    DeleteFileW(argv[3]);
                    rc = 0;
                } else {
                    Sleep(50);
                }
            }
        }
    }
    if (argv) LocalFree(argv);
    return rc;
}
