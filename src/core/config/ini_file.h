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
//   when there is none); text after the "]" is ignored. Keys before the first section belong to none.
//   A line without "=" is no key at all. When a section or key occurs twice, the first counts.
//
// The file is read afresh for every call, as the profile functions do, so edits made while the program
// runs reach the next read. A missing or unreadable file reads as empty everywhere, never as an error.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/file_source.h"
#include "core/config/ini_parse.h"
#include "core/text/codepage.h"

namespace config {

// The longest value a read can give; longer ones are cut without notice.
inline constexpr size_t kMaxValueLength = 2047;

// A value as a read gives it, from the value as the file holds it: up to a NUL, without one pair of
// enclosing quotes, at most kMaxValueLength long; and what of that changed it.
struct ShapedValue {
    std::u16string value;
    bool quotesRemoved = false;
    bool cut = false;  // longer than kMaxValueLength
};
ShapedValue ShapeValue(std::u16string_view held);

class TTntIniFile {
public:
    // files and ansi must outlive the reader.
    TTntIniFile(std::u16string fileName, const FileSource& files, const text::CodePage& ansi);

    // A reader of the file as it is now: read and parsed once, so later edits do not reach it. For a
    // tool that looks at a whole medium at one moment and reads every value of a large file.
    static TTntIniFile Snapshot(std::u16string fileName, const FileSource& files, const text::CodePage& ansi);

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

    // The parsed file as it holds its sections and keys, duplicates kept and values not yet shaped:
    // the snapshot, or the file read afresh.
    std::shared_ptr<const std::vector<IniSection>> Sections() const;

private:

    std::u16string fileName_;
    const FileSource& files_;
    const text::CodePage& ansi_;
    std::shared_ptr<const std::vector<IniSection>> snapshot_;
};

}  // namespace config
