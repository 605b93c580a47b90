// A medium as the checker holds it: the configuration file read once (a snapshot through the program's
// own reader), the entries and languages as Setup.exe reads them, and the files in the medium's folder.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setupcheck.h"
#include "core/config/file_source.h"
#include "core/config/ini_file.h"
#include "core/config/languages.h"
#include "core/menu/list_item_info.h"
#include "core/text/codepage.h"
#include "input_file.h"

namespace setupcheck {

// What %MYDIR% gives in simulations unless --mydir says otherwise: a medium runs from a disc's root.
inline constexpr std::u16string_view kDefaultMyDir = u"D:\\";

using input::kMaxInputBytes;
using input::PathUtf8;

// The bytes of a file the checker reads (input::ReadInputFile, shared with psrun); UnreadableMedium,
// naming what (the configuration file, the custom code), for anything but a regular file and for a file
// larger than kMaxInputBytes.
std::string ReadInputFile(const std::filesystem::path& path, const std::string& what);

class Medium {
public:
    // Throws UnreadableMedium.
    Medium(const std::filesystem::path& path, const Options& options);

    const std::filesystem::path& Folder() const { return folder_; }
    const std::string& IniName() const { return iniName_; }
    // The configuration file as the caller named it (the folder given, joined with the file's name).
    const std::filesystem::path& IniPath() const { return iniPath_; }
    const std::string& Bytes() const { return bytes_; }
    const config::TTntIniFile& Ini() const { return *ini_; }
    // The parsed file, with where each section and key was written.
    const config::IniIndex& Index() const { return *index_; }
    // The last line of the file (the empty one after a final line break): where a missing section goes.
    int EndLine() const { return endLine_; }
    const std::vector<menu::TListItemInfo>& Items() const { return items_; }
    const std::vector<config::TLangInfo>& Langs() const { return langs_; }
    const text::CodePage& Ansi() const { return text::Windows1252(); }

    // The folder that %MYDIR% gives in simulations: the root of the drive the medium is burnt on (D:\),
    // or the folder of --mydir. The medium's folder on this machine names no place on the customer's.
    const std::u16string& MyDir() const { return myDir_; }

    // A Windows path as a path inside the medium ("Setup\setup.exe"): relative paths are relative to
    // the medium's folder (Setup.exe's current directory), paths below MyDir() lose it; nullopt for any
    // other absolute path. "." and ".." are resolved, "/" counts as "\", repeated "\" as one.
    std::optional<std::u16string> InsideMedium(std::u16string_view windowsPath) const;

    // Where the part of a Windows path that lies inside the medium begins: after MyDir() and the "\" or
    // "." parts that follow it; 0 for a relative path.
    std::size_t InsideStart(std::u16string_view windowsPath) const;

    // Whether a file (not a folder) of that path exists on the medium or was named to pretend present;
    // names match without regard to case, "*" and "?" in the last part match as wildcards.
    bool FileExists(std::u16string_view windowsPath) const;

    // Whether a folder of that path exists on the medium, or holds a file named to pretend present.
    bool DirExists(std::u16string_view windowsPath) const;

    // Whether the path lies outside the medium, so that its existence depends on the machine.
    bool IsOutside(std::u16string_view windowsPath) const { return !InsideMedium(windowsPath).has_value(); }

    // Whether a path relative to the medium (or below MyDir()) leaves it through "..": on a disc it then
    // names whatever lies beside the drive's root, which is nothing.
    bool ClimbsOut(std::u16string_view windowsPath) const;

private:
    std::size_t MyDirLength(const std::u16string& folded) const;
    std::filesystem::path folder_;
    std::string iniName_;
    std::filesystem::path iniPath_;
    std::shared_ptr<const config::IniIndex> index_;
    int endLine_ = 1;
    std::string bytes_;
    config::MemoryFileSource source_;
    std::unique_ptr<config::TTntIniFile> ini_;
    std::vector<menu::TListItemInfo> items_;
    std::vector<config::TLangInfo> langs_;
    std::u16string myDir_;
    std::map<std::u16string, bool> files_;  // folded inside path -> is a file
    std::vector<std::u16string> outsideFiles_;  // folded absolute paths named to pretend present
};

// Case folding of a whole path, as names on the medium match.
std::u16string FoldPath(std::u16string_view path);

}  // namespace setupcheck
