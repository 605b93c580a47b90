// The base of the program's own exceptions: a message in a std::string, returned by what().
//
// std::runtime_error and std::logic_error keep their message in the standard library's older
// reference-counted string, so that throwing either links that whole second string class into the
// program (about 45 KB of the release program). Error keeps the message in the string the rest of the
// program uses. LogicError marks a caller's mistake (an engine used the wrong way), not a failure of
// the medium or the system.
#pragma once

#include <exception>
#include <string>

namespace core {

class Error : public std::exception {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}
    ~Error() override;
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

class LogicError : public Error {
public:
    using Error::Error;
    ~LogicError() override;
};

}  // namespace core
