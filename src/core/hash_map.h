// HashMap<Key, Value>: a map by hash, for the engine's names and constants and the INI file's sections
// and keys.
//
// Open addressing with linear probing over a table of entry numbers, the entries themselves in one vector
// in the order they were added. It serves these maps as well as std::unordered_map (fewer allocations,
// no nodes), and costs the release program a few small functions per pair of types, where the library's
// node-based table linked its prime-number rehashing, the primes and their unwind records as well.
// A pointer to a value stays valid until the next insertion or Clear. Nothing is erased but by Clear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace core {

// The hash of a key: the library's, but for strings FNV-1a over their code units, a loop of a few
// instructions where the library's string hash links a routine of its own into the release program.
template <class Key>
struct KeyHash {
    std::size_t operator()(const Key& key) const { return std::hash<Key>()(key); }
};
template <class Char>
struct KeyHash<std::basic_string<Char>> {
    std::size_t operator()(const std::basic_string<Char>& key) const {
        std::uint32_t h = 2166136261u;
        for (Char c : key) {
            h ^= static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(c));
            h *= 16777619u;
        }
        return h;
    }
};

template <class Key, class Value, class Hash = KeyHash<Key>>
class HashMap {
public:
    // The value of `key`; null when it has none.
    Value* Find(const Key& key) {
        if (entries_.empty()) return nullptr;
        std::uint32_t entry = slots_[SlotOf(key)];
        return entry ? &entries_[entry - 1].value : nullptr;
    }
    const Value* Find(const Key& key) const { return const_cast<HashMap*>(this)->Find(key); }
    bool Contains(const Key& key) const { return Find(key) != nullptr; }

    // The value of `key`, added as Value() when missing.
    Value& operator[](const Key& key) { return *TryEmplace(key, Value()).first; }

    // Adds `key` with `value` unless the key is there already (its value is kept then). Returns the
    // key's value and whether it was added.
    std::pair<Value*, bool> TryEmplace(Key key, Value value) {
        if ((entries_.size() + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? kFirstTable : slots_.size() * 2);
        std::size_t slot = SlotOf(key);
        if (slots_[slot]) return {&entries_[slots_[slot] - 1].value, false};
        entries_.push_back(Entry{std::move(key), std::move(value)});
        slots_[slot] = static_cast<std::uint32_t>(entries_.size());
        return {&entries_.back().value, true};
    }

    // Room for `count` entries without a rehash.
    void Reserve(std::size_t count) {
        if (count == 0) return;
        entries_.reserve(count);
        std::size_t table = kFirstTable;
        while (table < count * 2) table *= 2;
        if (table > slots_.size()) Rehash(table);
    }

    // Forgets every entry and keeps the table's size.
    void Clear() {
        entries_.clear();
        for (std::uint32_t& slot : slots_) slot = 0;
    }

    std::size_t Size() const { return entries_.size(); }

private:
    static constexpr std::size_t kFirstTable = 16;  // a power of two, as every later size

    struct Entry {
        Key key;
        Value value;
    };

    // The hash with its high bits folded into the low ones that pick the slot: a pointer's own hash is
    // the pointer, whose lowest bits are the same for every aligned object.
    static std::size_t Spread(const Key& key) {
        std::size_t h = Hash()(key);
        h ^= h >> (sizeof h * 4);
        h *= static_cast<std::size_t>(0x9E3779B97F4A7C15ull);
        return h ^ (h >> (sizeof h * 4));
    }

    // The slot that holds `key`, or the empty slot where it belongs; the table is never full.
    std::size_t SlotOf(const Key& key) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = Spread(key) & mask;
        while (slots_[slot] != 0 && !(entries_[slots_[slot] - 1].key == key)) slot = (slot + 1) & mask;
        return slot;
    }

    void Rehash(std::size_t table) {
        std::vector<std::uint32_t> slots(table, 0);
        const std::size_t mask = table - 1;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            std::size_t slot = Spread(entries_[i].key) & mask;
            while (slots[slot] != 0) slot = (slot + 1) & mask;
            slots[slot] = static_cast<std::uint32_t>(i + 1);
        }
        slots_ = std::move(slots);
    }

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_;  // 0: empty; otherwise 1 + the entry's index
};

}  // namespace core
