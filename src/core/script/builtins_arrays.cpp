// Bodies of the length built-ins of strings and arrays: Length, GetArrayLength, High, SetLength,
// SetArrayLength. Low is always a constant.
#include "core/script/builtin_bodies.h"

namespace script {
namespace {

// Elements of an array, characters of a string.
std::int64_t LengthOf(std::int32_t id, const Slot& a) {
    if (id & kBiArray) return static_cast<std::int64_t>(static_cast<AggObj*>(a.o)->elems.size());
    if (id & kBiWide) return static_cast<std::int64_t>(WStrOf(a).size());
    return static_cast<std::int64_t>(StrOf(a).size());
}

}  // namespace

Slot builtin::Length(Machine&, std::int32_t id, Slot* a) { return IntSlot(LengthOf(id, a[0])); }

// The last index: of an array, one below its length; of a string, its length.
Slot builtin::High(Machine&, std::int32_t id, Slot* a) {
    return IntSlot(LengthOf(id, a[0]) - ((id & kBiArray) != 0 ? 1 : 0));
}

Slot builtin::SetLength(Machine&, std::int32_t id, Slot* a) {
    Slot* t = DerefSlot(a[1]);
    std::int64_t n = a[0].i < 0 ? 0 : a[0].i;
    if (n > kMaxDynamicLength) Fault(ErrorCode::OutOfMemory, "Out of memory");
    if (id & kBiArray) {
        ResizeAgg(UniqueAgg(*t, static_cast<std::size_t>(n)), n);
    } else if (n == 0) {
        ClearSlot(*t);
    } else {
        auto size = static_cast<std::size_t>(n);
        if (id & kBiWide) {
            std::size_t old = WStrOf(*t).size();
            EditText(UniqueWStr(*t), size > old ? size - old : 0, [&](std::u16string& s) { s.resize(size, u' '); });
        } else {
            std::size_t old = StrOf(*t).size();
            EditText(UniqueStr(*t), size > old ? size - old : 0, [&](std::string& s) { s.resize(size, ' '); });
        }
    }
    return Slot{};
}

Slot builtin::SetArrayLength(Machine&, std::int32_t, Slot* a) {
    Slot* t = DerefSlot(a[1]);
    std::int64_t n = a[0].i;
    if (n > kMaxDynamicLength) Fault(ErrorCode::OutOfMemory, "Out of memory");
    if (n < 0) n = 0;
    ResizeAgg(UniqueAgg(*t, static_cast<std::size_t>(n)), n);
    return Slot{};
}

}  // namespace script
