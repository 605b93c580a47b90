// The kinds of run-time error: scripts compare ExceptionType with the erXxx constants and with plain
// numbers, so each constant keeps its value and each error the engine raises keeps its kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "script_test_util.h"

namespace {

using script_test::Engine;

TEST(ScriptErrorCodes, EveryConstantKeepsItsValue) {
    struct Constant {
        const char* name;
        int value;
    };
    const Constant constants[] = {
        {"erNoError", 0}, {"erCannotImport", 1}, {"erInvalidType", 2}, {"erInternalError", 3},
        {"erInvalidHeader", 4}, {"erInvalidOpcode", 5}, {"erInvalidOpcodeParameter", 6}, {"erNoMainProc", 7},
        {"erOutOfGlobalVarsRange", 8}, {"erOutOfProcRange", 9}, {"erOutOfRange", 10}, {"erOutOfStackRange", 11},
        {"erTypeMismatch", 12}, {"erUnexpectedEof", 13}, {"erVersionError", 14}, {"erDivideByZero", 15},
        {"erMathError", 16}, {"erCouldNotCallProc", 17}, {"erOutOfRecordRange", 18}, {"erOutOfMemory", 19},
        {"erException", 20}, {"erNullPointerException", 21}, {"erNullVariantError", 22},
        {"erInterfaceNotSupported", 23}, {"erCustomError", 24},
    };
    std::string script;
    for (std::size_t i = 0; i < std::size(constants); ++i) {
        script += "function C" + std::to_string(i) + ": Integer; begin Result := " + constants[i].name + "; end;\n";
    }
    Engine e;
    ASSERT_TRUE(e.Compile(script)) << e.FirstMessage();
    for (std::size_t i = 0; i < std::size(constants); ++i) {
        EXPECT_EQ(std::get<std::int64_t>(e.Call("C" + std::to_string(i))), constants[i].value) << constants[i].name;
    }
    // A name that only looks like one is no constant.
    EXPECT_FALSE(e.Compile("function F: Integer; begin Result := erNoSuchError; end;\n"));
}

// Each error, once inside a try block (where ExceptionType reads its kind) and once escaping to the
// caller (where RuntimeError::Code reports it).
TEST(ScriptErrorCodes, EachRunTimeErrorKeepsItsKind) {
    struct Case {
        const char* name;
        const char* statements;
        int code;
    };
    const Case cases[] = {
        {"IntegerDivision", "I := 0; I := 1 div I;", 15},
        {"VariantDivision", "V := 1; W := 0; V := V div W;", 15},
        {"ArrayIndex", "SetArrayLength(A, 1); A[3] := 1;", 10},
        {"StringIndex", "S := 'a'; S := S[5];", 10},
        {"FloatDivision", "F := 0; F := 1 / F;", 16},
        {"FloatFunction", "F := Sqrt(-1);", 16},
        {"FloatToInteger", "F := 1e300; I := Trunc(F);", 16},
        {"TextToFloat", "F := StrToFloat('x');", 24},
        {"VariantConversion", "V := 'x'; I := V;", 24},
        {"TooLong", "S := StringOfChar('x', 1 shl 30);", 19},
        {"RecursionTooDeep", "Endless;", 11},
        {"RaisedByTheScript", "RaiseException(erCustomError, 'mine');", 24},
        {"RaisedHostException", "Fail;", 20},
    };
    std::string script =
        "var A: array of Integer; S: String; I: Integer; F: Double; V, W: Variant;\n"
        "procedure Endless; begin Endless; end;\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string n = std::to_string(i);
        script += "procedure Caught" + n + "; begin try " + cases[i].statements +
                  " except Print(IntToStr(Integer(ExceptionType))); end; end;\n";
        script += "procedure Escaped" + n + "; begin " + cases[i].statements + " end;\n";
    }
    Engine e;
    e.extraHosts = [](script::TPSScript& s) {
        s.AddFunction("procedure Fail;", [](script::HostCall&) { throw std::runtime_error("host failed"); });
    };
    ASSERT_TRUE(e.Compile(script)) << e.FirstMessage();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string n = std::to_string(i);
        e.printed.clear();
        e.Call("Caught" + n);
        EXPECT_EQ(e.printed, (std::vector<std::string>{std::to_string(cases[i].code)}));
        try {
            e.Call("Escaped" + n);
            ADD_FAILURE() << "no run-time error";
        } catch (const script::RuntimeError& err) {
            EXPECT_EQ(err.Code(), cases[i].code) << err.Message();
        } catch (const std::runtime_error& err) {
            // A host's own exception reaches the caller unchanged; only a try block of the script sees its kind.
            EXPECT_STREQ(err.what(), "host failed");
        }
    }
}

// The errors of calling into the script from outside, before any of it runs.
TEST(ScriptErrorCodes, CallsFromTheHostKeepTheirKinds) {
    Engine e;
    ASSERT_TRUE(e.Compile("procedure WithParameter(X: Integer); begin end;\n"
                          "function Number: Integer; begin Result := 1; end;\n"))
        << e.FirstMessage();
    auto codeOf = [](auto call) {
        try {
            call();
        } catch (const script::RuntimeError& err) {
            return err.Code();
        }
        return -1;
    };
    script::Routine missing;
    missing.Index = 1000;
    EXPECT_EQ(codeOf([&] { e.script.Call(missing); }), 9);
    EXPECT_EQ(codeOf([&] { e.Call("WithParameter"); }), 17);
    EXPECT_EQ(codeOf([&] { e.script.CallBoolFunc(*e.script.FindRoutine("Number")); }), 12);
}

}  // namespace
