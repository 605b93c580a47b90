/*
 * Keeps one entry per key in ascending order; look-up, change and removal all start from the same
 * binary search.
 */
#include "win/gui/pointer_map.h"

#include <algorithm>
#include <functional>

namespace gui {

std::vector<PointerIndex::Entry>::const_iterator PointerIndex::LowerBound(const void* key) const {
    // std::less gives a total order over unrelated pointers, which < does not promise.
    return std::lower_bound(entries_.begin(), entries_.end(), key,
                            [](const Entry& e, const void* k) { return std::less<const void*>()(e.key, k); });
}

void* PointerIndex::Find(const void* key) const {
    auto it = LowerBound(key);
    // The search stops at the first key not below the one sought: among 10 and 30, 20 lands on 30,
    // hence the equality test.
    return it != entries_.end() && it->key == key ? it->value : nullptr;
}

void PointerIndex::Set(const void* key, void* value) {
    auto it = LowerBound(key);
    // A new key goes in before its larger neighbour, which keeps the order.
    if (it != entries_.end() && it->key == key)
        entries_[static_cast<std::size_t>(it - entries_.begin())].value = value;
    else
        entries_.insert(it, Entry{key, value});
}

void PointerIndex::Erase(const void* key) {
    auto it = LowerBound(key);
    if (it != entries_.end() && it->key == key) entries_.erase(it);
}

}  // namespace gui
