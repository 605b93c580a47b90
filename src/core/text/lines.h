// Splitting text into lines, the one rule used for custom code and configuration files: CR LF, a lone
// CR and a lone LF each end a line; a break at the very end adds no empty line; a NUL ends the text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace text {

std::vector<std::string> SplitLines(std::string_view text);
std::vector<std::u16string> SplitLines(std::u16string_view text);

}  // namespace text
