// PointerMap<Key, Value>: from one pointer to another, for the layer's look-ups of a control by its
// window and of a control's accessible object.
//
// A vector sorted by key, searched by halves: a window holds a few hundred controls at most, for which
// that is as quick as hashing. Every PointerMap shares one small implementation over untyped pointers,
// where each std::unordered_map linked the library's hash table code for its own pair of types.
#pragma once

#include <cstddef>
#include <vector>

namespace gui {

class PointerIndex {
public:
    void* Find(const void* key) const;
    void Set(const void* key, void* value);
    void Erase(const void* key);
    std::size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        const void* key;
        void* value;
    };
    std::vector<Entry>::const_iterator LowerBound(const void* key) const;
    std::vector<Entry> entries_;
};

template <class Key, class Value>
class PointerMap {
public:
    // The value of `key`; null when it has none.
    Value* Find(Key key) const { return static_cast<Value*>(index_.Find(key)); }
    // Adds `key` or replaces its value; throws std::bad_alloc when there is no room for a new key.
    void Set(Key key, Value* value) { index_.Set(key, value); }
    void Erase(Key key) { index_.Erase(key); }
    std::size_t Size() const { return index_.Size(); }

private:
    PointerIndex index_;
};

}  // namespace gui
