/*
 * Checks the hash map from its first insertion through growth, clearing and reuse. Find gives a
 * pointer to the value or null, TryEmplace leaves a value that is already there alone, and
 * operator[] creates what is missing. The larger tests insert hundreds or thousands of keys before
 * looking them up, so an entry lost while the table grows shows as a missing key.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/hash_map.h"

namespace {

using core::HashMap;

TEST(HashMap, FindsAddsAndKeepsTheFirstValue) {
    HashMap<std::string, int> map;
    EXPECT_EQ(map.Find("A"), nullptr);
    EXPECT_FALSE(map.Contains("A"));
    // The pair holds a pointer to the value in the map and whether the key was new. Each pointer
    // is read before the next insertion, so the test does not rely on it surviving growth.
    auto [value, added] = map.TryEmplace("A", 1);
    EXPECT_TRUE(added);
    EXPECT_EQ(*value, 1);
    auto again = map.TryEmplace("A", 2);  // the first value stays
    EXPECT_FALSE(again.second);
    EXPECT_EQ(*again.first, 1);
    map["B"] = 3;
    ++map["C"];  // a missing key starts as Value()
    EXPECT_EQ(*map.Find("A"), 1);
    EXPECT_EQ(*map.Find("B"), 3);
    EXPECT_EQ(*map.Find("C"), 1);
    EXPECT_EQ(map.Size(), 3u);
    map["B"] = 4;  // operator[] of a key that is there changes it
    EXPECT_EQ(*map.Find("B"), 4);
    EXPECT_EQ(map.Size(), 3u);
    const HashMap<std::string, int>& view = map;
    EXPECT_EQ(*view.Find("A"), 1);
    EXPECT_EQ(view.Find("a"), nullptr);  // keys compare exactly
}

TEST(HashMap, ManyKeysThroughEveryRehashStayFindable) {
    HashMap<std::string, std::size_t> map;
    const std::size_t count = 5000;
    // Nothing is reserved, so the map has to grow from empty; a false result would mean that a new
    // key was taken for an old one.
    for (std::size_t i = 0; i < count; ++i) EXPECT_TRUE(map.TryEmplace("KEY" + std::to_string(i), i).second);
    ASSERT_EQ(map.Size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t* value = map.Find("KEY" + std::to_string(i));
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(*value, i);
    }
    EXPECT_EQ(map.Find("KEY" + std::to_string(count)), nullptr);
}

TEST(HashMap, PointerKeysOfAlignedObjectsSpreadAndAreFound) {
    // Objects of one size: their addresses differ only above their alignment.
    std::vector<std::unique_ptr<double[]>> objects;
    HashMap<const double*, std::size_t> map;
    for (std::size_t i = 0; i < 1000; ++i) {
        // The vector keeps the arrays alive, so no address is handed out twice, and when it grows
        // it moves the owners but not the arrays the keys point to.
        objects.push_back(std::make_unique<double[]>(4));
        map[objects.back().get()] = i;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(*map.Find(objects[i].get()), i);
    double other = 0;
    EXPECT_EQ(map.Find(&other), nullptr);
}

TEST(HashMap, ClearForgetsEverythingAndTheMapIsUsableAgain) {
    HashMap<std::u16string, int> map;
    map.Reserve(100);
    // Builds 100 different keys: the letter repeats after 26, and the number of y at the end tells
    // the rounds apart. 0 gives "KAx", 27 gives "KBxy" and 99 gives "KVxyyy".
    for (int i = 0; i < 100; ++i) map[u"K" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u"x" +
                                      std::u16string(static_cast<std::size_t>(i / 26), u'y')] = i;
    EXPECT_EQ(map.Size(), 100u);
    map.Clear();
    EXPECT_EQ(map.Size(), 0u);
    // "KAx" was the key of 0, so before Clear it would have been found.
    EXPECT_EQ(map.Find(u"KAx"), nullptr);
    map[u"KAx"] = 7;
    EXPECT_EQ(*map.Find(u"KAx"), 7);
    EXPECT_EQ(map.Size(), 1u);
    HashMap<std::u16string, int> empty;
    empty.Clear();  // never used: nothing to clear
    empty.Reserve(0);
    EXPECT_EQ(empty.Find(u"x"), nullptr);
}

TEST(HashMap, OwningValuesMoveWithTheEntriesWhenTheyGrow) {
    // A unique_ptr cannot be copied, so this compiles only as long as the map moves its entries.
    HashMap<int, std::unique_ptr<std::string>> map;
    for (int i = 0; i < 200; ++i) map.TryEmplace(i, std::make_unique<std::string>(std::to_string(i)));
    for (int i = 0; i < 200; ++i) EXPECT_EQ(**map.Find(i), std::to_string(i));
}

}  // namespace
