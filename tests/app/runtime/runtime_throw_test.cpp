// The standard library's failed checks, as the release program throws them: the library's text with
// its numbers filled in, catchable as std::exception; allocation failures keep their own types.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

struct FailedCheck {
    const char* name;
    std::function<void()> act;
    const char* text;
};

TEST(LibraryChecks, ThrowTheLibrarysTextWithItsNumbers) {
    const FailedCheck cases[] = {
        {"vector::at", [] { (void)std::vector<int>(2).at(5); },
         "vector::_M_range_check: __n (which is 5) >= this->size() (which is 2)"},
        {"string::substr", [] { (void)std::string("abc").substr(7); },
         "basic_string::substr: __pos (which is 7) > this->size() (which is 3)"},
        {"u16string::at", [] { (void)std::u16string(u"ab").at(40000); },
         "basic_string::at: __n (which is 40000) >= this->size() (which is 2)"},
        {"string::reserve", [] { std::string s; s.reserve(s.max_size() + 1); }, "basic_string::_M_create"},
        {"vector::reserve", [] { std::vector<int> v; v.reserve(v.max_size() + 1); }, "vector::reserve"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.act();
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "an allocation failure instead of the check's text";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(LibraryChecks, AllocationFailuresKeepTheirTypes) {
    std::allocator<std::int32_t> ints;
    // More than the allocator may hand out, yet a size that can be counted in bytes: bad_alloc.
    EXPECT_THROW((void)ints.allocate(PTRDIFF_MAX / sizeof(std::int32_t) + 1), std::bad_alloc);
    // A count whose size in bytes does not fit in size_t: bad_array_new_length.
    EXPECT_THROW((void)ints.allocate(SIZE_MAX / 2), std::bad_array_new_length);
}

}  // namespace
