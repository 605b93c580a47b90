// The read-only questions a snippet may ask about the customer's machine (IsWin64, GetEnv, DirExists
// and the registry), their root key constants, and a simulated machine that the tools answer them from.
//
// Setup.exe answers from the real machine (the platform layer); setupcheck and psrun answer from a
// SimulatedMachine built from their options (--windows, --env, --registry, --files). What a simulated
// machine was not told stays unknown: it answers as a machine that says no (False, empty, missing) or,
// in the other pass of the checker, yes, and writes the question down, so that a tool can say that an
// entry depends on the machine instead of calling it hidden.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/placeholders.h"
#include "core/delegate.h"
#include "core/script/engine.h"
#include "core/text/codepage.h"

namespace setup {

// The values of the root key constants. The two views of the local machine's keys are flags beside the
// root, so that HKLM32 and HKLM64 name the same root.
inline constexpr std::int32_t kHkeyCurrentUser = static_cast<std::int32_t>(0x80000001u);
inline constexpr std::int32_t kHkeyLocalMachine = static_cast<std::int32_t>(0x80000002u);
inline constexpr std::int32_t kRegistryView32 = 0x00100000;
inline constexpr std::int32_t kRegistryView64 = 0x00200000;

enum class RegistryRoot { CurrentUser, LocalMachine };
// Native: the machine's own view (the 64-bit one on 64-bit Windows, also for the 32-bit program).
enum class RegistryView { Native, Bits32, Bits64 };

struct RegistryKey {
    RegistryRoot root = RegistryRoot::LocalMachine;
    RegistryView view = RegistryView::Native;
};
// nullopt for a value that names no root we answer for.
std::optional<RegistryKey> DecodeRootKey(std::int32_t ARootKey);

// The bodies of the machine's routines.
class MachineHost {
public:
    virtual ~MachineHost() = default;
    virtual bool ScriptIsWin64() = 0;
    virtual std::u16string ScriptGetEnv(const std::u16string& AName) = 0;
    virtual bool ScriptDirExists(const std::u16string& APath) = 0;
    virtual bool ScriptRegKeyExists(std::int32_t ARootKey, const std::u16string& ASubKey) = 0;
    virtual bool ScriptRegValueExists(std::int32_t ARootKey, const std::u16string& ASubKey,
                                      const std::u16string& AValueName) = 0;
    // The value when it exists and is a string (REG_SZ, REG_EXPAND_SZ as stored); nullopt otherwise.
    virtual std::optional<std::u16string> ScriptRegQueryStringValue(std::int32_t ARootKey, const std::u16string& ASubKey,
                                                                    const std::u16string& AValueName) = 0;
};

// Registers IsWin64, GetEnv, DirExists, RegKeyExists, RegValueExists, RegQueryStringValue and the
// constants HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKLM, HKCU, HKLM32 and HKLM64 (parameterless
// functions, so that a medium's own declaration of the same name replaces them) on an engine whose
// OnCompile runs; host must outlive the compiled script.
void RegisterMachineRoutines(script::TPSScript& engine, MachineHost& host);

// A machine that tools pretend, from their options. Names of variables, keys and values match without
// regard to case, as Windows matches them.
class SimulatedMachine final : public config::Environment {
public:
    std::optional<bool> win64;  // nullopt: not told
    // Every question the machine could not answer, as the author wrote it ("IsWin64", "GetEnv('X')"),
    // and how many times one was asked.
    std::set<std::string> unknown;
    std::size_t unknownAsked = 0;
    // Notes a question without an answer; returns assumeYes.
    bool Unknown(std::string question);
    // How unknown questions are answered: false gives False, empty texts and nothing found; true gives
    // True, found, and for a variable or string value the text "<NAME>".
    bool assumeYes = false;

    // --env NAME=VALUE; false when the text has no "=" or no name.
    bool AddEnv(std::u16string_view assignment);
    bool EnvGiven() const { return envGiven_; }
    // The environment for placeholders: the variables of --env, nothing else.
    std::u16string GetEnvVar(std::u16string_view name) const override;
    // --registry: the text of a .reg file (UTF-16LE with its mark, UTF-8 or ANSI) or of the small
    // form: "[HKLM\Software\Vendor]" starts a key; "Name=Text", "\"Name\"=\"Text\"", "@=\"Text\"" give
    // string values; "\"Name\"=dword:1" and other types give values that are no strings. Throws
    // std::invalid_argument naming the line when a line is not understood.
    void LoadRegistry(std::string_view bytes, const text::CodePage& ansi);
    bool RegistryGiven() const { return registryGiven_; }

    bool IsWin64();
    // The variable's value; unknown when no --env was given at all.
    std::u16string GetEnv(std::u16string_view name);
    bool RegKeyExists(std::int32_t root, std::u16string_view subKey);
    bool RegValueExists(std::int32_t root, std::u16string_view subKey, std::u16string_view valueName);
    std::optional<std::u16string> RegQueryStringValue(std::int32_t root, std::u16string_view subKey,
                                                      std::u16string_view valueName);

    // Reports the unknown questions as "IsWin64, GetEnv('X')"; empty when there were none.
    std::string UnknownList() const;

private:
    struct Key {
        std::map<std::u16string, std::optional<std::u16string>> values;  // folded name -> text (nullopt: not a string)
    };
    // The key's full paths as stored ("HKLM\SOFTWARE\WOW6432Node\X", folded) for a question's root and
    // view: one, or on a 32-bit machine both a file's HKLM and its HKLM32 path, which name one key there.
    std::vector<std::u16string> StoredPaths(std::int32_t root, std::u16string_view subKey) const;
    // The stored keys that answer the question, in that order; a stand-in key for an unknown one answered yes.
    std::vector<const Key*> FindKeys(std::int32_t root, std::u16string_view subKey, const std::string& question);

    std::map<std::u16string, std::u16string> env_;  // folded name -> value
    bool envGiven_ = false;
    std::map<std::u16string, Key> keys_;  // folded full path -> key
    bool registryGiven_ = false;
};

// Handles one machine option of a tool's command line: --windows 32|64, --env NAME=VALUE, --registry
// FILE (read with readFile, which returns nullopt when the file cannot be read). Returns false when
// args[i] is no such option; sets error and returns true when it is one but wrong. Advances i past the
// option's value.
bool ParseMachineOption(const std::vector<std::string>& args, std::size_t& i, SimulatedMachine& machine,
                        const core::Delegate<std::optional<std::string>(const std::string&)>& readFile,
                        std::string& error);

}  // namespace setup
