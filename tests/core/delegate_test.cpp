#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/delegate.h"
#include "core/error.h"

namespace {

using core::Delegate;

// Counts how many copies of it are alive, so that a test sees every copy destroyed exactly once.
struct Counted {
    explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
    Counted(const Counted& other) : alive_(other.alive_) { ++*alive_; }
    ~Counted() { --*alive_; }
    int* alive_;
};

TEST(Delegate, EmptyIsFalseAndItsCallThrows) {
    Delegate<int(int)> none;
    Delegate<int(int)> null = nullptr;
    int (*noFunction)(int) = nullptr;
    Delegate<int(int)> fromNullPointer = noFunction;
    EXPECT_FALSE(none);
    EXPECT_FALSE(null);
    EXPECT_FALSE(fromNullPointer);
    EXPECT_THROW(none(1), core::LogicError);
    EXPECT_THROW(fromNullPointer(1), core::LogicError);
}

TEST(Delegate, CallsAFunctionALambdaInPlaceAndOneOnTheHeap) {
    struct Local {
        static int Twice(int n) { return 2 * n; }
    };
    Delegate<int(int)> function = &Local::Twice;
    int base = 10;
    Delegate<int(int)> inPlace = [&base](int n) { return base + n; };
    std::string owned = "abc";
    Delegate<int(int)> onHeap = [owned](int n) { return static_cast<int>(owned.size()) + n; };
    EXPECT_EQ(function(4), 8);
    EXPECT_EQ(inPlace(4), 14);
    base = 20;
    EXPECT_EQ(inPlace(4), 24);  // the capture is a reference: it sees the change
    EXPECT_EQ(onHeap(4), 7);
}

TEST(Delegate, ArgumentsPassByReferenceAndAResultConverts) {
    Delegate<void(char& key, const std::string& text)> upper = [](char& key, const std::string& text) {
        key = text.empty() ? key : text[0];
    };
    char key = 'a';
    upper(key, "Z");
    EXPECT_EQ(key, 'Z');
    Delegate<long long(int)> widened = [](int n) { return n; };  // int converts to the declared result
    EXPECT_EQ(widened(-3), -3LL);
    Delegate<void()> discards = [] { return 5; };  // a result is dropped where none is declared
    discards();
}

TEST(Delegate, MemberFunctionWithItsObjectFitsInPlace) {
    struct Counter {
        int total = 0;
        void Add(int n) { total += n; }
    };
    Counter counter;
    void (Counter::*add)(int) = &Counter::Add;
    Delegate<void(int)> handler = [&counter, add](int n) { (counter.*add)(n); };
    Delegate<void(int)> copy = handler;
    handler(2);
    copy(3);
    EXPECT_EQ(counter.total, 5);
}

TEST(Delegate, AMutableCaptureChangesWithEachCall) {
    Delegate<int()> next = [n = 0]() mutable { return ++n; };
    EXPECT_EQ(next(), 1);
    EXPECT_EQ(next(), 2);
    Delegate<int()> copy = next;  // a copy carries the state as it is, and goes on by itself
    EXPECT_EQ(copy(), 3);
    EXPECT_EQ(next(), 3);
}

TEST(Delegate, CopiesOfAnOwningCaptureAreIndependentAndEachDestroyedOnce) {
    int alive = 0;
    {
        auto shared = std::make_shared<std::vector<int>>();
        Delegate<std::size_t(int)> push = [shared, counted = Counted(&alive)](int n) {
            shared->push_back(n);
            return shared->size();
        };
        EXPECT_EQ(alive, 1);
        Delegate<std::size_t(int)> copy = push;
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(shared.use_count(), 3);
        EXPECT_EQ(push(1), 1u);
        EXPECT_EQ(copy(2), 2u);

        Delegate<std::size_t(int)> moved = std::move(copy);
        EXPECT_FALSE(copy);  // NOLINT(bugprone-use-after-move): a moved-from Delegate is empty
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(moved(3), 3u);

        copy = moved;  // copy assignment into an empty one
        EXPECT_EQ(alive, 3);
        moved = nullptr;
        EXPECT_EQ(alive, 2);
        EXPECT_FALSE(moved);

        push = std::move(copy);  // move assignment over a held one destroys the old one
        EXPECT_EQ(alive, 1);
        const Delegate<std::size_t(int)>& same = push;
        push = same;  // self-assignment keeps it
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(push(4), 4u);
        EXPECT_EQ(*shared, (std::vector<int>{1, 2, 3, 4}));
    }
    EXPECT_EQ(alive, 0);
}

TEST(Delegate, AssigningAnInPlaceOneOverAHeapOneReleasesTheHeapOne) {
    int alive = 0;
    Delegate<int()> handler = [counted = Counted(&alive)] { return 1; };
    EXPECT_EQ(alive, 1);
    handler = [] { return 2; };
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(handler(), 2);
    Delegate<int()> moved = std::move(handler);
    EXPECT_EQ(moved(), 2);
    EXPECT_FALSE(handler);  // NOLINT(bugprone-use-after-move)
}

}  // namespace
