// The machine's routines and their root keys; the simulated machine of the tools is in
// simulated_machine.cpp, apart, so that the program links nothing of it.
#include "core/setup/machine.h"

namespace setup {

// Splits the value into view flags and root. HKLM32 is 0x80100002: masking gives the view
// 0x00100000 and the root 0x80000002, so the result is LocalMachine with Bits32.
std::optional<RegistryKey> DecodeRootKey(std::int32_t ARootKey) {
    const std::int32_t views = ARootKey & (kRegistryView32 | kRegistryView64);
    const std::int32_t root = ARootKey & ~(kRegistryView32 | kRegistryView64);
    RegistryKey key;
    if (root == kHkeyCurrentUser) {
        key.root = RegistryRoot::CurrentUser;
    } else if (root == kHkeyLocalMachine) {
        key.root = RegistryRoot::LocalMachine;
    } else {
        return std::nullopt;
    }
    // No flag keeps the default Native view. Both flags together equal neither constant nor zero,
    // so they are refused like an unknown root. The flags are accepted beside the current user's
    // root as well.
    if (views == kRegistryView32) key.view = RegistryView::Bits32;
    else if (views == kRegistryView64) key.view = RegistryView::Bits64;
    else if (views != 0) return std::nullopt;
    return key;
}

namespace {

// Selects the branch of MachineCall; a new routine needs a value here, a case there and a row in
// kRoutines.
enum class Routine { Constant, IsWin64, GetEnv, DirExists, RegKeyExists, RegValueExists, RegQueryStringValue };

// One callable type for every machine routine, so that the program carries one binding, not thirteen.
struct MachineCall {
    MachineHost* host;
    Routine routine;
    // Read only by the Constant case; the rows of kRoutines fill it with 0.
    std::int32_t value;  // Constant

    void operator()(script::HostCall& c) const {
        switch (routine) {
            case Routine::Constant: c.SetResultInteger(value); break;
            case Routine::IsWin64: c.SetResultBoolean(host->ScriptIsWin64()); break;
            case Routine::GetEnv: c.SetResultWideString(host->ScriptGetEnv(c.GetWideString(0))); break;
            case Routine::DirExists: c.SetResultBoolean(host->ScriptDirExists(c.GetWideString(0))); break;
            case Routine::RegKeyExists:
                c.SetResultBoolean(host->ScriptRegKeyExists(c.GetInteger(0), c.GetWideString(1)));
                break;
            case Routine::RegValueExists:
                c.SetResultBoolean(host->ScriptRegValueExists(c.GetInteger(0), c.GetWideString(1), c.GetWideString(2)));
                break;
            // Argument 3 is the var parameter AValue. A value that exists but is empty still has
            // text, so the script gets True and an empty AValue, unlike a missing one, which gives
            // False.
            case Routine::RegQueryStringValue: {
                std::optional<std::u16string> text =
                    host->ScriptRegQueryStringValue(c.GetInteger(0), c.GetWideString(1), c.GetWideString(2));
                // Like the system's routines, a failed query leaves the variable as it was.
                if (text) c.SetWideString(3, *text);
                c.SetResultBoolean(text.has_value());
                break;
            }
        }
    }
};

}  // namespace

void RegisterMachineRoutines(script::TPSScript& engine, MachineHost& host) {
    // The constants first: parameterless functions, so that a medium's own declaration replaces them.
    static const struct {
        const char* name;
        std::int32_t value;
    } kConstants[] = {
        {"HKEY_LOCAL_MACHINE", kHkeyLocalMachine}, {"HKEY_CURRENT_USER", kHkeyCurrentUser},
        {"HKLM", kHkeyLocalMachine},               {"HKCU", kHkeyCurrentUser},
        {"HKLM32", kHkeyLocalMachine | kRegistryView32}, {"HKLM64", kHkeyLocalMachine | kRegistryView64},
    };
    // Each row becomes a declaration such as "function HKLM32: Integer;", whose call returns the
    // row's number through the Constant case.
    for (const auto& c : kConstants) {
        std::string declaration = "function ";
        declaration += c.name;
        declaration += ": Integer;";
        engine.AddFunction(declaration, MachineCall{&host, Routine::Constant, c.value});
    }
    static const struct {
        const char* declaration;
        Routine routine;
        std::int32_t value;
    } kRoutines[] = {
        {"function IsWin64: Boolean;", Routine::IsWin64, 0},
        {"function GetEnv(const AName: WideString): WideString;", Routine::GetEnv, 0},
        {"function DirExists(const APath: WideString): Boolean;", Routine::DirExists, 0},
        {"function RegKeyExists(ARootKey: Integer; const ASubKey: WideString): Boolean;", Routine::RegKeyExists, 0},
        {"function RegValueExists(ARootKey: Integer; const ASubKey, AValueName: WideString): Boolean;",
         Routine::RegValueExists, 0},
        {"function RegQueryStringValue(ARootKey: Integer; const ASubKey, AValueName: WideString; "
         "var AValue: WideString): Boolean;",
         Routine::RegQueryStringValue, 0},
    };
    // The positions read in MachineCall follow these declarations: ASubKey and AValueName share
    // one type, so RegQueryStringValue has ARootKey at 0, ASubKey at 1, AValueName at 2 and AValue
    // at 3. Reordering parameters in a declaration means changing its case too.
    for (const auto& r : kRoutines) engine.AddFunction(r.declaration, MachineCall{&host, r.routine, r.value});
}

}  // namespace setup
