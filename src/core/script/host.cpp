// Host binding: the HostCall that a host routine receives, over the argument slots of the interpreter.
#include "core/error.h"
#include "core/script/interpreter.h"

namespace script {
namespace {

// A host routine that reads or sets an argument as what it is not declared as: a fault of the host's
// code, out of line like the engine's other error texts.
[[noreturn]] void ArgumentError(std::size_t i, const char* what) {
    // The number is shown one-based: i = 0 yields "argument 1 is not a string".
    std::string text = "argument ";
    text += std::to_string(i + 1);
    text += what;
    throw core::LogicError(std::move(text));
}

// Lives for one CallHost, as it borrows the signature, the slots and the code page. The result is
// kept apart from the argument slots, so setting it early does not overwrite an argument still to
// be read.
class HostCallImpl final : public HostCall {
public:
    HostCallImpl(const Signature& sig, Slot* args, const text::CodePage& cp, TPSScript& script)
        : sig_(sig), args_(args), cp_(cp), script_(script) {}

    std::size_t ArgCount() const override { return sig_.params.size(); }

    std::string GetString(std::size_t i) const override {
        const Slot& s = Arg(i);
        switch (Kind(i)) {
            case TypeKind::String: return StrOf(s);
            case TypeKind::WideString: return cp_.FromWide(WStrOf(s));
            // A Char slot carries its byte in i, without a string object.
            case TypeKind::Char: return std::string(1, static_cast<char>(s.i));
            default: ArgumentError(i, " is not a string");
        }
    }
    std::u16string GetWideString(std::size_t i) const override {
        const Slot& s = Arg(i);
        switch (Kind(i)) {
            case TypeKind::String: return cp_.ToWide(StrOf(s));
            case TypeKind::WideString: return WStrOf(s);
            case TypeKind::Char: {
                const char b = static_cast<char>(s.i);
                return cp_.ToWide(std::string_view(&b, 1));
            }
            default: ArgumentError(i, " is not a string");
        }
    }
    // Keeps the low 32 bits: 4294967297 is read as 1.
    std::int32_t GetInteger(std::size_t i) const override { return static_cast<std::int32_t>(GetInt64(i)); }
    std::int64_t GetInt64(std::size_t i) const override {
        TypeKind k = Kind(i);
        // Relies on the order of TypeKind: every enumerator from Boolean to Int64 passes as an
        // integer.
        if (k < TypeKind::Boolean || k > TypeKind::Int64) {
            ArgumentError(i, " is not an integer");
        }
        return Arg(i).i;
    }
    bool GetBoolean(std::size_t i) const override { return GetInt64(i) != 0; }

    void SetString(std::size_t i, std::string_view v) override { Store(Target(i), sig_.params.at(i).type, std::string(v), nullptr); }
    void SetWideString(std::size_t i, std::u16string_view v) override {
        std::u16string w(v);
        Store(Target(i), sig_.params.at(i).type, std::string(), &w);
    }
    void SetInteger(std::size_t i, std::int64_t v) override { StoreInt(Target(i), sig_.params.at(i).type, v); }
    void SetBoolean(std::size_t i, bool v) override { StoreInt(Target(i), sig_.params.at(i).type, v); }

    // The result setters do nothing when the routine is declared without a result.
    void SetResultString(std::string_view v) override {
        if (sig_.result) Store(&result_, sig_.result, std::string(v), nullptr);
    }
    void SetResultWideString(std::u16string_view v) override {
        std::u16string w(v);
        if (sig_.result) Store(&result_, sig_.result, std::string(), &w);
    }
    void SetResultInteger(std::int64_t v) override {
        if (sig_.result) StoreInt(&result_, sig_.result, v);
    }
    void SetResultBoolean(bool v) override {
        if (sig_.result) StoreInt(&result_, sig_.result, v);
    }
    TPSScript& Script() const override { return script_; }

    // Empties result_, so the count on the object passes to the caller and the destructor does not
    // release it again.
    Slot TakeResult() {
        Slot r = result_;
        result_ = Slot{};
        return r;
    }
    // Matters when the routine throws after setting a result, since TakeResult is then not
    // reached.
    ~HostCallImpl() override { Release(result_.o); }

private:
    TypeKind Kind(std::size_t i) const { return sig_.params.at(i).type->kind; }
    const Slot& Arg(std::size_t i) const {
        const Slot& s = args_[i];
        return sig_.params.at(i).byRef ? *DerefSlot(s) : s;
    }
    // Yields the caller's variable behind a var parameter; a by-value argument is refused.
    Slot* Target(std::size_t i) {
        if (!sig_.params.at(i).byRef) ArgumentError(i, " is not a var parameter");
        return DerefSlot(args_[i]);
    }
    // The text is *w when w is set, otherwise s in the code page, and it is converted only when
    // the declared type needs the other form.
    void Store(Slot* t, const Type* type, std::string s, const std::u16string* w) {
        Obj* o = nullptr;
        switch (type->kind) {
            case TypeKind::String: o = NewStr(w ? cp_.FromWide(*w) : std::move(s)); break;
            case TypeKind::WideString: o = NewWStr(w ? *w : cp_.ToWide(s)); break;
            case TypeKind::Char: {
                std::string b = w ? cp_.FromWide(*w) : s;
                // A Char takes the first byte only: "AB" stores 65, and an empty text stores 0.
                StoreInt(t, type, b.empty() ? 0 : static_cast<std::uint8_t>(b[0]));
                return;
            }
            default: throw core::LogicError("the declared type is not a string");
        }
        // The old object goes only after the new one is built, so a failed conversion leaves the
        // variable as it was.
        Release(t->o);
        t->o = o;
    }
    void StoreInt(Slot* t, const Type* type, std::int64_t v) {
        if (!type->IsOrdinal()) throw core::LogicError("the declared type is not an ordinal");
        // Fits the value to the declared kind before it reaches the variable.
        t->i = Normalize(type->kind, v);
    }

    const Signature& sig_;
    Slot* args_;
    const text::CodePage& cp_;
    TPSScript& script_;
    Slot result_;
};

}  // namespace

// On return the arguments are released and the result, if declared, is in args[0]. Without
// parameters that is the slot the next push would use, so the operand stack needs room for it.
void Machine::CallHost(const HostRoutine& host, Slot* args) {
    HostCallImpl call(host.sig, args, codePage_, owner_);
    host.fn(call);
    std::size_t n = host.sig.params.size();
    // The arguments are released after the call because var references among them may be what
    // keeps their target array or record alive.
    for (std::size_t i = 0; i < n; ++i) {
        if (args[i].o) {
            Release(args[i].o);
            args[i].o = nullptr;
        }
    }
    if (host.sig.result) {
        Slot r = call.TakeResult();
        // Index and FieldAddr read the aggregate object without a null check, so a result the
        // routine left unset becomes a default value.
        if (host.sig.result->IsAggregate() && !r.o) r = MakeDefault(host.sig.result);
        args[0] = r;
    }
}

}  // namespace script
