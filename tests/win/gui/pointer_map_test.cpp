// The map by which the layer finds a control from its window and a control's accessible object.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "win/gui/pointer_map.h"

using namespace gui;

namespace {

TEST(PointerMap, FindsWhatWasSetReplacesAndErases) {
    int a = 0, b = 0, c = 0;
    PointerMap<const int*, int> map;
    EXPECT_EQ(map.Find(&a), nullptr);
    map.Set(&a, &b);
    map.Set(&c, &a);
    EXPECT_EQ(map.Find(&a), &b);
    EXPECT_EQ(map.Find(&c), &a);
    EXPECT_EQ(map.Find(&b), nullptr);
    map.Set(&a, &c);  // a key set again keeps one entry with the new value
    EXPECT_EQ(map.Find(&a), &c);
    EXPECT_EQ(map.Size(), 2u);
    map.Erase(&b);  // not there: nothing changes
    EXPECT_EQ(map.Size(), 2u);
    map.Erase(&a);
    EXPECT_EQ(map.Find(&a), nullptr);
    EXPECT_EQ(map.Find(&c), &a);
    EXPECT_EQ(map.Size(), 1u);
}

TEST(PointerMap, KeepsHundredsOfKeysAddedAndErasedInAnyOrder) {
    std::vector<int> objects(600);
    std::vector<int*> keys;
    for (int& o : objects) keys.push_back(&o);
    std::mt19937 random(7);
    std::shuffle(keys.begin(), keys.end(), random);

    PointerMap<int*, int> map;
    for (std::size_t i = 0; i < keys.size(); ++i) map.Set(keys[i], keys[(i + 1) % keys.size()]);
    ASSERT_EQ(map.Size(), keys.size());
    // Every other key, in the shuffled order, goes again.
    for (std::size_t i = 0; i < keys.size(); i += 2) map.Erase(keys[i]);
    EXPECT_EQ(map.Size(), keys.size() / 2);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(map.Find(keys[i]), i % 2 == 0 ? nullptr : keys[(i + 1) % keys.size()]) << "key " << i;
    }
}

}  // namespace
