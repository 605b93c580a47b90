// The Windows sources of the custom code: the resource of type "PascalScript" and name "CustomCode"
// built into the program, and the file "CustomCode.txt" opened so that others may read it but not
// write it while it is read.
#pragma once

#include <windows.h>

#include <string>

#include "core/setup/custom_code.h"

namespace platform {

class CustomCodeResource final : public setup::CustomCodeSource {
public:
    // The module whose resources are searched; null: the program file.
    explicit CustomCodeResource(HMODULE module = nullptr) : module_(module) {}
    // All bytes of the resource; nullopt when the module carries none. Raises OsError when it is
    // there but cannot be loaded.
    std::optional<std::string> Read() const override;

private:
    HMODULE module_;
};

class CustomCodeFileWin final : public setup::CustomCodeSource {
public:
    explicit CustomCodeFileWin(std::u16string path = u"CustomCode.txt") : path_(std::move(path)) {}
    // nullopt when no entry of that name exists or it is a folder; raises OsError when the file
    // cannot be opened (for example because another process holds it open for writing) or read.
    std::optional<std::string> Read() const override;

private:
    std::u16string path_;
};

}  // namespace platform
