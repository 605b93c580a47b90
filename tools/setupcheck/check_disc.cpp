// The medium's folder as it will be burnt or copied: an ISO 9660 + Joliet image (what Windows reads
// from a disc) holds names of at most 64 UTF-16 units, paths of at most 240 bytes (120 units; image
// makers leave a longer one out) and files below 4 GiB; plain ISO 9660 holds 8 folder levels; Windows
// refuses device names and some characters and keeps one of two names that differ only by case; a DVD
// holds 4.7 or 8.5 GB. Windows offers to run the menu only through autorun.inf, and the menu needs its
// program beside the configuration.
//
// Errors are what breaks on every disc (a name cut, a file lost); warnings what breaks only for some
// customers or some media (readers of plain ISO 9660, a single-layer DVD, a missing autorun.inf).
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "checks.h"
#include "core/config/ini_parse.h"
#include "core/text/file_names.h"
#include "core/text/wide.h"
#include "medium_host.h"
#include "snippet_scan.h"

namespace fs = std::filesystem;

namespace setupcheck {
namespace {

constexpr const char* kCheck = "disc";
constexpr std::size_t kJolietNameUnits = 64;
constexpr std::size_t kJolietPathUnits = 120;  // 240 bytes of UCS-2, separators counted
constexpr int kIsoFolderLevels = 8;  // the root is the first
// The braced 64-bit four makes the whole product 64-bit; four int factors would overflow. The
// limit itself is already too large: 4294967295 bytes pass, 4294967296 do not.
constexpr std::uintmax_t kIsoFileLimit = std::uintmax_t{4} * 1024 * 1024 * 1024;
constexpr std::uintmax_t kSectorBytes = 2048;
// 2295104 sectors of 2048 bytes are 4700372992 bytes, which Gigabytes prints as 4.70 GB.
constexpr std::uintmax_t kDvd5Bytes = std::uintmax_t{2295104} * kSectorBytes;  // 4.7 GB, one layer
constexpr std::uintmax_t kDvd9Bytes = std::uintmax_t{4171712} * kSectorBytes;  // 8.5 GB, two layers
constexpr std::size_t kVolumeIdUnits = 32;       // the ISO 9660 volume id
constexpr std::size_t kJolietVolumeIdUnits = 16;  // its Joliet copy, which Windows reads

// Decimal gigabytes, as DVD sizes are given, not GiB: a file of exactly 4 GiB prints as 4.29 GB.
std::string Gigabytes(std::uintmax_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f GB", static_cast<double>(bytes) / 1e9);
    return text;
}

// The limits for names and paths count UTF-16 units, so lengths are taken from this form and not
// from the UTF-8 one, where a letter beyond ASCII takes several bytes.
std::u16string WideName(const fs::path& name) { return text::Utf8ToWide(PathUtf8(name)); }

std::string Hex(char16_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// Why Windows cannot create or open a file of this name, or "" when it can.
std::string RefusedByWindows(std::u16string_view name) {
    // The first refused character decides the message, so a name with several of them gets one
    // finding.
    for (char16_t c : name) {
        // Tested apart from the printable characters below, because a control character would be
        // invisible in the message; a tab is shown as U+0009.
        if (c < 0x20) return "holds the control character " + Hex(c) + ", which Windows does not allow in names";
        if (std::u16string_view(u"<>:\"|?*\\").find(c) != std::u16string_view::npos) {
            return "holds \"" + Utf8(std::u16string(1, c)) + "\", which Windows does not allow in names";
        }
    }
    // The test for an empty name comes first because back() needs at least one character.
    if (!name.empty() && (name.back() == u'.' || name.back() == u' ')) {
        return "ends with a dot or a blank, which Windows removes: it cannot open the file by this name";
    }
    // Device names stay devices with any extension and with blanks before it: "NUL.txt", "COM1 .log".
    const std::u16string device = text::DeviceOfName(name);
    if (!device.empty()) return "is the device name " + Utf8(device) + " for Windows, which opens the device instead of the file";
    return "";
}

// A program path as Windows takes it from a command: within quotation marks, or up to the first blank.
std::u16string ProgramOf(std::u16string_view command) {
    command = text::TrimBlanks(command);
    if (!command.empty() && command[0] == u'"') {
        std::size_t end = command.find(u'"', 1);
        // The text starts at index 1, so a closing mark at index end leaves end - 1 characters: in
        // "a.exe" /s the mark is at 6 and 5 characters are taken. Without a closing mark the rest
        // of the command is the path.
        return std::u16string(command.substr(1, end == command.npos ? command.npos : end - 1));
    }
    // Without a blank, find gives npos and substr takes the whole command.
    return std::u16string(command.substr(0, command.find(u' ')));
}

// Walks the medium depth first, reports names, paths, depths and file sizes, and adds up the space
// the files take. Call Enter with the root before Walk, so that a link back to the root is
// recognised; TotalBytes is complete only after Walk returns. The findings are held by reference
// and must outlive the walk.
class DiscWalk {
public:
    explicit DiscWalk(Findings& findings) : findings_(findings) {}

    // Handles one folder and calls itself for the folders in it. The two path strings name the
    // same place from the medium's root: windowsPath with backslashes, for measuring the length,
    // and relative with slashes, for the findings. Both are empty for the root, whose level is 0.
    void Walk(const fs::path& folder, const std::u16string& windowsPath, const std::string& relative, int level) {
        std::error_code ec;
        std::vector<fs::directory_entry> entries;
        // The error code keeps a folder that cannot be listed from throwing: the loop ends and the
        // entries read so far are checked.
        for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::directory_iterator(); it.increment(ec)) {
            entries.push_back(*it);
        }
        // The order of a directory listing is unspecified. Sorting keeps the findings in the same
        // order from run to run, and settles which of two names that differ by case counts as the
        // first.
        std::sort(entries.begin(), entries.end(),
                  [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
        // A new map for each folder, since names clash only with their neighbours: a\X.txt and
        // b\x.txt may both exist.
        std::map<std::u16string, std::string> byFoldedName;
        for (const fs::directory_entry& entry : entries) {
            const std::u16string name = WideName(entry.path().filename());
            const std::string path = relative + (relative.empty() ? "" : "/") + PathUtf8(entry.path().filename());
            const std::u16string windows = windowsPath + (windowsPath.empty() ? u"" : u"\\") + name;
            // Follows links, so a link to a folder is walked like a folder. From here on the name
            // hides the path parameter of the same name; use entry.path() inside the loop.
            const bool folder = entry.is_directory(ec);
            CheckName(name, path, windowsPath, windows, byFoldedName);
            if (folder) {
                // A link back to a folder above would never end.
                fs::path canonical = fs::canonical(entry.path(), ec);
                // Compares with the folders above only, not with every folder seen: a link to a
                // folder elsewhere is walked again and its files count again, as they would in a
                // copy that follows links.
                if (ec || std::find(ancestors_.begin(), ancestors_.end(), canonical) != ancestors_.end()) continue;
                // The root has level 0 here but is level 1 on the disc, so a folder found at level
                // 7 is disc level 9, the first too deep. Testing for equality reports that folder
                // and not the ones below it.
                if (level + 1 == kIsoFolderLevels) {
                    Add(Severity::Warning, path,
                        "is folder level " + std::to_string(level + 2) + " of the disc (the root is level 1): plain "
                        "ISO 9660 holds " + std::to_string(kIsoFolderLevels) + " levels, so a system that reads "
                        "only ISO 9660 names may not find what lies here (Windows reads the Joliet names and does)");
                }
                // Push and pop must stay paired around the call, so that the list holds just the
                // chain from the root to the folder being walked; a leftover entry would make a
                // later link look like a loop.
                ancestors_.push_back(canonical);
                Walk(entry.path(), windows, path, level + 1);
                ancestors_.pop_back();
            } else if (entry.is_regular_file(ec)) {
                std::uintmax_t size = entry.file_size(ec);
                if (ec) continue;
                // A file takes whole sectors on a disc, so its size is rounded up: 1 byte counts
                // as 2048, 2049 bytes as 4096, and an empty file as 0.
                totalBytes_ += (size + kSectorBytes - 1) / kSectorBytes * kSectorBytes;
                if (size >= kIsoFileLimit) {
                    Add(Severity::Error, path,
                        "is " + Gigabytes(size) + ": ISO 9660 and Joliet hold files below 4 GiB (" +
                            std::to_string(kIsoFileLimit) + " bytes); a disc with this file needs UDF, or split it");
                }
            }
        }
    }

    void Enter(const fs::path& root) {
        std::error_code ec;
        ancestors_.push_back(fs::canonical(root, ec));
    }
    std::uintmax_t TotalBytes() const { return totalBytes_; }

private:
    void Add(Severity severity, const std::string& path, std::string message) {
        Place place;
        place.file = path;
        place.inFolder = true;
        findings_.Add(severity, kCheck, place, std::move(message));
    }

    // Runs for files and folders alike, before a folder is entered. The parent's path tells where
    // the limit is first passed: in a folder whose path has 118 units, the name "ab" makes 118 + 1
    // + 2 = 121 and is reported, while entries below it have a parent of 121 units and stay
    // silent.
    void CheckName(const std::u16string& name, const std::string& path, const std::u16string& parent,
                   const std::u16string& windows, std::map<std::u16string, std::string>& byFoldedName) {
        if (name.size() > kJolietNameUnits) {
            Add(Severity::Error, path,
                "the name has " + std::to_string(name.size()) + " characters: a disc's Joliet names hold " +
                    std::to_string(kJolietNameUnits) + ", so the image cuts it and a snippet that names the file "
                    "finds nothing");
        }
        // Only where the path grows too long: the entries below share the fault of their folder.
        if (windows.size() > kJolietPathUnits && parent.size() <= kJolietPathUnits) {
            Add(Severity::Error, path,
                "the path \"" + Utf8(windows) + "\" has " + std::to_string(windows.size()) +
                    " characters: Joliet paths hold 240 bytes, " + std::to_string(kJolietPathUnits) +
                    " characters, so the image leaves it out; shorten the names of its folders");
        }
        std::string refused = RefusedByWindows(name);
        if (!refused.empty()) Add(Severity::Error, path, "the name " + refused);
        // emplace leaves an existing entry alone, so a third spelling of a name is also compared
        // with the first one in sorted order.
        auto [it, added] = byFoldedName.emplace(FoldPath(name), path);
        if (!added) {
            Add(Severity::Error, path,
                "differs from \"" + it->second + "\" only by case: Windows, which ignores case, keeps one of the two");
        }
    }

    Findings& findings_;
    std::vector<fs::path> ancestors_;  // the folders being walked, as their links resolve
    std::uintmax_t totalBytes_ = 0;
};

// Whether a file named in autorun.inf is the program that is missing anyway (reported once, as such).
bool IsMissingProgram(const Medium& medium, std::u16string_view file, std::u16string_view program) {
    return text::EqualsIgnoreCase(file, program) && !medium.FileExists(program);
}

// Finds and parses autorun.inf, then checks what it starts, its icon and its label. A file that is
// missing, unreadable or without the section ends the check early with one finding, because
// nothing further can be looked up.
void CheckAutorun(const Medium& medium, std::u16string_view program, Findings& findings) {
    std::error_code ec;
    fs::path file;
    // Looks through the listing instead of opening a fixed name, so that AUTORUN.INF is also found
    // on a file system that distinguishes case, and the findings show its real spelling.
    for (fs::directory_iterator it(medium.Folder(), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (text::EqualsIgnoreCase(WideName(it->path().filename()), u"autorun.inf") && !it->is_directory(ec)) {
            file = it->path();
        }
    }
    Place place;
    place.file = file.empty() ? "autorun.inf" : PathUtf8(file.filename());
    place.inFolder = true;
    if (file.empty()) {
        findings.Add(Severity::Warning, kCheck, place,
                     "the medium has no autorun.inf: Windows does not offer to start " + Utf8(program) +
                         " when the disc is inserted. Add one with [autorun], open=" + Utf8(program) + ", icon=" +
                         Utf8(program) + ",0 and label=");
        return;
    }
    std::string bytes;
    // The exception becomes a finding here, so the caller can still go on to check the snippets.
    try {
        bytes = ReadInputFile(file, "autorun.inf");
    } catch (const UnreadableMedium& e) {
        findings.Add(Severity::Error, kCheck, place, e.message);
        return;
    }
    const config::IniIndex index(config::ParseIni(config::DecodeIniText(bytes, medium.Ansi())));
    const config::IniSection* autorun = index.FindSection(u"autorun");
    // Builds the place of a finding: the value or the name of a key, or the section's own line
    // when the key is null.
    auto at = [&](const config::IniKey* key, bool value) {
        Place p = place;
        p.section = "autorun";
        p.line = autorun ? autorun->line : 1;
        p.column = 1;
        if (key) {
            p.key = Utf8(key->name);
            p.line = key->line;
            p.column = value ? key->valueColumn : key->nameColumn;
        }
        return p;
    };
    if (!autorun) {
        place.line = place.column = 1;
        findings.Add(Severity::Error, kCheck, place,
                     "autorun.inf has no [autorun] section: Windows offers nothing to start. Add [autorun] with "
                     "open=" + Utf8(program));
        return;
    }
    const config::IniKey* open = index.FindKey(*autorun, u"open");
    const config::IniKey* shellExecute = index.FindKey(*autorun, u"shellexecute");
    // With neither key the loop below finds nothing and starts stays empty, so the warning about
    // another program does not follow this error.
    if (!open && !shellExecute) {
        findings.Add(Severity::Error, kCheck, at(nullptr, false),
                     "names no program (open= or shellexecute=): Windows offers nothing to start. Add open=" +
                         Utf8(program));
    }
    bool namesProgram = false;
    std::vector<const config::IniKey*> starts;
    // Both keys are checked when both are present, with open first; starts keeps that order, and
    // its front is the one quoted in the warning below.
    for (const config::IniKey* key : {open, shellExecute}) {
        if (!key) continue;
        std::u16string started = ProgramOf(key->value);
        if (started.find(u"://") != started.npos) continue;  // an address
        // Covers a key without a value as well as one holding only a pair of quotation marks.
        if (started.empty()) {
            findings.Add(Severity::Error, kCheck, at(key, false), "is empty: Windows offers nothing to start");
            continue;
        }
        starts.push_back(key);
        // One key that names the menu's program is enough. A path for which InsideMedium gives no
        // value becomes empty text and so cannot match the program.
        namesProgram = namesProgram || text::EqualsIgnoreCase(medium.InsideMedium(started).value_or(u""), program);
        if (!medium.FileExists(started) && !IsMissingProgram(medium, started, program)) {
            findings.Add(Severity::Error, kCheck, at(key, true),
                         "starts \"" + Utf8(started) + "\", which is not on the medium: Windows offers to start "
                         "nothing that runs");
        }
    }
    if (!starts.empty() && !namesProgram) {
        findings.Add(Severity::Warning, kCheck, at(starts.front(), true),
                     "starts \"" + Utf8(ProgramOf(starts.front()->value)) + "\", not " + Utf8(program) +
                         ": Windows does not offer the menu when the disc is inserted");
    }
    if (const config::IniKey* icon = index.FindKey(*autorun, u"icon")) {
        // "file,index": the icon's number in a program or library follows the last comma.
        std::u16string iconFile = icon->value;
        std::size_t comma = iconFile.rfind(u',');
        // Start.exe,0 has its comma at index 9 and is cut to Start.exe. This comes before the
        // quotation marks are removed, because they may close before the comma.
        if (comma != iconFile.npos) iconFile.resize(comma);
        iconFile = std::u16string(text::TrimBlanks(iconFile));
        // The minimum of two characters keeps a lone quotation mark, which is both front and back,
        // from making size() - 2 wrap around.
        if (iconFile.size() >= 2 && iconFile.front() == u'"' && iconFile.back() == u'"') {
            iconFile = iconFile.substr(1, iconFile.size() - 2);
        }
        if (!iconFile.empty() && !medium.FileExists(iconFile) && !IsMissingProgram(medium, iconFile, program)) {
            findings.Add(Severity::Warning, kCheck, at(icon, true),
                         "the icon \"" + Utf8(iconFile) + "\" is not on the medium: Windows shows the drive's plain "
                         "icon");
        }
    }
    if (const config::IniKey* label = index.FindKey(*autorun, u"label")) {
        const std::size_t units = label->value.size();
        // The larger limit is tested first, so a label gets one finding at most: none up to 16
        // units, a note from 17 to 32, an error from 33.
        if (units > kVolumeIdUnits) {
            findings.Add(Severity::Error, kCheck, at(label, true),
                         "the label has " + std::to_string(units) + " characters: a disc's volume label (the ISO 9660 "
                         "volume id, which make-disc-image.sh takes from label=) holds " +
                             std::to_string(kVolumeIdUnits));
        } else if (units > kJolietVolumeIdUnits) {
            findings.Add(Severity::Note, kCheck, at(label, true),
                         "the label has " + std::to_string(units) + " characters: Windows shows it whole beside the "
                         "drive, but reads the disc's volume label from its Joliet copy, which holds " +
                             std::to_string(kJolietVolumeIdUnits) + " (\"" + Utf8(label->value.substr(0, kJolietVolumeIdUnits)) +
                             "\")");
        }
    }
}

// Files that a snippet names through "..\": on a disc they would lie beside the drive's root.
void CheckClimbingOut(const Medium& medium, const Options& options, const std::vector<Snippet>& snippets,
                      Findings& findings) {
    MediumHost host(medium, options.machine);
    std::vector<std::string> langs;
    for (const config::TLangInfo& lang : medium.Langs()) langs.push_back(lang.Key);
    // One empty language keeps the loop below running once on a medium that lists no languages;
    // otherwise no path would be checked.
    if (langs.empty()) langs.push_back("");
    // Places and paths already reported. A path is expanded once for each language, and without
    // this set one that climbs out in three languages would be reported three times.
    std::set<std::string> reported;
    for (const Snippet& s : snippets) {
        for (const TextArgument& arg : ScanTextArguments(s.code)) {
            // Its argument names a text, not a file.
            if (arg.routine == "GetText") continue;
            for (const std::string& lang : langs) {
                std::u16string command;
                // Only the pieces marked as expanded go through the host; the others are taken
                // literally. The result can differ by language, which is why the path is put
                // together anew for each one.
                for (const TextPiece& piece : arg.pieces) {
                    std::u16string wide = medium.Ansi().ToWide(piece.text);
                    command += piece.expanded ? host.Expand(wide, lang, medium.MyDir()) : wide;
                }
                // RunExe takes a command line, so its arguments are cut off; for the other
                // routines the whole text is the path.
                std::u16string path = arg.routine == "RunExe" ? ProgramOf(command) : command;
                // A percent sign still present after expansion means part of the path is unknown,
                // so nothing can be said about where it leads.
                if (path.empty() || path.find(u'%') != path.npos || path.find(u"://") != path.npos) continue;
                if (!medium.ClimbsOut(path)) continue;
                Place place = findings.At(s.section, s.key, arg.column);
                // The path as the author wrote it, before %MYDIR% is expanded.
                std::u16string written = medium.Ansi().ToWide(arg.text);
                // Cut the same way as the path that was tested, so the message quotes the program
                // without its arguments.
                if (arg.routine == "RunExe") written = ProgramOf(written);
                if (!reported.insert(FormatPlace(place) + "\n" + Utf8(written)).second) continue;
                findings.Add(Severity::Warning, kCheck, place,
                             arg.routine + " names \"" + Utf8(written) + "\", which climbs out of the medium through "
                             "\"..\": on a disc it lies beside the drive's root, where there is nothing");
            }
        }
    }
}

}  // namespace

// Walks the folder first, because the size check needs the finished total, then works out the
// program's name, which the autorun.inf check needs.
void CheckDisc(const Medium& medium, const Options& options, const std::vector<Snippet>& snippets,
               Findings& findings) {
    DiscWalk walk(findings);
    walk.Enter(medium.Folder());
    walk.Walk(medium.Folder(), u"", "", 0);

    Place whole;
    whole.inFolder = true;
    const std::uintmax_t total = walk.TotalBytes();
    // The larger disc is tested first, so a medium too big for both gets the error alone. A total
    // exactly equal to a disc's capacity still fits.
    if (total > kDvd9Bytes) {
        findings.Add(Severity::Error, kCheck, whole,
                     "the medium's files take " + Gigabytes(total) + ": more than a two-layer DVD (DVD-9, " +
                         Gigabytes(kDvd9Bytes) + ") holds; it fits only a stick or a larger disc");
    } else if (total > kDvd5Bytes) {
        findings.Add(Severity::Warning, kCheck, whole,
                     "the medium's files take " + Gigabytes(total) + ": more than a one-layer DVD (DVD-5, " +
                         Gigabytes(kDvd5Bytes) + ") holds; burn it on a two-layer DVD (DVD-9) or copy it to a stick");
    }

    // Setup.exe reads the configuration named after its own file: Start.exe reads Start.ini.
    const std::u16string iniName = text::Utf8ToWide(medium.IniName());
    // Cuts at the last dot, so Start.ini gives Start.exe and My.Menu.ini gives My.Menu.exe; a name
    // without a dot just gets .exe added.
    const std::u16string program = iniName.substr(0, iniName.rfind(u'.')) + u".exe";
    // A missing program is reported here once; IsMissingProgram keeps the open, shellexecute and
    // icon checks from repeating it.
    if (!medium.FileExists(program)) {
        Place place;
        place.file = Utf8(program);
        place.inFolder = true;
        findings.Add(Severity::Warning, kCheck, place,
                     Utf8(program) + " is not beside " + medium.IniName() + ": copy the program in before the medium "
                     "is burnt (the menu reads the configuration named after its own file)");
    }
    CheckAutorun(medium, program, findings);
    CheckClimbingOut(medium, options, snippets, findings);
}

}  // namespace setupcheck
