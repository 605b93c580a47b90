// TTntIniFile: the reader of the setup configuration file, with the reading rules of the Windows
// profile functions.
//
// - Section and key names match without regard to case (text::FoldCase).
// - A value is the text after the first "=" of its line, blanks trimmed at both ends; one pair of equal
//   quotation marks (double or single) enclosing the whole value is removed; the value ends at a NUL
//   and is cut after 2047 characters.
// - A file that begins with the UTF-16LE byte-order mark is UTF-16LE text; one that begins with the
//   UTF-8 byte-order mark is UTF-8 (the system would read it as ANSI and glue the mark to the first
//   name, so a file saved by a modern editor would lose its first section); a file that begins with the
//   UTF-16BE mark is not understood and reads as empty; any other file is ANSI text in the given code
//   page.
// - Lines end at CR LF, CR or LF. A line whose first non-blank character is ";" is a comment. A line
//   that begins with "[" starts a section whose name runs to the first "]" (or to the end of the line
//   when there is none), blanks at both ends of the name removed; text after the "]" is ignored. Keys
//   before the first section belong to none. A line without "=" is no key at all. When a section or
//   key occurs twice, the first counts.
//
// Every read sees the file as it is now, as with the profile functions, so edits made while the program
// runs reach the next read; but the file is parsed once per version. Each read first takes the file's
// stamp (size and last write time) and parses again only when the stamp differs from that of the kept
// copy or the file is gone or back. A write time says nothing about an edit made within the same tick
// of the clock that stamps the file, and such an edit may keep the size too. So a copy is trusted on its
// stamp alone only once it has settled: its write time lies SettleTime before the moment the file was
// read, or the reader has seen the same stamp for SettleTime; until then each read reads the bytes
// again and parses again when they differ. A medium that was copied or burnt, or a file saved more than
// SettleTime before the program starts, is settled from the first read. A write time ahead of this
// machine's clock (a FAT stick stamped in local time, a share whose clock runs fast) settles SettleTime
// after the reader first saw it: by then the file's clock has left the tick of that write as well, so a
// later edit carries a later stamp. What this cannot see: a tool that writes other bytes of the same size
// and then sets the old write time back, and a share whose clock runs more than SettleTime behind this
// machine's.
// A missing or unreadable file reads as empty everywhere, never as an error; nothing is ever written.
// Whether the file is there but could not be read, and the system's reason, ReadFailure tells.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/file_source.h"
#include "core/config/ini_parse.h"
#include "core/text/codepage.h"

namespace config {

// The longest value a read can give; longer ones are cut without notice.
inline constexpr size_t kMaxValueLength = 2047;

// The largest configuration file that is read: a larger one is a read failure, told without reading
// it. The 32-bit program holds the file, its decoded text and its index at once (about four times the
// file's size) in an address space of 2 GB that the script and the windows share; the checker and the
// script runner take the same limit, so that they never pass a file the program refuses.
inline constexpr std::uint64_t kMaxFileBytes = 64 * 1024 * 1024;

// A value as a read gives it, from the value as the file holds it: up to a NUL, without one pair of
// enclosing quotes, at most kMaxValueLength long; and what of that changed it.
struct ShapedValue {
    std::u16string value;
    bool quotesRemoved = false;
    bool cut = false;  // longer than kMaxValueLength
};
ShapedValue ShapeValue(std::u16string_view held);

// A place in the file, from 1 (see IniKey).
struct IniPosition {
    int line = 0;
    int column = 0;
};
// Where a read's value begins: the held value's column, one further when a quotation mark is removed.
IniPosition ValuePosition(const IniKey& key);

// How long after its last write a file is trusted on its stamp alone. The write time's own digits tell
// the file system's resolution: one with digits below the second comes from fine times (NTFS, ext4,
// exFAT: 100 ns to 10 ms, taken from a clock that ticks every 1 to 16 ms), where 100 ms is ample; one
// in whole seconds may come from FAT (2 s, possibly rounded up), a CD or a share with coarse times.
inline constexpr std::int64_t kSettleTimeFine = kTicksPerSecond / 10;
inline constexpr std::int64_t kSettleTimeCoarse = 3 * kTicksPerSecond;
inline constexpr std::int64_t SettleTime(std::int64_t writeTime) {
    return writeTime % kTicksPerSecond == 0 ? kSettleTimeCoarse : kSettleTimeFine;
}

class TTntIniFile {
public:
    // files and ansi must outlive the reader.
    TTntIniFile(std::u16string fileName, const FileSource& files, const text::CodePage& ansi);
    ~TTntIniFile();
    TTntIniFile(const TTntIniFile&) = delete;
    TTntIniFile& operator=(const TTntIniFile&) = delete;

    const std::u16string& FileName() const { return fileName_; }

    // The value of key in section, or def when either is missing (or the file is).
    std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                              std::u16string_view def = u"") const;

    // The key names of the section in file order, as the profile functions list them: the list ends
    // at the first key with an empty name (a line "=value"), because such a name ends the system's
    // double-NUL list too.
    std::vector<std::u16string> ReadSection(std::u16string_view section) const;

    // True when the section lists at least one key; an empty or absent section counts as missing.
    bool SectionExists(std::u16string_view section) const;

    // True when key is among the section's listed keys, whatever its value (an empty one included).
    bool ValueExists(std::u16string_view section, std::u16string_view key) const;

    // Where the value of key in section begins in the file as it is now (ValuePosition of the key that
    // reads take); with an empty key, the section's header line at column 1. nullopt when missing.
    std::optional<IniPosition> Position(std::u16string_view section, std::u16string_view key = u"") const;

    // The parsed file as it is now, its sections and keys in file order, duplicates kept and values not
    // yet shaped (for a tool that looks at every key). Stays valid when the file changes later.
    std::shared_ptr<const std::vector<IniSection>> Sections() const;
    // The same with its lookups by name (the first section and key of a name).
    std::shared_ptr<const IniIndex> Index() const;

    // Looks at the file now: the system's reason why it is there but could not be read (held open
    // without sharing by another program, no permission), or nullopt when it was read or is missing.
    std::optional<std::u16string> ReadFailure() const;

private:
    struct Snapshot;
    // The parsed file as it is now: the kept copy when the file is unchanged, else a new one.
    const IniIndex& Current() const;

    std::u16string fileName_;
    const FileSource& files_;
    const text::CodePage& ansi_;
    mutable std::unique_ptr<Snapshot> snapshot_;
    // Since when (on the source's clock) the stamp of the last look has been seen, unchanged and readable.
    mutable std::optional<FileStamp> seenStamp_;
    mutable std::int64_t seenSince_ = 0;
    mutable std::optional<std::u16string> readFailure_;
};

}  // namespace config
