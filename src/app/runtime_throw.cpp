// The standard library reports a failed check of its own (a string or vector grown past its largest
// size, at() out of range, ...) through the std::__throw_* functions. The library's versions throw
// std::length_error, std::out_of_range and their kin, whose messages live in the library's older
// reference-counted string, and so link that whole string class and its exception types: about 50 KB
// of the release program. This program answers all of them. A failed check is a fault of the program,
// which nothing catches by its type: the application object shows what() of any std::exception in the
// error box, so the replacement keeps the library's text and drops only the type.
#include <cstdarg>
#include <cstddef>
#include <exception>
#include <new>
#include <typeinfo>

namespace {

// The check's text, formatted into a buffer of its own so that throwing allocates nothing more.
class LibraryCheckFailed final : public std::exception {
public:
    explicit LibraryCheckFailed(const char* text) { Append(text); }
    // The library's formats use %s, %zu and %%, nothing else (as its own small formatter does).
    LibraryCheckFailed(const char* format, std::va_list args) {
        for (const char* p = format; *p && used_ < kSize; ++p) {
            if (p[0] != '%') {
                Put(*p);
            } else if (p[1] == 's') {
                Append(va_arg(args, const char*));
                ++p;
            } else if (p[1] == 'z' && p[2] == 'u') {
                AppendNumber(va_arg(args, std::size_t));
                p += 2;
            } else if (p[1] == '%') {
                Put('%');
                ++p;
            } else {
                Put('%');
            }
        }
    }
    const char* what() const noexcept override { return text_; }

private:
    static constexpr std::size_t kSize = 255;
    void Put(char c) {
        if (used_ < kSize) text_[used_++] = c;
    }
    void Append(const char* s) {
        while (s && *s) Put(*s++);
    }
    void AppendNumber(std::size_t n) {
        char digits[3 * sizeof n];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        while (count > 0) Put(digits[--count]);
    }

    char text_[kSize + 1] = {};
    std::size_t used_ = 0;
};

}  // namespace

namespace std {

void __throw_bad_exception() { throw std::bad_exception(); }
void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }
void __throw_bad_cast() { throw std::bad_cast(); }
void __throw_bad_typeid() { throw std::bad_typeid(); }
void __throw_logic_error(const char* text) { throw LibraryCheckFailed(text); }
void __throw_domain_error(const char* text) { throw LibraryCheckFailed(text); }
void __throw_invalid_argument(const char* text) { throw LibraryCheckFailed(text); }
void __throw_length_error(const char* text) { throw LibraryCheckFailed(text); }
void __throw_out_of_range(const char* text) { throw LibraryCheckFailed(text); }
void __throw_runtime_error(const char* text) { throw LibraryCheckFailed(text); }
void __throw_range_error(const char* text) { throw LibraryCheckFailed(text); }
void __throw_overflow_error(const char* text) { throw LibraryCheckFailed(text); }
void __throw_underflow_error(const char* text) { throw LibraryCheckFailed(text); }

void __throw_out_of_range_fmt(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    LibraryCheckFailed failure(format, args);
    va_end(args);
    throw failure;
}

}  // namespace std
