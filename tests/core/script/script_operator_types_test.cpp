// The types that operators compute in, across the kinds that the conformance corpus touches only once:
// shifts and not on every integer width, Double, Single and Currency meeting, Variants compared with
// Unassigned and with each other, the Variant operators' results (logical and bitwise, Int64, div and
// mod on floats), FloatToStr's ties and a Double converted to Currency. Each row is one function of a
// generated script; a row that a constant expression can also express computes it both ways, so the
// folding in the checker and the instructions agree.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "script_test_util.h"

namespace {

struct Row {
    const char* init;      // statements before the result
    const char* result;    // a String expression
    const char* expected;  // what it gives
};

// Compiles one function per row around `declarations` and checks each result.
void ExpectRows(const char* declarations, const std::vector<Row>& rows) {
    std::string text =
        "function Tf(X: Boolean): String; begin if X then Result := 'T' else Result := 'F'; end;\n"
        "function VarText(const U: Variant): String;\n"
        "begin\n  if VarIsNull(U) then Result := 'Null' else Result := U;\n"
        "  Result := Result + ' ' + IntToStr(VarType(U));\nend;\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        text += "function R" + std::to_string(i) + ": String;\nvar " + declarations + "\nbegin\n  " + rows[i].init +
                "\n  Result := " + rows[i].result + ";\nend;\n";
    }
    script_test::Engine e;
    ASSERT_TRUE(e.Compile(text)) << e.FirstMessage();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        script::Value v = e.Call("R" + std::to_string(i));
        EXPECT_EQ(std::get<std::string>(v), rows[i].expected) << rows[i].init << " | " << rows[i].result;
    }
}

// X op N at run time and the same on constants: the count is taken modulo the width of the left
// operand's type, which is Integer for the kinds narrower than Integer (B shl 8 keeps its bits), and
// not keeps the operand's type.
struct Shift {
    const char* type;
    const char* value;
    const char* op;  // shl, shr or not
    int count;
    const char* expected;
};

const Shift kShifts[] = {
    {"Integer", "-8", "shr", 0, "-8"},
    {"Integer", "-8", "shr", 32, "-8"},
    {"Integer", "-8", "shr", 1, "2147483644"},
    {"Integer", "-8", "shr", 33, "2147483644"},
    {"Integer", "66", "shr", 33, "33"},
    {"Integer", "1", "shl", 31, "-2147483648"},
    {"Integer", "1", "shl", 32, "1"},
    {"Integer", "3", "shl", 33, "6"},
    {"Integer", "1", "shl", -1, "-2147483648"},
    {"Cardinal", "4294967295", "shr", 0, "4294967295"},
    {"Cardinal", "4294967295", "shr", 32, "4294967295"},
    {"Cardinal", "4294967295", "shr", 31, "1"},
    {"Cardinal", "66", "shr", 33, "33"},
    {"Cardinal", "1", "shl", 31, "2147483648"},
    {"Cardinal", "5", "shl", 32, "5"},
    {"Cardinal", "3", "shl", 63, "2147483648"},
    {"Byte", "1", "shl", 8, "256"},
    {"Byte", "255", "shl", 24, "-16777216"},
    {"Byte", "200", "shr", 33, "100"},
    {"Byte", "1", "shl", 32, "1"},
    {"Word", "65535", "shl", 16, "-65536"},
    {"Word", "65535", "shr", 32, "65535"},
    {"ShortInt", "-1", "shr", 28, "15"},
    {"SmallInt", "-2", "shl", 32, "-2"},
    {"Int64", "1", "shl", 63, "-9223372036854775808"},
    {"Int64", "1", "shl", 64, "1"},
    {"Int64", "5", "shl", 32, "21474836480"},
    {"Int64", "-1", "shr", 0, "-1"},
    {"Int64", "-1", "shr", 64, "-1"},
    {"Int64", "-1", "shr", 65, "9223372036854775807"},
    {"Int64", "-8", "shr", 32, "4294967295"},
    {"Cardinal", "0", "not", 0, "4294967295"},
    {"Cardinal", "4294967295", "not", 0, "0"},
    {"Byte", "0", "not", 0, "255"},
    {"Byte", "5", "not", 0, "250"},
    {"Word", "0", "not", 0, "65535"},
    {"ShortInt", "0", "not", 0, "-1"},
    {"SmallInt", "5", "not", 0, "-6"},
    {"Integer", "0", "not", 0, "-1"},
    {"Int64", "0", "not", 0, "-1"},
};

TEST(ScriptOperatorTypes, ShiftsAndNotOnEveryIntegerWidth) {
    std::vector<Row> rows;
    std::vector<std::string> texts;
    texts.reserve(3 * std::size(kShifts));
    for (const Shift& s : kShifts) {
        std::string t = s.type;
        std::string op = s.op;
        std::string count = std::to_string(s.count);
        std::string run, folded;
        if (op == "not") {
            run = "IntToStr(not X)";
            folded = "IntToStr(not " + t + "(" + s.value + "))";
        } else {
            run = "IntToStr(X " + op + " N)";
            folded = "IntToStr(" + t + "(" + s.value + ") " + op + " " + count + ")";
        }
        texts.push_back("X := " + std::string(s.value) + "; N := " + count + ";");
        texts.push_back(run + " + ' ' + " + folded);
        texts.push_back(std::string(s.expected) + " " + s.expected);
    }
    // One script per type, since the variable X has the row's type.
    for (const char* type : {"Byte", "Word", "ShortInt", "SmallInt", "Integer", "Cardinal", "Int64"}) {
        SCOPED_TRACE(type);
        std::vector<Row> ofType;
        for (std::size_t i = 0; i < std::size(kShifts); ++i) {
            if (std::string(kShifts[i].type) != type) continue;
            ofType.push_back(Row{texts[3 * i].c_str(), texts[3 * i + 1].c_str(), texts[3 * i + 2].c_str()});
        }
        std::string declarations = std::string("X: ") + type + "; N: Integer;";
        ExpectRows(declarations.c_str(), ofType);
    }
}

// The type of the result also decides what follows: a Cardinal stays unsigned, a Byte's not is a Byte.
TEST(ScriptOperatorTypes, ResultTypesCarryOn) {
    ExpectRows("C: Cardinal; B: Byte; I: Integer;",
               {
                   {"C := 0;", "Tf((not C) > 5) + IntToStr((not C) mod 7)", "T3"},
                   {"C := 2147483648;", "Tf((C shl 1) = 0) + Tf((C shr 31) = 1)", "TT"},
                   {"B := 0;", "IntToStr((not B) + 1)", "256"},
                   {"I := -8;", "Tf((I shr 0) < 0) + Tf((I shr 1) > 0)", "TT"},
               });
}

// A Double or Single meeting a Currency computes in Double; a Currency with an integer stays Currency;
// a Single with an integer stays Single.
TEST(ScriptOperatorTypes, DoubleSingleAndCurrencyMeet) {
    ExpectRows("C: Currency; D: Double; S: Single; I: Integer;",
               {
                   {"C := 1; D := 3;", "FloatToStr(C / D)", "0.333333333333333"},
                   {"C := 3; D := 1;", "FloatToStr(D / C)", "0.333333333333333"},
                   {"C := 1; D := 0.00001;", "FloatToStr(C + D) + ' ' + FloatToStr(D + C)", "1.00001 1.00001"},
                   {"C := 1; D := 0.00001;", "FloatToStr(C - D) + ' ' + FloatToStr(D - C)", "0.99999 -0.99999"},
                   {"C := 346; D := 0.00001;", "FloatToStr(C * D) + ' ' + FloatToStr(D * C)", "0.00346 0.00346"},
                   {"C := -2.5; D := 0.00001;", "FloatToStr(C / D)", "-250000"},
                   {"C := 1; S := 3;", "FloatToStr(C / S) + ' ' + FloatToStr(S / C)", "0.333333333333333 3"},
                   {"C := 1; S := 0.1;", "FloatToStr(C * S)", "0.100000001490116"},
                   {"C := 1; I := 3;", "FloatToStr(C / I)", "0.3333"},
                   {"C := 2; I := 3;", "FloatToStr(I / C) + ' ' + FloatToStr(C * I)", "1.5 6"},
                   {"S := 0.1; I := 1;", "FloatToStr(S + I)", "1.10000002384186"},
                   {"S := 1; D := 3;", "FloatToStr(S / D)", "0.333333333333333"},
                   {"", "FloatToStr(Currency(1) / 3.0) + ' ' + FloatToStr(Currency(0.5) * 0.00001)",
                    "0.333333333333333 5E-6"},
                   {"C := 1; D := 3; C := C / D;", "FloatToStr(C)", "0.3333"},
                   {"C := 0.0001; D := 0.00005;", "Tf(C > D) + Tf(C * D > 0) + Tf(C * D < 0.00000001)", "TTT"},
                   {"C := 0.3333; D := 0.3333;", "Tf(C = D) + Tf(C <= D) + Tf(C < D + 0.00001)", "TTT"},
               });
}

// Unassigned equals only Unassigned and is below every other value but Null, compared as Variants or
// with a value of another type: E against X, then X against E, each as = <> < <= > >=.
TEST(ScriptOperatorTypes, UnassignedAgainstEveryKindOfValue) {
    const char* relations =
        "Tf(E = X) + Tf(E <> X) + Tf(E < X) + Tf(E <= X) + Tf(E > X) + Tf(E >= X) + '|' + "
        "Tf(X = E) + Tf(X <> E) + Tf(X < E) + Tf(X <= E) + Tf(X > E) + Tf(X >= E)";
    ExpectRows("E, X: Variant; L: Int64; C: Currency; W: WideString;",
               {
                   {"X := 0;", relations, "FTTTFF|FTFFTT"},
                   {"X := -1;", relations, "FTTTFF|FTFFTT"},
                   {"X := 1;", relations, "FTTTFF|FTFFTT"},
                   {"L := -5000000000; X := L;", relations, "FTTTFF|FTFFTT"},
                   {"X := -1.5;", relations, "FTTTFF|FTFFTT"},
                   {"C := 0; X := C;", relations, "FTTTFF|FTFFTT"},
                   {"X := '';", relations, "FTTTFF|FTFFTT"},
                   {"X := 'a';", relations, "FTTTFF|FTFFTT"},
                   {"W := ''; X := W;", relations, "FTTTFF|FTFFTT"},
                   {"X := False;", relations, "FTTTFF|FTFFTT"},
                   {"X := True;", relations, "FTTTFF|FTFFTT"},
                   {"X := Null;", relations, "FTFFTT|FTTTFF"},
                   {"X := Unassigned;", relations, "TFFTFT|TFFTFT"},
                   {"", "Tf(E = 0) + Tf(E < 0) + Tf(E = '') + Tf(E < '') + Tf(E < -1.5) + Tf(0 > E) + Tf(E = False)", "FTFTTTF"},
               });
}

// Variants of other kinds compared with each other: as numbers when both are numbers (True is -1), as
// text when both are text, a number against numeric text as numbers.
TEST(ScriptOperatorTypes, VariantsAgainstEachOther) {
    const char* relations = "Tf(V = W) + Tf(V < W) + Tf(V > W)";
    ExpectRows("V, W: Variant; L: Int64; C: Currency;",
               {
                   {"V := 3; W := 2.5;", relations, "FFT"},
                   {"L := 3; V := L; W := 3;", relations, "TFF"},
                   {"C := 2.5; V := C; W := 2.5;", relations, "TFF"},
                   {"V := True; W := 0;", relations, "FTF"},
                   {"V := True; W := -1;", relations, "TFF"},
                   {"V := 'b'; W := 'ab';", relations, "FFT"},
                   {"V := '10'; W := 9;", relations, "FFT"},
                   {"V := Null; W := Null;", relations, "TFF"},
                   {"V := Null; W := -1000;", relations, "FTF"},
               });
}

// and, or, xor, not: logical on Booleans (and True/False text), bitwise on integers; shl and shr;
// integer results that stay Int64 when an operand is one; div and mod that round floats first. Each
// result as its text and its VarType.
TEST(ScriptOperatorTypes, VariantOperatorResults) {
    ExpectRows("V, W: Variant; L: Int64; C: Cardinal; Cu: Currency;",
               {
                   {"V := 12; W := 10;", "VarText(V and W) + ', ' + VarText(V or W) + ', ' + VarText(V xor W)",
                    "8 3, 14 3, 6 3"},
                   {"V := True; W := False;", "VarText(V and W) + ', ' + VarText(V or W) + ', ' + VarText(V xor V)",
                    "False 11, True 11, False 11"},
                   {"V := True; W := 6;", "VarText(V and W)", "6 3"},
                   {"V := 'true'; W := False;", "VarText(V or W)", "True 11"},
                   {"V := 5000000000; W := 1;", "VarText(V and W)", "0 20"},
                   {"V := 2.5; W := 1;", "VarText(V or W)", "3 3"},
                   {"V := Null; W := True;", "VarText(V and W)", "Null 1"},
                   {"W := True;", "VarText(V or W) + ', ' + VarText(V and W)", "True 11, False 11"},
                   {"W := 5;", "VarText(V or W)", "5 3"},
                   {"V := True; W := 0;", "VarText(not V) + ', ' + VarText(not W)", "False 11, -1 3"},
                   {"V := 5000000000;", "VarText(not V)", "-5000000001 20"},
                   {"C := 0; V := C;", "VarText(not V)", "4294967295 19"},
                   {"V := True; W := 3;", "Tf(V and (W > 2)) + Tf(not V)", "TF"},
                   {"V := 1; W := 33;", "VarText(V shl W)", "2 3"},
                   {"L := 1; V := L; W := 33;", "VarText(V shl W)", "8589934592 20"},
                   {"V := -8; W := 0;", "VarText(V shr W) + ', ' + VarText(V shr 1)", "-8 3, 2147483644 3"},
                   {"C := 4294967295; V := C; W := 4;", "VarText(V shr W)", "268435455 19"},
                   {"V := 5000000000; W := 5000000000;", "VarText(V - W) + ', ' + VarText(V + W)",
                    "0 20, 10000000000 20"},
                   {"L := 7; V := L; W := 2;", "VarText(V * W) + ', ' + VarText(V div W) + ', ' + VarText(V mod W)",
                    "14 20, 3 20, 1 20"},
                   {"L := 7; V := L;", "VarText(-V)", "-7 20"},
                   {"V := 2147483647; W := 1;", "VarText(V + W) + ', ' + VarText(V - W)", "2147483648 20, 2147483646 3"},
                   {"C := 4294967295; V := C; W := 1;", "VarText(V - W)", "4294967294 20"},
                   {"V := 2.5; W := 1;", "VarText(V mod W)", "0 3"},
                   {"V := 7.5; W := 2;", "VarText(V div W) + ', ' + VarText(V mod W)", "4 3, 0 3"},
                   {"V := 6.5; W := 4;", "VarText(V div W) + ', ' + VarText(V mod W)", "1 3, 2 3"},
                   {"V := '7.5'; W := 2;", "VarText(V div W)", "4 3"},
                   {"Cu := 2.5; V := Cu; W := 2;", "VarText(V mod W)", "0 3"},
                   {"V := 10; W := 2.5;", "VarText(V div W)", "5 3"},
                   {"V := -7.5; W := 2;", "VarText(V div W) + ', ' + VarText(V mod W)", "-4 3, 0 3"},
               });
}

TEST(ScriptOperatorTypes, VariantOperatorsThatFail) {
    const std::vector<std::string> statements = {
        "V := 1E30; W := 2; U := V div W",          // no Int64 holds it
        "V := 1; W := 0; U := V / W",
        "V := 1; U := V / Unassigned",
        "V := 7.5; W := 0.4; U := V mod W",         // 0.4 rounds to 0
        "V := 'abc'; W := 1; U := V and W",
        "V := 1.5E300; U := not V",
    };
    script_test::ExpectEachFails("var V, W, U: Variant;", statements);
}

// FloatToStr: 15 significant digits, a value exactly halfway rounded away from zero; a Variant's text
// is the same.
TEST(ScriptOperatorTypes, FloatToStrRoundsTiesAwayFromZero) {
    const char* both = "FloatToStr(D) + ' ' + VarText(V)";
    ExpectRows("D: Double; V: Variant;",
               {
                   {"D := 100000000000002.5; V := D;", both, "100000000000003 100000000000003 5"},
                   {"D := -100000000000002.5; V := D;", both, "-100000000000003 -100000000000003 5"},
                   {"D := 123456789012344.5; V := D;", both, "123456789012345 123456789012345 5"},
                   {"D := 1234567890123445; V := D;", both, "1.23456789012345E15 1.23456789012345E15 5"},
                   {"D := 1125899906842625; V := D;", both, "1.12589990684263E15 1.12589990684263E15 5"},
                   {"D := 999999999999999.5; V := D;", both, "1E15 1E15 5"},
                   {"D := 100000000000002.4; V := D;", both, "100000000000002 100000000000002 5"},
                   {"D := 2.5; V := D;", both, "2.5 2.5 5"},
                   {"", "FloatToStr(100000000000002.5) + ' ' + FloatToStr(-1234567890123445.0)",
                    "100000000000003 -1.23456789012345E15"},
               });
}

// A Double becomes a Currency as the decimal number that it stands for, rounded half to even to four
// decimals: the same from a constant, a Double variable and a Variant holding the Double.
TEST(ScriptOperatorTypes, DoubleToCurrencyRoundsTheDecimalHalfToEven) {
    struct Conversion {
        const char* literal;
        const char* expected;
    };
    const Conversion conversions[] = {
        {"0.00005", "0"},           {"0.00015", "0.0002"},      {"0.00025", "0.0002"},
        {"0.00035", "0.0004"},      {"-0.00025", "-0.0002"},    {"-0.00015", "-0.0002"},
        {"1.00005", "1"},           {"2.00015", "2.0002"},      {"123456789.00005", "123456789"},
        {"0.123450001", "0.1235"},  {"0.12344999", "0.1234"},   {"0.33335", "0.3334"},
        {"1E-300", "0"},            {"0.000049999", "0"},       {"0.000050001", "0.0001"},
        {"100000000000.00005", "100000000000"},                 {"99999999999.99995", "100000000000"},
    };
    std::vector<std::string> texts;
    std::vector<Row> rows;
    texts.reserve(3 * std::size(conversions));
    for (const Conversion& c : conversions) {
        texts.push_back(std::string("C := ") + c.literal + "; D := " + c.literal + "; K := D; V := D; M := V;");
        texts.push_back("FloatToStr(C) + ' ' + FloatToStr(K) + ' ' + FloatToStr(M)");
        texts.push_back(std::string(c.expected) + " " + c.expected + " " + c.expected);
    }
    for (std::size_t i = 0; i < std::size(conversions); ++i) {
        rows.push_back(Row{texts[3 * i].c_str(), texts[3 * i + 1].c_str(), texts[3 * i + 2].c_str()});
    }
    ExpectRows("C, K, M: Currency; D: Double; V: Variant;", rows);
    // A large value whose double holds fewer than four decimals: the decimal it stands for, not its
    // binary expansion (900000000000000.125).
    ExpectRows("C: Currency; D: Double;",
               {{"D := 900000000000000.1; C := D; C := C - 900000000000000;", "FloatToStr(C)", "0.1"}});
}

}  // namespace
