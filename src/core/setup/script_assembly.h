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

// The text of the "Script Compile Error" box: the script with every line followed by CR LF, an empty
// line, then the compiler messages, each followed by CR LF.
std::string CompileErrorText(const std::vector<std::string>& lines, const std::vector<std::string>& messages);

// Upper-case routine names as the windows ask for them.
std::string ListItemVisibleName(std::int32_t n);   // LISTITEM<n>VISIBLE
std::string ListItemOnClickName(std::int32_t n);   // LISTITEM<n>ONCLICK
std::string InfoLinkOnClickName(std::int32_t n);   // INFOLINK<n>ONCLICK

}  // namespace setup
