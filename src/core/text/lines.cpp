/*
 * Cuts text into lines in one pass, with one template behind both the byte and the UTF-16
 * overload.
 */
#include "core/text/lines.h"

namespace text {
namespace {

template <typename Char>
std::vector<std::basic_string<Char>> Split(std::basic_string_view<Char> text) {
    std::vector<std::basic_string<Char>> lines;
    size_t end = text.find(Char(0));
    if (end != text.npos) text = text.substr(0, end);
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        Char c = text[i];
        if (c == Char('\r') || c == Char('\n')) {
            // Breaks in a row give empty lines: "a\n\nb" yields "a", "" and "b".
            lines.emplace_back(text.substr(start, i - start));
            ++i;
            // Without this skip the LF of a CR LF pair would count as a second break.
            if (c == Char('\r') && i < text.size() && text[i] == Char('\n')) ++i;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) { return Split(text); }
std::vector<std::u16string> SplitLines(std::u16string_view text) { return Split(text); }

}  // namespace text
