// The program's built-in custom code as text, for tools that have no program file to read the
// resource from. The bytes are those of resources/CustomCode.txt, the same file that the program's
// resource is compiled from, embedded when the core is built; the program itself reads its resource.
#pragma once

#include <string_view>

namespace setup {

std::string_view BuiltInCustomCodeText();

}  // namespace setup
