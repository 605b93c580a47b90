// Assembly of the setup script from the configuration: the constants of the wait modes, the custom
// code, and one routine per configured snippet, in this order:
//
//   const / WAIT_NONE=0; / WAIT_FOR_EXIT=1; / WAIT_FOR_INPUT_IDLE=2;
//   the custom code, line by line
//   function ListItem<n>Visible: Boolean;   for each entry with a non-empty "Visible" (VisibleCode)
//   procedure InfoOnClick;                  always
//   procedure ListItem<n>OnClick;           for every entry
//   procedure InfoLink<n>OnClick;           for each entry with non-empty InfoLinkClickCode
//   procedure ExtractCatOnClick;            always
//   function ExtractCatVisible: Boolean;    when [NetworkInstall] ExtractCatVisible is not empty
//   procedure ExtractCADOnClick;            always
//   procedure NetInstInfo;                  always
//
// Every snippet is one configuration value and so one line (an empty snippet an empty line). Snippets
// are converted to the ANSI code page as they are read; the custom code is taken byte for byte. This
// part needs no engine; SetupScript compiles the result.
//
// The assembly also records where each line came from, so that a position that the compiler reports
// in the whole script can be shown where the author wrote it: a key of a section, and the column in
// its value, or a line of the custom code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/config/ini_file.h"
#include "core/menu/list_item_info.h"
#include "core/text/codepage.h"

namespace setup {

// The head of every assembled script: the constants of the wait modes, then the custom code line by
// line (none when customCode is nullopt). Tools that try snippets outside the program start their
// scripts with it, so what compiles there compiles in the program.
std::vector<std::string> ScriptPrelude(const std::optional<std::string>& customCode);

// Where one line of the assembled script came from.
struct LineOrigin {
    enum class Kind {
        Generated,   // written by the assembly itself (const, begin, end;, routine headers)
        CustomCode,  // a line of the custom code
        Value,       // a configuration value, with generated text around it
    };
    Kind kind = Kind::Generated;
    std::u16string section;       // Value: the section as the program asks for it ("List_3", "Info")
    std::u16string key;           // Value: the key ("OnClick", "Visible", ...)
    std::size_t offset = 0;       // Value: bytes of generated text ahead of the value on its line
    std::size_t length = 0;       // Value: bytes of the value
    std::int32_t customLine = 0;  // CustomCode: the line of the custom code, from 1
    std::string routine;          // Generated: the routine this line declares ("ListItem2OnClick"), if any
};

struct AssembledScript {
    std::vector<std::string> lines;
    std::vector<LineOrigin> origins;  // one per line
};

AssembledScript AssembleScriptWithOrigins(const config::TTntIniFile& ini,
                                          const std::vector<menu::TListItemInfo>& items,
                                          const std::optional<std::string>& customCode,
                                          const text::CodePage& ansi);

// The lines of AssembleScriptWithOrigins.
std::vector<std::string> AssembleScript(const config::TTntIniFile& ini,
                                        const std::vector<menu::TListItemInfo>& items,
                                        const std::optional<std::string>& customCode,
                                        const text::CodePage& ansi);

// Where the author wrote what stands at a position of the assembled script: the one map from the
// script that the compiler and the interpreter see back to the configuration, which both the program's
// compile error box and the checker use.
struct AuthorPlace {
    enum class Kind {
        Assembly,    // only text the assembly wrote stands before it
        CustomCode,  // a line of the custom code
        Value,       // a configuration value
    };
    Kind kind = Kind::Assembly;
    std::size_t index = 0;  // CustomCode, Value: the line held responsible, an index into the origins
    // CustomCode: the column in its line; Value: the column in the value, from 1, its length + 1 for
    // after its end.
    int column = 1;
    // The position lay in text the assembly wrote after the line held responsible (the "end;" of its
    // routine, the next header), or at the very end of the value: the author's text left something
    // open (an unfinished begin, a stray end, an expression without a statement).
    bool atEnd = false;
};

// The author's place of (line, column), both from 1 and counted from the first of the origins' lines. A
// position beyond the last line (the end of the script) or before the first column counts as the end
// of the last line. A position in generated text, or in an empty value after the author's text, is
// blamed on the nearest author's line before it. For "Comment error" pass where the comment opened
// (script::CompilerMessage::openedLine), which is where its author has to close it.
AuthorPlace PlaceInAssembly(const std::vector<LineOrigin>& origins, int line, int column);

// Upper-case routine names as the windows ask for them.
std::string ListItemVisibleName(std::int32_t n);   // LISTITEM<n>VISIBLE
std::string ListItemOnClickName(std::int32_t n);   // LISTITEM<n>ONCLICK
std::string InfoLinkOnClickName(std::int32_t n);   // INFOLINK<n>ONCLICK

}  // namespace setup
