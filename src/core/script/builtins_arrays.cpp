// Bodies of the length built-ins of strings and arrays: Length, GetArrayLength, High, SetLength,
// SetArrayLength. Low is always a constant.
#include "core/script/builtin_bodies.h"

namespace script {

Slot ArrayBuiltin(Bi b, std::int32_t id, Slot* a) {
    bool wide = (id & kBiWide) != 0;
    bool array = (id & kBiArray) != 0;
    switch (b) {
        case Bi::Length: case Bi::GetArrayLength: case Bi::High: {
            std::int64_t n = array ? static_cast<std::int64_t>(static_cast<AggObj*>(a[0].o)->elems.size())
                             : wide ? static_cast<std::int64_t>(WStrOf(a[0]).size())
                                    : static_cast<std::int64_t>(StrOf(a[0]).size());
            if (b == Bi::High && array) --n;
            return IntSlot(n);
        }
        case Bi::SetLength: {
            Slot* t = DerefSlot(a[1]);
            std::int64_t n = a[0].i < 0 ? 0 : a[0].i;
            if (n > kMaxDynamicLength) Fault(ErrorCode::OutOfMemory, "Out of memory");
            if (array) {
                ResizeAgg(UniqueAgg(*t, static_cast<std::size_t>(n)), n);
            } else if (n == 0) {
                ClearSlot(*t);
            } else {
                auto size = static_cast<std::size_t>(n);
                if (wide) {
                    std::size_t old = WStrOf(*t).size();
                    EditText(UniqueWStr(*t), size > old ? size - old : 0, [&](std::u16string& s) { s.resize(size, u' '); });
                } else {
                    std::size_t old = StrOf(*t).size();
                    EditText(UniqueStr(*t), size > old ? size - old : 0, [&](std::string& s) { s.resize(size, ' '); });
                }
            }
            return Slot{};
        }
        case Bi::SetArrayLength: {
            Slot* t = DerefSlot(a[1]);
            std::int64_t n = a[0].i;
            if (n > kMaxDynamicLength) Fault(ErrorCode::OutOfMemory, "Out of memory");
            if (n < 0) n = 0;
            ResizeAgg(UniqueAgg(*t, static_cast<std::size_t>(n)), n);
            return Slot{};
        }
        default: break;
    }
    Fault(ErrorCode::InternalError, "Unknown built-in routine");
}

}  // namespace script
