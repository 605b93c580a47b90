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
            if (n > kMaxDynamicLength) Fault(kErOutOfMemory, "Out of memory");
            if (array) {
                ResizeAgg(UniqueAgg(*t), n);
            } else if (wide) {
                if (n == 0) ClearSlot(*t);
                else UniqueWStr(*t)->s.resize(static_cast<std::size_t>(n), u' ');
            } else {
                if (n == 0) ClearSlot(*t);
                else UniqueStr(*t)->s.resize(static_cast<std::size_t>(n), ' ');
            }
            return Slot{};
        }
        case Bi::SetArrayLength: {
            Slot* t = DerefSlot(a[1]);
            std::int64_t n = a[0].i;
            if (n > kMaxDynamicLength) Fault(kErOutOfMemory, "Out of memory");
            ResizeAgg(UniqueAgg(*t), n < 0 ? 0 : n);
            return Slot{};
        }
        default: break;
    }
    Fault(3, "Unknown built-in routine");
}

}  // namespace script
