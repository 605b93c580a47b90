// Owner types for the handles of this layer: each closes its handle exactly once, on every path.
#pragma once

#include <windows.h>

#include <utility>

namespace platform {

// A handle closed by Close when the owner goes; Invalid is the value that means "no handle".
template <typename H, BOOL(WINAPI* Close)(H), H Invalid()>
class UniqueHandleOf {
public:
    UniqueHandleOf() = default;
    explicit UniqueHandleOf(H h) : h_(h) {}
    ~UniqueHandleOf() { Reset(); }
    UniqueHandleOf(UniqueHandleOf&& other) noexcept : h_(other.Release()) {}
    UniqueHandleOf& operator=(UniqueHandleOf&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    UniqueHandleOf(const UniqueHandleOf&) = delete;
    UniqueHandleOf& operator=(const UniqueHandleOf&) = delete;

    H Get() const { return h_; }
    bool Valid() const { return h_ != Invalid(); }
    explicit operator bool() const { return Valid(); }
    H Release() { return std::exchange(h_, Invalid()); }
    void Reset(H h = Invalid()) {
        if (Valid()) Close(h_);
        h_ = h;
    }
    // For out-parameters of Win32 calls; the owner must be empty.
    H* Put() {
        Reset();
        return &h_;
    }

private:
    H h_ = Invalid();
};

namespace detail {
inline HANDLE NullHandle() { return nullptr; }
inline HANDLE InvalidHandle() { return INVALID_HANDLE_VALUE; }
inline HWND NullWindow() { return nullptr; }
}  // namespace detail

// Kernel objects whose "no handle" is null: processes, threads, events.
using UniqueHandle = UniqueHandleOf<HANDLE, CloseHandle, detail::NullHandle>;
// Files, whose "no handle" is INVALID_HANDLE_VALUE.
using UniqueFile = UniqueHandleOf<HANDLE, CloseHandle, detail::InvalidHandle>;
// Directory searches of FindFirstFileW.
using UniqueFind = UniqueHandleOf<HANDLE, FindClose, detail::InvalidHandle>;
// Windows this code created and must destroy.
using UniqueWindow = UniqueHandleOf<HWND, DestroyWindow, detail::NullWindow>;

// Registry keys (RegCloseKey returns LONG, so it gets its own small owner).
class UniqueKey {
public:
    UniqueKey() = default;
    ~UniqueKey() { Reset(); }
    UniqueKey(UniqueKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
    UniqueKey& operator=(UniqueKey&& other) noexcept {
        if (this != &other) {
            Reset();
            key_ = std::exchange(other.key_, nullptr);
        }
        return *this;
    }
    UniqueKey(const UniqueKey&) = delete;
    UniqueKey& operator=(const UniqueKey&) = delete;

    HKEY Get() const { return key_; }
    explicit operator bool() const { return key_ != nullptr; }
    HKEY* Put() {
        Reset();
        return &key_;
    }
    void Reset() {
        if (key_) RegCloseKey(key_);
        key_ = nullptr;
    }

private:
    HKEY key_ = nullptr;
};

}  // namespace platform
