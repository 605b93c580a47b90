/*
 * Takes a picture of a medium once and answers questions about its paths from memory. The
 * constructor finds and parses the configuration file, then lists the folder into a map of folded
 * paths and adds the files to pretend present. Later questions bring a path to the same form
 * before looking it up: backslashes, no %MYDIR% in front, no "." or ".." parts, folded case. Keys
 * and questions must go through the same steps, or names stop matching.
 */
#include "medium.h"

#include <fstream>
#include <iterator>

#include "core/text/wide.h"

namespace fs = std::filesystem;

namespace setupcheck {
namespace {

// Replaces characters in place and keeps the length, so positions found in the result also hold
// for the original path.
std::u16string WindowsForm(std::u16string path) {
    for (char16_t& c : path) {
        if (c == u'/') c = u'\\';
    }
    return path;
}

// Wider than "starts at a root": "C:file" counts too, although Windows takes it relative to the
// drive's current folder, and so does a path with a single leading "\".
bool IsAbsoluteWindowsPath(std::u16string_view p) {
    return (p.size() >= 2 && p[1] == u':') || (!p.empty() && (p[0] == u'\\' || p[0] == u'/'));
}

// "a\.\b\..\c" -> "a\c"; nullopt when ".." leaves the root.
std::optional<std::u16string> Normalise(std::u16string_view path) {
    std::vector<std::u16string> parts;
    std::u16string part;
    // Ends one part of the path: ".." removes the part before it, "." and empty parts vanish, and
    // false means that nothing was left to remove.
    auto flush = [&]() -> bool {
        if (part == u"..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        part.clear();
        return true;
    };
    for (char16_t c : path) {
        if (c == u'\\' || c == u'/') {
            if (!flush()) return std::nullopt;
        } else {
            part.push_back(c);
        }
    }
    // The last part has no separator behind it and needs its own flush, which also catches a path
    // that ends in "..".
    if (!flush()) return std::nullopt;
    std::u16string out;
    // Leading separators are lost in this join: "\\srv\share\a" comes back as "srv\share\a".
    // Callers that care about network paths put the two backslashes back.
    for (const std::u16string& p : parts) out += (out.empty() ? u"" : u"\\") + p;
    return out;
}

// Wildcards of the last part of a path: "*" any run, "?" one character.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
    // Compares exactly, so both sides must be folded before. An empty pattern matches only an
    // empty name.
    if (pattern.empty()) return name.empty();
    if (pattern[0] == u'*') {
        // Lets "*" take 0, 1, 2 and more characters until the rest fits; going up to name.size()
        // lets it take everything. For "*.ex?" and "a.exe" it takes "a", and "?" takes the last
        // "e".
        for (size_t i = 0; i <= name.size(); ++i) {
            if (Matches(pattern.substr(1), name.substr(i))) return true;
        }
        return false;
    }
    if (name.empty()) return false;
    if (pattern[0] != u'?' && pattern[0] != name[0]) return false;
    return Matches(pattern.substr(1), name.substr(1));
}

}  // namespace

// Turns the error text of the shared reader into the exception that the checker's callers handle.
std::string ReadInputFile(const fs::path& path, const std::string& what) {
    std::string error;
    std::optional<std::string> bytes = input::ReadInputFile(path, what, error);
    if (!bytes) throw UnreadableMedium{error};
    return std::move(*bytes);
}

// Folds one UTF-16 unit at a time, so the length stays the same. InsideMedium, ClimbsOut and
// InsideStart rely on this: they measure in the folded path and cut the unfolded one.
std::u16string FoldPath(std::u16string_view path) {
    std::u16string out(path);
    for (char16_t& c : out) c = text::FoldCase(c);
    return out;
}

Medium::Medium(const fs::path& path, const Options& options) {
    std::string error;
    std::optional<fs::path> iniPath = ConfigFileFor(path, error);
    if (!iniPath) throw UnreadableMedium{error};
    bytes_ = ReadInputFile(*iniPath, "the configuration file");

    std::error_code ec;
    // The path is made absolute first because a bare "Setup.ini" has an empty parent path, which
    // would leave no folder to list.
    folder_ = fs::absolute(*iniPath, ec).parent_path();
    iniName_ = PathUtf8(iniPath->filename());
    iniPath_ = *iniPath;
    // The bytes are held here and never change: stamped as written long before now, the reader parses
    // them once and trusts its copy on every later read.
    source_.Set(u"Setup.ini", bytes_, 0);
    source_.SetNow(config::kSettleTimeCoarse + 1);
    ini_ = std::make_unique<config::TTntIniFile>(u"Setup.ini", source_, Ansi());
    index_ = ini_->Index();
    const std::u16string decoded = config::DecodeIniText(bytes_, Ansi());
    for (size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] == u'\n' || (decoded[i] == u'\r' && (i + 1 >= decoded.size() || decoded[i + 1] != u'\n'))) {
            ++endLine_;
        }
    }
    items_ = menu::ReadListItems(*ini_, Ansi());
    langs_ = config::ReadLanguages(*ini_, Ansi());

    // Backslashes at the end are then removed, except the one after a drive's colon: "E:\disc\"
    // becomes "E:\disc", while "D:\" stays, as "D:" would not name the root.
    myDir_ = options.myDir.empty() ? std::u16string(kDefaultMyDir) : WindowsForm(options.myDir);
    while (myDir_.size() > 1 && myDir_.back() == u'\\' && myDir_[myDir_.size() - 2] != u':') myDir_.pop_back();

    // Folders that refuse access are passed over, and links to folders are not followed, which is
    // the iterator's default.
    for (auto it = fs::recursive_directory_iterator(folder_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::u16string relative = WindowsForm(text::Utf8ToWide(PathUtf8(it->path().lexically_relative(folder_))));
        // The value is false for a folder. Names that differ only in case share one entry, and the
        // one listed last decides.
        files_[FoldPath(relative)] = !it->is_directory(ec);
    }
    for (const std::string& name : options.extraFiles) {
        std::u16string wide = WindowsForm(text::Utf8ToWide(name));
        // A pretended file inside the medium replaces whatever the folder has under that name.
        // Only the file is entered, not the folders above it; DirExists finds those from the
        // longer path.
        if (std::optional<std::u16string> inside = InsideMedium(wide)) {
            files_[FoldPath(*inside)] = true;
        } else if (std::optional<std::u16string> normal = Normalise(wide)) {
            // Reached for absolute paths elsewhere; a relative name that climbs out of the medium
            // has no normal form and is left out.
            outsideFiles_.push_back(FoldPath(wide.substr(0, 2) == u"\\\\" ? u"\\\\" + *normal : *normal));
        }
    }
}

// The %MYDIR% test comes first, since that folder is itself an absolute path and would be refused
// by the next one. With "D:\", the path "D:\Setup\..\a.exe" loses 3 characters and gives "a.exe".
// The case is kept, so lookups must fold the result.
std::optional<std::u16string> Medium::InsideMedium(std::u16string_view windowsPath) const {
    std::u16string path = WindowsForm(std::u16string(windowsPath));
    if (std::size_t dir = MyDirLength(FoldPath(path))) return Normalise(std::u16string_view(path).substr(dir));
    if (IsAbsoluteWindowsPath(path)) return std::nullopt;
    return Normalise(path);
}

// The length of %MYDIR%'s folder at the start of a folded path, or 0 when the path does not start in it.
std::size_t Medium::MyDirLength(const std::u16string& folded) const {
    // A match must end at a part's border: "d:\disc" is not the start of "d:\discs\a". A root such
    // as "d:\" already ends in the separator, so any character may follow it.
    std::u16string dir = FoldPath(myDir_);
    if (!dir.empty() && folded.compare(0, dir.size(), dir) == 0 &&
        (folded.size() == dir.size() || folded[dir.size()] == u'\\' || dir.back() == u'\\')) {
        return dir.size();
    }
    return 0;
}

// Differs from IsOutside for absolute paths elsewhere: "..\a.exe" climbs out, whereas "C:\a.exe"
// lies outside without climbing.
bool Medium::ClimbsOut(std::u16string_view windowsPath) const {
    std::u16string path = WindowsForm(std::u16string(windowsPath));
    if (std::size_t dir = MyDirLength(FoldPath(path))) return !Normalise(std::u16string_view(path).substr(dir));
    return !IsAbsoluteWindowsPath(path) && !Normalise(path);
}

std::size_t Medium::InsideStart(std::u16string_view windowsPath) const {
    std::u16string folded = FoldPath(WindowsForm(std::u16string(windowsPath)));
    size_t start = MyDirLength(folded);
    // Skips separators and ".\" parts: for "D:\.\Setup\a.exe" start goes from 3 to 5, the "S". It
    // never passes the end of the text, which compare would answer with an exception.
    for (;;) {
        if (start < folded.size() && folded[start] == u'\\') {
            ++start;
        } else if (folded.compare(start, 2, u".\\") == 0) {
            start += 2;
        } else {
            return start;
        }
    }
}

bool Medium::FileExists(std::u16string_view windowsPath) const {
    std::optional<std::u16string> inside = InsideMedium(windowsPath);
    if (!inside) {
        std::optional<std::u16string> normal = Normalise(windowsPath);
        if (!normal) return false;
        std::u16string folded = FoldPath(std::u16string(windowsPath).substr(0, 2) == u"\\\\" ? u"\\\\" + *normal : *normal);
        for (const std::u16string& f : outsideFiles_) {
            // The name given as present is the pattern here, so one given with "*" stands for many
            // files, including those in deeper folders.
            if (Matches(f, folded)) return true;
        }
        return false;
    }
    std::u16string folded = FoldPath(*inside);
    // Without wildcards one lookup is enough; a folder of that name gives false.
    if (folded.find_first_of(u"*?") == std::u16string::npos) {
        auto it = files_.find(folded);
        return it != files_.end() && it->second;
    }
    // The first match decides, as the system's directory search does.
    size_t slash = folded.rfind(u'\\');
    // The folder keeps its final backslash, so the prefix test below cannot accept a longer folder
    // name.
    std::u16string folder = slash == std::u16string::npos ? u"" : folded.substr(0, slash + 1);
    std::u16string pattern = folded.substr(folder.size());
    for (const auto& [name, isFile] : files_) {
        if (name.compare(0, folder.size(), folder) != 0) continue;
        std::u16string_view rest = std::u16string_view(name).substr(folder.size());
        // What lies in a subfolder does not count, as the pattern covers one level only.
        if (rest.find(u'\\') != std::u16string_view::npos) continue;
        // A folder can be the first match: with a folder "a" and a file "b.exe", the pattern "*"
        // meets "a" first in the map's order and gives false.
        if (Matches(pattern, rest)) return isFile;
    }
    return false;
}

bool Medium::DirExists(std::u16string_view windowsPath) const {
    // True only for something below the folder, not for the folder itself; the backslash test
    // keeps "c:\app" from holding "c:\apps\a.exe".
    auto holds = [](const std::u16string& folder, const std::u16string& path) {
        return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == u'\\';
    };
    if (std::optional<std::u16string> inside = InsideMedium(windowsPath)) {
        std::u16string folded = FoldPath(*inside);
        if (folded.empty()) return true;  // the medium's own folder
        auto it = files_.find(folded);
        if (it != files_.end()) return !it->second;
        // Folders that exist only through a pretended file have no entry of their own. The map is
        // sorted, so if anything starts with the folder and a backslash, it is the first key from
        // there on.
        auto below = files_.lower_bound(folded + u"\\");
        return below != files_.end() && holds(folded, below->first);
    }
    std::optional<std::u16string> normal = Normalise(windowsPath);
    if (!normal) return false;
    std::u16string folded = FoldPath(std::u16string(windowsPath).substr(0, 2) == u"\\\\" ? u"\\\\" + *normal : *normal);
    for (const std::u16string& f : outsideFiles_) {
        if (holds(folded, f)) return true;
    }
    return false;
}

// Gives an existing path that is not a folder back unchanged, whatever its name; ReadInputFile
// refuses it later if it cannot be read as a file.
std::optional<fs::path> ConfigFileFor(const fs::path& path, std::string& error) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) {
        error = "no such file or folder: " + PathUtf8(path);
        return std::nullopt;
    }
    if (fs::is_directory(status)) {
        // Setup.exe looks for the name of its own file with ".ini"; on a medium that is Setup.ini, in
        // whatever case the file system keeps it.
        for (const fs::directory_entry& entry : fs::directory_iterator(path, ec)) {
            // Compares folded names, so "SETUP.INI" is found on a case-sensitive file system too,
            // and the path returned keeps the spelling on the disk. A folder of that name is
            // passed over.
            if (FoldPath(text::Utf8ToWide(PathUtf8(entry.path().filename()))) == u"setup.ini" &&
                !entry.is_directory(ec)) {
                return entry.path();
            }
        }
        error = "no Setup.ini in " + PathUtf8(path);
        return std::nullopt;
    }
    return path;
}

}  // namespace setupcheck
