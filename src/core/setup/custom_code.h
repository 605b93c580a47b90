// Where the custom code of the script comes from: the program's built-in resource first, else the
// file "CustomCode.txt" in the current directory, else none. The text is taken byte for byte; a
// byte-order mark is not recognised and stays part of the first line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace setup {

class CustomCodeSource {
public:
    virtual ~CustomCodeSource() = default;
    // The bytes of the code; nullopt when this source has none. Throws when the source is there but
    // cannot be read (a file that another process holds open for writing).
    virtual std::optional<std::string> Read() const = 0;
};

// A source that never has code: a program without the built-in resource.
class NoCustomCode final : public CustomCodeSource {
public:
    std::optional<std::string> Read() const override { return std::nullopt; }
};

// A file read with the standard library. It counts as there when a directory entry of that name
// exists and is no folder; a failure to open or read it throws core::Error. (The Windows
// program uses its own reader, which also keeps others from writing while it reads.)
class CustomCodeFile final : public CustomCodeSource {
public:
    explicit CustomCodeFile(std::filesystem::path path) : path_(std::move(path)) {}
    std::optional<std::string> Read() const override;

private:
    std::filesystem::path path_;
};

// The name looked for in the current directory.
inline constexpr const char* kCustomCodeFileName = "CustomCode.txt";

// The code of the first source that has one, or nullopt.
std::optional<std::string> LoadCustomCode(const CustomCodeSource& builtIn, const CustomCodeSource& file);

}  // namespace setup
