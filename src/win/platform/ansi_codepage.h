// The ANSI code page of the user's locale (CP_ACP) as a text::CodePage: the system's own conversion,
// with its default replacement for characters the code page lacks.
#pragma once

#include <string>
#include <string_view>

#include "core/text/codepage.h"

namespace platform {

class AnsiCodePage final : public text::CodePage {
public:
    std::string FromWide(std::u16string_view wide) const override;
    std::u16string ToWide(std::string_view bytes) const override;
};

// The process-wide instance.
const text::CodePage& Ansi();

// ANSI text (the configuration's names, the engine's strings) as the wide text of an API call.
std::u16string AnsiToWide(std::string_view ansi);

}  // namespace platform
