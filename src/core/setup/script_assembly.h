// Assembly of the setup script from the configuration: the constants of the wait modes, the custom
// code, and one routine per configured snippet, in this order:
//
//   const / WAIT_NONE=0; / WAIT_FOR_EXIT=1; / WAIT_FOR_INPUT_IDLE=2;
//   the custom code, line by line
//   function ListItem<n>Visible: Boolean;   for each List_<n> with a non-empty "Visible"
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
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/config/ini_file.h"
#include "core/menu/list_item_info.h"
#include "core/text/codepage.h"

namespace script {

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

}  // namespace script
