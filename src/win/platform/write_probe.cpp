#include "win/platform/write_probe.h"

#include <objbase.h>
#include <windows.h>

#include "win/platform/handles.h"
#include "win/platform/module_path.h"
#include "win/platform/wide_string.h"

namespace platform {
namespace {

// Creates and at once closes (so deletes) a probe file of that path.
bool CanCreateProbeFile(const std::u16string& path) {
    UniqueFile file(CreateFileW(WideArg(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return file.Valid();
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.txt", a name no other file has.
bool NewProbeName(std::u16string& name) {
    GUID guid;
    if (FAILED(CoCreateGuid(&guid))) return false;
    wchar_t text[40];
    if (StringFromGUID2(guid, text, 40) == 0) return false;
    name = std::u16string(WideView(text)) + u".txt";
    return true;
}

}  // namespace

bool CanWriteToFolder(const std::u16string& folder) {
    std::u16string path = (folder);
    if (!path.empty() && path.back() != u'\\' && path.back() != u':') path += u'\\';
    std::u16string name;
    if (!NewProbeName(name)) return false;
    return CanCreateProbeFile(path + name);
}

bool CanWriteToSetupFolder() {
    std::u16string program = ProgramFilePath();
    // The folder with its trailing separator: the text up to the last "\" or ":".
    std::u16string::size_type cut = program.find_last_of(u"\\:");
    std::u16string folder = cut == std::u16string::npos ? u"" : program.substr(0, cut + 1);
    return CanWriteToFolder(folder);
}

}  // namespace platform
