/*
 * Finds the device behind a file name by comparing the part before the first dot, upper-cased and
 * without trailing spaces, with the reserved names.
 */
#include "core/text/file_names.h"

#include "core/text/wide.h"

namespace text {

std::u16string DeviceOfName(std::u16string_view name) {
    std::u16string base = AsciiUpper(name.substr(0, name.find(u'.')));
    while (!base.empty() && base.back() == u' ') base.pop_back();
    if (base == u"CON" || base == u"PRN" || base == u"AUX" || base == u"NUL" || base == u"CONIN$" ||
        base == u"CONOUT$") {
        return base;
    }
    // The digit range leaves out "COM0" and the length test leaves out "COM10", so both count as
    // files.
    if (base.size() == 4 && (base.compare(0, 3, u"COM") == 0 || base.compare(0, 3, u"LPT") == 0) && base[3] >= u'1' &&
        base[3] <= u'9') {
        return base;
    }
    return {};
}

std::u16string DeviceOfPath(std::u16string_view path) {
    const std::size_t last = path.find_last_of(u"\\/:");
    return DeviceOfName(last == std::u16string_view::npos ? path : path.substr(last + 1));
}

}  // namespace text
