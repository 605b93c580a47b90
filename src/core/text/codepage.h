// Conversion between wide text (UTF-16, std::u16string) and 8-bit script text (std::string holding
// bytes of one code page).
//
// The program converts configuration snippets, text keys and language keys to 8-bit text as soon as it
// reads them, and host routines convert script strings back; both directions go through one CodePage so
// that a character that does not survive the trip is replaced the same way everywhere. On Windows the
// implementation is the ANSI code page of the user's locale (platform layer); the portable
// implementation below is Windows-1252, used by the native tests and tools.
#pragma once

#include <string>
#include <string_view>

namespace text {

class CodePage {
public:
    virtual ~CodePage() = default;
    // Wide to 8-bit; characters the code page lacks become its replacement (as a rule '?').
    virtual std::string FromWide(std::u16string_view wide) const = 0;
    // 8-bit to wide; every byte maps to some character.
    virtual std::u16string ToWide(std::string_view bytes) const = 0;
};

// Windows-1252 with the system's best-fit-free behaviour: unmappable characters become '?',
// the five undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value.
class Windows1252CodePage final : public CodePage {
public:
    std::string FromWide(std::u16string_view wide) const override;
    std::u16string ToWide(std::string_view bytes) const override;
};

// The process-wide portable instance, for tools and tests that need no other code page.
const CodePage& Windows1252();

}  // namespace text
