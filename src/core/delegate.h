// Delegate<R(Args...)>: a callable kept by value, what the program's events, callbacks and host
// routines are stored in.
//
// It does what std::function does for this program, for fewer bytes. std::function makes a manager
// function (copy, destroy, type query) for every lambda it holds, each with its unwind record; nearly
// all of ours capture `this` or a pointer or two. A Delegate keeps such a callable (trivially copyable,
// at most three pointers large) in place and copies it as bytes: only its call function is made. A
// larger callable, or one that owns something (a string, a vector), lives on the heap with a manager
// of its own, as in std::function. Calling an empty Delegate throws core::LogicError.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace core {

// Thrown by calling an empty Delegate; out of line, once for every kind of Delegate.
[[noreturn]] void ThrowEmptyDelegateCall();

template <class Signature>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
public:
    Delegate() noexcept = default;
    Delegate(std::nullptr_t) noexcept {}

    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Delegate> && std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
    Delegate(F&& fn) {
        using Fn = std::decay_t<F>;
        using Given = std::remove_cvref_t<F>;  // a function itself (not a pointer) cannot be null
        if constexpr (std::is_pointer_v<Given> || std::is_member_pointer_v<Given>) {
            if (fn == nullptr) return;  // a null function pointer makes an empty Delegate, as in std::function
        }
        if constexpr (kInPlace<Fn>) {
            ::new (static_cast<void*>(storage_)) Fn(std::forward<F>(fn));
            call_ = &CallInPlace<Fn>;
        } else {
            Fn* held = new Fn(std::forward<F>(fn));
            std::memcpy(storage_, &held, sizeof held);
            call_ = &CallOnHeap<Fn>;
            manage_ = &ManageOnHeap<Fn>;
        }
    }

    Delegate(const Delegate& other) : call_(other.call_), manage_(other.manage_) {
        if (manage_)
            manage_(Operation::Copy, storage_, other.storage_);
        else
            std::memcpy(storage_, other.storage_, sizeof storage_);
    }

    Delegate(Delegate&& other) noexcept : call_(other.call_), manage_(other.manage_) {
        // Whether in place or a pointer to the heap, the bytes move as they are.
        std::memcpy(storage_, other.storage_, sizeof storage_);
        other.call_ = nullptr;
        other.manage_ = nullptr;
    }

    Delegate& operator=(const Delegate& other) {
        if (this != &other) *this = Delegate(other);
        return *this;
    }

    Delegate& operator=(Delegate&& other) noexcept {
        if (this != &other) {
            Reset();
            call_ = other.call_;
            manage_ = other.manage_;
            std::memcpy(storage_, other.storage_, sizeof storage_);
            other.call_ = nullptr;
            other.manage_ = nullptr;
        }
        return *this;
    }

    Delegate& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }

    ~Delegate() { Reset(); }

    explicit operator bool() const noexcept { return call_ != nullptr; }

    R operator()(Args... args) const {
        if (!call_) ThrowEmptyDelegateCall();
        return call_(storage_, std::forward<Args>(args)...);
    }

private:
    // Three pointers: room for `this` with a pointer to a member function, the largest of our handlers.
    static constexpr std::size_t kSize = 3 * sizeof(void*);
    template <class Fn>
    static constexpr bool kInPlace = sizeof(Fn) <= kSize && alignof(Fn) <= alignof(void*) &&
                                     std::is_trivially_copyable_v<Fn> && std::is_trivially_destructible_v<Fn>;

    enum class Operation { Copy, Destroy };
    using Call = R (*)(const unsigned char* storage, Args&&... args);
    using Manage = void (*)(Operation operation, unsigned char* storage, const unsigned char* from);

    template <class Fn>
    static R CallInPlace(const unsigned char* storage, Args&&... args) {
        // The callable was made in this storage, which is mutable; calling it may change its captures.
        Fn& fn = *std::launder(reinterpret_cast<Fn*>(const_cast<unsigned char*>(storage)));
        return static_cast<R>(fn(std::forward<Args>(args)...));
    }

    template <class Fn>
    static Fn* HeldOnHeap(const unsigned char* storage) {
        Fn* held;
        std::memcpy(&held, storage, sizeof held);
        return held;
    }

    template <class Fn>
    static R CallOnHeap(const unsigned char* storage, Args&&... args) {
        return static_cast<R>((*HeldOnHeap<Fn>(storage))(std::forward<Args>(args)...));
    }

    template <class Fn>
    static void ManageOnHeap(Operation operation, unsigned char* storage, const unsigned char* from) {
        if (operation == Operation::Copy) {
            Fn* held = new Fn(*HeldOnHeap<Fn>(from));
            std::memcpy(storage, &held, sizeof held);
        } else {
            delete HeldOnHeap<Fn>(storage);
        }
    }

    void Reset() noexcept {
        if (manage_) manage_(Operation::Destroy, storage_, nullptr);
        call_ = nullptr;
        manage_ = nullptr;
    }

    alignas(void*) mutable unsigned char storage_[kSize] = {};
    Call call_ = nullptr;
    Manage manage_ = nullptr;
};

}  // namespace core
