// The simulated machine of the tools: the registry file forms, the views of a 64-bit and a 32-bit
// machine, the environment, and the questions it could not answer; the root key constants.
#include "core/setup/machine.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using setup::SimulatedMachine;
const std::int32_t HKLM = setup::kHkeyLocalMachine;
const std::int32_t HKCU = setup::kHkeyCurrentUser;
// A view is a flag combined with the root in one number, the form in which scripts pass it.
const std::int32_t HKLM32 = setup::kHkeyLocalMachine | setup::kRegistryView32;
const std::int32_t HKLM64 = setup::kHkeyLocalMachine | setup::kRegistryView64;

// Without a flag the view is Native. Both flags together contradict each other and give no key,
// just like zero or an unsupported root.
TEST(RootKeys, DecodeTheRootAndTheView) {
    struct Case {
        std::int32_t value;
        bool known;
        setup::RegistryRoot root;
        setup::RegistryView view;
    } cases[] = {
        {HKLM, true, setup::RegistryRoot::LocalMachine, setup::RegistryView::Native},
        {HKCU, true, setup::RegistryRoot::CurrentUser, setup::RegistryView::Native},
        {HKLM32, true, setup::RegistryRoot::LocalMachine, setup::RegistryView::Bits32},
        {HKLM64, true, setup::RegistryRoot::LocalMachine, setup::RegistryView::Bits64},
        {HKLM | setup::kRegistryView32 | setup::kRegistryView64, false, {}, {}},
        {static_cast<std::int32_t>(0x80000000u), false, {}, {}},  // a root we do not answer for
        {0, false, {}, {}},
    };
    for (const Case& c : cases) {
        std::optional<setup::RegistryKey> key = setup::DecodeRootKey(c.value);
        // Must be an assertion, because the key is dereferenced below. Rows that expect no key end
        // after this check, so their root and view are only fillers.
        ASSERT_EQ(key.has_value(), c.known) << c.value;
        if (!key) continue;
        EXPECT_EQ(key->root, c.root) << c.value;
        EXPECT_EQ(key->view, c.view) << c.value;
    }
}

// A .reg file as the system's editor exports it, and the small form, give the same machine.
TEST(SimulatedMachine, RegistryFilesInBothForms) {
    // Here backslashes and quotes inside a string are escaped, a trailing backslash continues the
    // hex bytes on the next line, a lone minus removes a value, and a minus before the key name
    // removes the key, so the value listed below it must not bring the key back.
    const std::string regFile =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\CAD]\r\n"
        "\"InstallDir\"=\"C:\\\\CAD \\\"24\\\"\"\r\n"
        "@=\"default\"\r\n"
        "\"Version\"=dword:00000007\r\n"
        "\"Blob\"=hex:01,02,\\\r\n  03,04\r\n"
        "\"Gone\"=-\r\n"
        "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]\r\n"
        "\"Ignored\"=\"x\"\r\n"
        "[HKEY_CURRENT_USER\\Software\\Site]\r\n"
        "\"Name\"=\"Berlin\"\r\n";
    // The small form takes unquoted text as it stands, so the single backslash and the inner
    // quotes need no escaping and still give the same InstallDir.
    const std::string smallForm =
        "; the CAD system\n[HKLM\\SOFTWARE\\Vendor\\CAD]\nInstallDir=C:\\CAD \"24\"\n@=\"default\"\nVersion=dword:7\n"
        "Blob=hex:01,02\n[HKCU\\Software\\Site]\nName=Berlin\n";
    // The UTF-16 form that the system's editor writes.
    std::string utf16 = "\xFF\xFE";
    // A zero byte after each character gives little-endian UTF-16, which is correct only while
    // regFile stays plain ASCII.
    for (char c : regFile) utf16 += std::string(1, c) + '\0';
    for (const std::string& bytes : {regFile, smallForm, utf16}) {
        SimulatedMachine m;
        m.win64 = true;
        m.LoadRegistry(bytes, text::Windows1252());
        // The start of the input tells in a failure message which of the three forms was loaded.
        SCOPED_TRACE(bytes.substr(0, 40));
        EXPECT_TRUE(m.RegKeyExists(HKLM, u"SOFTWARE\\Vendor\\CAD"));
        EXPECT_TRUE(m.RegKeyExists(HKLM, u"software\\vendor"));  // a key's parents exist
        EXPECT_TRUE(m.RegKeyExists(HKLM, u"SOFTWARE\\Vendor\\CAD\\"));
        // Key names match by whole parts, so CAD being a key does not make CADX one.
        EXPECT_FALSE(m.RegKeyExists(HKLM, u"SOFTWARE\\Vendor\\CADX"));
        EXPECT_FALSE(m.RegKeyExists(HKLM, u"SOFTWARE\\Old"));
        EXPECT_FALSE(m.RegKeyExists(HKCU, u"SOFTWARE\\Vendor\\CAD"));
        EXPECT_EQ(m.RegQueryStringValue(HKLM, u"SOFTWARE\\Vendor\\CAD", u"installdir"), u"C:\\CAD \"24\"");
        // An empty value name asks for the key's default value, which both forms write as @.
        EXPECT_EQ(m.RegQueryStringValue(HKLM, u"SOFTWARE\\Vendor\\CAD", u""), u"default");
        EXPECT_TRUE(m.RegValueExists(HKLM, u"SOFTWARE\\Vendor\\CAD", u"Version"));
        EXPECT_EQ(m.RegQueryStringValue(HKLM, u"SOFTWARE\\Vendor\\CAD", u"Version"), std::nullopt) << "no string";
        EXPECT_TRUE(m.RegValueExists(HKLM, u"SOFTWARE\\Vendor\\CAD", u"Blob"));
        EXPECT_FALSE(m.RegValueExists(HKLM, u"SOFTWARE\\Vendor\\CAD", u"Gone"));
        EXPECT_EQ(m.RegQueryStringValue(HKCU, u"Software\\Site", u"Name"), u"Berlin");
        // Once a registry is loaded, a missing key is a definite no and is not noted as an open
        // question.
        EXPECT_TRUE(m.unknown.empty()) << m.UnknownList();
    }
}

TEST(SimulatedMachine, RegistryFileErrorsNameTheLine) {
    // In order: a section without its closing bracket, a value before any key, a root that is not
    // supported, a line without an equals sign, and a quoted name that is never closed.
    const char* broken[] = {"[HKLM\\X\nName=1\n[HKLM\\Y]\n", "Name=1\n", "[HKEY_CLASSES_ROOT\\X]\n", "[HKLM\\X]\njust words\n",
                            "[HKLM\\X]\n\"open=1\n"};
    for (const char* bytes : broken) {
        SimulatedMachine m;
        try {
            m.LoadRegistry(bytes, text::Windows1252());
            ADD_FAILURE() << "accepted: " << bytes;
        } catch (const std::invalid_argument& e) {
            // Only the word before the number is compared, so the rest of the message may be
            // reworded freely.
            EXPECT_NE(std::string(e.what()).find("line "), std::string::npos) << e.what();
        }
    }
}

// The 32-bit view of a 64-bit machine keeps the 32-bit programs' keys below SOFTWARE\WOW6432Node; a
// 32-bit machine has one view, whether a file names its keys HKLM or HKLM32, and no 64-bit one.
TEST(SimulatedMachine, RegistryViews) {
    // On the 64-bit machine HKLM32 with SOFTWARE\Vendor\CAD leads to the WOW6432Node key and gives
    // 32, while HKLM gives 64. SYSTEM has no such split: Shared, written under HKLM, is found
    // through HKLM32 as well.
    const std::string file =
        "[HKLM\\SOFTWARE\\Vendor\\CAD]\nBits=64\n[HKLM\\SOFTWARE\\WOW6432Node\\Vendor\\CAD]\nBits=32\n"
        "[HKLM32\\SYSTEM\\Only32]\nBits=one view\n[HKLM\\SYSTEM\\Shared]\n";
    // The field bits has three states: absent means no key, an empty string means the key exists
    // and its value is not compared, and other text must equal the value Bits.
    struct Case {
        bool win64;
        std::int32_t root;
        const char16_t* key;
        std::optional<std::u16string> bits;  // nullopt: the key is not found
    } cases[] = {
        {true, HKLM, u"SOFTWARE\\Vendor\\CAD", u"64"},
        {true, HKLM64, u"SOFTWARE\\Vendor\\CAD", u"64"},
        {true, HKLM32, u"SOFTWARE\\Vendor\\CAD", u"32"},
        {true, HKLM32, u"SYSTEM\\Only32", u""},
        {true, HKLM32, u"SYSTEM\\Shared", u""},
        {true, HKLM, u"SYSTEM\\Only32", std::nullopt},
        {false, HKLM, u"SOFTWARE\\Vendor\\CAD", u"64"},  // the file describes this machine's only view
        {false, HKLM32, u"SOFTWARE\\Vendor\\CAD", u"64"},
        {false, HKLM64, u"SOFTWARE\\Vendor\\CAD", std::nullopt},
        // A 32-bit machine's keys written as HKLM32 are its only view's keys.
        {false, HKLM, u"SYSTEM\\Only32", u"one view"},
        {false, HKLM32, u"SYSTEM\\Only32", u"one view"},
        {false, HKLM64, u"SYSTEM\\Only32", std::nullopt},
        {false, HKLM32, u"SYSTEM\\Shared", u""},
    };
    for (const Case& c : cases) {
        SimulatedMachine m;
        m.win64 = c.win64;
        m.LoadRegistry(file, text::Windows1252());
        // Copying the key character by character into a narrow string works because the keys are
        // ASCII; it serves only the failure message.
        SCOPED_TRACE(std::to_string(c.win64) + " " + std::to_string(c.root) + " " +
                     std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key)));
        EXPECT_EQ(m.RegKeyExists(c.root, c.key), c.bits.has_value());
        if (c.bits && !c.bits->empty()) {
            EXPECT_EQ(m.RegQueryStringValue(c.root, c.key, u"Bits"), c.bits);
        }
    }
}

// What the options did not tell is asked both ways and written down as the author wrote it.
TEST(SimulatedMachine, UnknownQuestionsAreNotedAndAnsweredBothWays) {
    // Nothing is told to this machine, so each question gets the negative answer, that is false,
    // empty text or no value, and is noted.
    SimulatedMachine m;
    EXPECT_FALSE(m.IsWin64());
    EXPECT_EQ(m.GetEnv(u"SITE"), u"");
    EXPECT_FALSE(m.RegKeyExists(HKLM, u"SOFTWARE\\Vendor"));
    EXPECT_EQ(m.RegQueryStringValue(HKCU, u"Software\\X", u"Name"), std::nullopt);
    // GetEnv comes first although IsWin64 was asked before it, so the list does not follow the
    // order of the calls. Roots appear by name, not as numbers.
    EXPECT_EQ(m.UnknownList(),
              "GetEnv('SITE'), IsWin64, RegKeyExists(HKLM, 'SOFTWARE\\Vendor'), "
              "RegQueryStringValue(HKCU, 'Software\\X', 'Name')");
    // The same questions now get the positive answer; where text is wanted, it is the asked name
    // in angle brackets.
    m.assumeYes = true;
    EXPECT_TRUE(m.IsWin64());
    EXPECT_EQ(m.GetEnv(u"SITE"), u"<SITE>");
    EXPECT_TRUE(m.RegKeyExists(HKLM, u"SOFTWARE\\Vendor"));
    EXPECT_TRUE(m.RegValueExists(HKLM, u"SOFTWARE\\Vendor", u"Dir"));
    EXPECT_EQ(m.RegQueryStringValue(HKCU, u"Software\\X", u"Name"), u"<Name>");

    // Told, the answers are the options' and nothing is noted.
    SimulatedMachine told;
    told.win64 = true;
    ASSERT_TRUE(told.AddEnv(u"Site=Berlin"));
    // An entry needs a name and an equals sign; a refused one returns false.
    EXPECT_FALSE(told.AddEnv(u"=x"));
    EXPECT_FALSE(told.AddEnv(u"NoValue"));
    // Even an empty registry file counts as told, so the key asked for below is absent rather than
    // unknown.
    told.LoadRegistry("", text::Windows1252());
    // Set to show that assuming yes has no effect on questions that the options have settled.
    told.assumeYes = true;
    EXPECT_TRUE(told.IsWin64());
    EXPECT_EQ(told.GetEnv(u"SITE"), u"Berlin");
    EXPECT_EQ(told.GetEnv(u"OTHER"), u"") << "a given environment is the whole environment";
    EXPECT_FALSE(told.RegKeyExists(HKLM32, u"SOFTWARE\\Vendor"));
    EXPECT_TRUE(told.unknown.empty()) << told.UnknownList();
}

TEST(SimulatedMachine, CommandLineOptions) {
    const std::vector<std::string> args = {"--windows", "64", "--env", "SITE=Berlin", "--registry", "cad.reg",
                                           "--windows", "48", "--registry", "missing.reg", "--other", "--env"};
    // Stands in for the disk: one known file, and no value for any other name, which is how a file
    // that cannot be read is reported.
    auto read = [](const std::string& name) -> std::optional<std::string> {
        if (name == "cad.reg") return std::string("[HKLM\\SOFTWARE\\CAD]\n");
        return std::nullopt;
    };
    SimulatedMachine m;
    std::string error;
    std::size_t i = 0;
    // The parser leaves the index on the last argument it used, so the loop step moves to the next
    // option: 0, 2 and 4 are visited, and 6 is the first faulty one.
    for (; i < 6; ++i) {
        ASSERT_TRUE(setup::ParseMachineOption(args, i, m, read, error)) << args[i];
        EXPECT_EQ(error, "");
    }
    EXPECT_EQ(m.win64, true);
    EXPECT_EQ(m.GetEnv(u"site"), u"Berlin");
    EXPECT_TRUE(m.RegKeyExists(HKLM, u"SOFTWARE\\CAD"));
    for (const char* expected : {"--windows takes 32 or 64, not 48", "cannot read the registry file missing.reg"}) {
        error.clear();
        // True means that the argument was a machine option, not that it worked; a failure shows
        // only in the error text. The index still moves past the bad value, from 6 to 7 and then
        // from 8 to 9.
        ASSERT_TRUE(setup::ParseMachineOption(args, i, m, read, error));
        EXPECT_EQ(error, expected);
        ++i;
    }
    // A foreign option leaves the index where it was, on 10, so the caller can handle it; the
    // increment below then reaches the last argument.
    EXPECT_FALSE(setup::ParseMachineOption(args, i, m, read, error)) << "not a machine option";
    ++i;
    error.clear();
    // The option is the final argument here, so its missing value must be reported without reading
    // past the end of the list.
    ASSERT_TRUE(setup::ParseMachineOption(args, i, m, read, error));
    EXPECT_EQ(error, "--env needs a value");
}

}  // namespace
