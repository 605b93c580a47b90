// The custom code that Setup.exe carries as its resource, built into the checker from the same file.
#pragma once

#include <string>

namespace setupcheck {

std::string BuiltInCustomCode();

}  // namespace setupcheck
