// Values that must keep their value and type wherever they travel: constants of every type, Single and
// Currency storage, dynamic arrays shared by reference, ordinals at their type's bounds, Variants meeting
// Booleans, text, Null and Unassigned; and names that scripts may reuse. Each script's procedure Run prints
// what it computed; the expected lines are what a Pascal programmer expects of the same code.
#include <gtest/gtest.h>

#include "script_test_util.h"

namespace {

struct Case {
    const char* name;
    const char* script;  // declares procedure Run
    std::vector<std::string> printed;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ScriptValues : public ::testing::TestWithParam<Case> {};

TEST_P(ScriptValues, PrintsWhatItShould) {
    const Case& c = GetParam();
    script_test::Engine e;
    ASSERT_TRUE(e.Compile(c.script)) << e.FirstMessage();
    e.Call("Run");
    EXPECT_EQ(e.printed, c.printed);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// Untyped and typed constants: the value and the type of the expression that declares them.
const Case kConstants[] = {
    {"FloatsKeepTheirValue",
     "const Half = 0.5; Big = 1.5E300; Neg = -Half; Sum = Half + 2; Ratio = 7 / 2; Local = 3;\n"
     "procedure Run;\n"
     "const Inner = Half * Local;\n"
     "var D: Double;\n"
     "begin\n"
     "  D := Half; Print(FloatToStr(D) + ' ' + FloatToStr(Big) + ' ' + FloatToStr(Neg));\n"
     "  Print(FloatToStr(Sum) + ' ' + FloatToStr(Ratio) + ' ' + FloatToStr(Inner));\n"
     "  if (Half > 0.4) and (Neg < 0) then Print('compared');\n"
     "  Print(IntToStr(Round(Sum * 4)));\n"
     "end;\n",
     {"0.5 1.5E300 -0.5", "2.5 3.5 1.5", "compared", "10"}},
    {"OrdinalsAndTextKeepTheirType",
     "type TE = (ea, eb, ec);\n"
     "const Huge = 9000000000000; Card = 4000000000; Last = ec; Ch = 'x'; Code = #65; Text = 'ab' + 'cd';\n"
     "  Both = Huge + Card; Yes = not False;\n"
     "procedure Run;\n"
     "var I: Int64; C: Cardinal; E: TE; X: Char;\n"
     "begin\n"
     "  I := Huge; C := Card; E := Last; X := Ch;\n"
     "  Print(IntToStr(I) + ' ' + IntToStr(C) + ' ' + IntToStr(Ord(E)) + ' ' + X + Code + ' ' + Text);\n"
     "  Print(IntToStr(Both) + ' ' + IntToStr(Card * 2));\n"
     "  if Yes and (Last = ec) and (Succ(eb) = Last) then Print('typed');\n"
     "end;\n",
     {"9000000000000 4000000000 2 xA abcd", "9004000000000 8000000000", "typed"}},
    {"TypedConstantsTakeTheirDeclaredType",
     "const S: Single = 0.1; C: Currency = 1.23456; B: Byte = 200; D: Double = 1;\n"
     "procedure Run;\n"
     "begin\n"
     "  Print(FloatToStr(S) + ' ' + FloatToStr(C) + ' ' + IntToStr(B + 100) + ' ' + FloatToStr(D / 4));\n"
     "end;\n",
     {"0.100000001490116 1.2346 300 0.25"}},
};

INSTANTIATE_TEST_SUITE_P(Constants, ScriptValues, ::testing::ValuesIn(kConstants), CaseName);

}  // namespace
