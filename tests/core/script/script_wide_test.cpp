// Edges of the wider language that the conformance corpus does not reach: Float text at its limits,
// values that are no number (always a run-time error, never NAN or INF in a variable), Variant
// conversions that fail, sets over the whole Byte range, and a case on a WideString that holds
// characters outside the code page.
#include <gtest/gtest.h>

#include "script_test_util.h"

namespace {

struct Case {
    const char* name;
    const char* body;  // the statements of procedure Run
    std::vector<std::string> printed;
};

const Case kPrinting[] = {
    {"FloatTextAtItsEdges",
     "  D := 0; Print(FloatToStr(D));\n"
     "  D := -D; Print(FloatToStr(D));\n"               // negative zero prints as 0
     "  D := 0; D := D * -1; Print(FloatToStr(D));\n"
     "  Print(FloatToStr(999999999999999) + ' ' + FloatToStr(1E15) + ' ' + FloatToStr(-1E16));\n"
     "  Print(FloatToStr(123456789012345.6) + ' ' + FloatToStr(0.1 + 0.2));\n"
     "  Print(FloatToStr(StrToFloat('4.9E-324')) + ' ' + FloatToStr(StrToFloat('2.2250738585072014E-308')));\n"
     "  Print(FloatToStr(StrToFloat('1.7976931348623157E308')) + ' ' + FloatToStr(0.00001) + ' ' + FloatToStr(0.000001));\n",
     {"0", "0", "0", "999999999999999 1E15 -1E16", "123456789012346 0.3",
      "4.94065645841247E-324 2.2250738585072E-308", "1.79769313486232E308 0.00001 1E-6"}},
    {"SetsOverTheWholeByteRange",
     "  S := [0..255]; N := 0;\n"
     "  for I := 0 to 255 do begin B := I; if B in S then N := N + 1; end;\n"
     "  Print(IntToStr(N));\n"
     "  Exclude(S, 0); Exclude(S, 255); Exclude(S, 128);\n"
     "  if not (0 in S) and not (255 in S) and (254 in S) and (1 in S) then Print('edges out');\n"
     "  if (S * [0, 128, 255]) = [] then Print('disjoint');\n"
     "  if [1..127, 129..254] = S then Print('equal');\n"
     "  T := [0..255] - S; if (T = [0, 128, 255]) and (T <= [0..255]) and ([0..255] >= T) then Print('difference');\n"
     "  if not (256 in [0..255]) and not (-1 in [0..255]) then Print('outside');\n"
     "  Include(S, 300); Exclude(S, -5); if S = [1..127, 129..254] then Print('ignored');\n",
     {"256", "edges out", "disjoint", "equal", "difference", "outside", "ignored"}},
    {"VariantNullAndUnassignedInArithmetic",
     "  V := Null; W := V + 1; Print(IntToStr(VarType(W)));\n"
     "  V := Unassigned; W := V + 1; Print(IntToStr(W));\n"
     "  V := Unassigned; W := V + 'x'; S2 := W; Print(S2);\n"
     "  V := '2'; W := V * 3; Print(IntToStr(W));\n"
     "  if Null = Null then Print('null = null');\n"
     "  V := Null; if not (V = 1) and (V <> 1) then Print('null <> 1');\n",
     {"1", "1", "x", "6", "null = null", "null <> 1"}},
};

const char* kDeclarations =
    "procedure Run;\n"
    "var D: Double; S, T: set of Byte; B: Byte; I, N: Integer; V, W: Variant; S2: String;\n"
    "begin\n";

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ScriptWide : public ::testing::TestWithParam<Case> {};

TEST_P(ScriptWide, PrintsWhatItShould) {
    const Case& c = GetParam();
    script_test::Engine e;
    ASSERT_TRUE(e.Compile(std::string(kDeclarations) + c.body + "end;\n")) << e.FirstMessage();
    e.Call("Run");
    EXPECT_EQ(e.printed, c.printed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptWide, ::testing::ValuesIn(kPrinting),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Each statement must end its call with a run-time error; the next one runs in a fresh call.
TEST(ScriptWideErrors, NoNumberAndFailedConversionsAreRuntimeErrors) {
    const std::vector<std::string> statements = {
        "D := -1; D := Sqrt(D)",                 // NAN
        "D := 0; D := 1 / D",                    // INF
        "D := 0; D := D / D",                    // NAN
        "D := 1E300; D := D * 1E300",            // overflow
        "D := StrToFloat('NAN')",
        "D := StrToFloat('INF')",
        "D := StrToFloat('1.5x')",
        "D := StrToFloat('')",
        "D := 1E300; I := Round(D)",             // no Int64 holds it
        "V := Null; I := V",
        "V := Null; S2 := V",
        "V := 'abc'; D := V",
        "V := 'maybe'; Bo := V",
        "V := 'ab'; C := V",
        "V := 7; W := 0; V := V div W",
    };
    script_test::ExpectEachFails("var D: Double; I: Integer; V, W: Variant; S2: String; Bo: Boolean; C: Char;", statements);
}

// A literal label is String text in the code page; a selector with characters the code page cannot hold
// must not match the label that those characters would turn into ('?').
TEST(ScriptWideCase, WideSelectorOutsideTheCodePageMatchesOnlyItself) {
    script_test::Engine e;
    e.extraHosts = [](script::TPSScript& s) {
        s.AddFunction("function Han: WideString;", [](script::HostCall& c) { c.SetResultWideString(u"\u4E2D\u6587"); });
        s.AddFunction("function Latin: WideString;", [](script::HostCall& c) { c.SetResultWideString(u"caf\u00E9"); });
    };
    ASSERT_TRUE(e.Compile(
        "function Kind(const W: WideString): String;\nbegin\n  case W of\n    '?\?': Result := 'question marks';\n"
        "    'caf'#233: Result := 'cafe';\n  else\n    Result := 'other';\n  end;\nend;\n"
        "procedure Run;\nbegin\n  Print(Kind(Han) + ' ' + Kind(Latin) + ' ' + Kind('?\?'));\n"
        "  if Kind(Han + Han) = 'other' then Print('longer');\nend;\n"))
        << e.FirstMessage();
    e.Call("Run");
    EXPECT_EQ(e.printed, (std::vector<std::string>{"other cafe question marks", "longer"}));
}

}  // namespace

namespace {

// Scripts that the reference engine accepts by accident and that we reject, each with the line of the
// first error.
struct Rejected {
    const char* name;
    const char* script;
    int line;
};

const Rejected kRejected[] = {
    {"SlashGivesAFloat", "procedure Run;\nvar I: Integer;\nbegin\n  I := 7 / 2;\nend;\n", 4},
    {"DivOnAFloat", "procedure Run;\nvar D: Double;\nbegin\n  D := 7.5;\n  D := D div 2;\nend;\n", 5},
    {"OtherEnumeration",
     "type\n  TA = (a1, a2);\n  TB = (b1, b2);\nprocedure Run;\nvar A: TA;\nbegin\n  A := a1;\n  A := b2;\nend;\n", 8},
    {"IntegerLabelOnAnEnumeration",
     "type\n  TA = (a1, a2);\nprocedure Run;\nvar A: TA;\nbegin\n  case A of\n    a1: ;\n    1: ;\n  end;\nend;\n", 8},
    {"IntegerLabelOnAString",
     "procedure Run;\nvar S: String;\nbegin\n  case S of\n    'a': ;\n    1: ;\n  end;\nend;\n", 6},
    {"DuplicateLabel", "procedure Run;\nvar I: Integer;\nbegin\n  case I of\n    1, 2: ;\n    3, 2: ;\n  end;\nend;\n", 6},
    {"OverlappingRanges",
     "procedure Run;\nvar C: Char;\nbegin\n  case C of\n    'a'..'m': ;\n    'x', 'k'..'z': ;\n  end;\nend;\n", 6},
    {"DuplicateStringLabel",
     "procedure Run;\nvar S: String;\nbegin\n  case S of\n    'de', 'en': ;\n    'fr': ;\n    'en': ;\n  end;\nend;\n", 7},
    {"CharsForAnIntegerArray",
     "procedure P(A: array of Integer);\nbegin\nend;\nprocedure Run;\nbegin\n  P([1]);\n  P(['a', 'b']);\nend;\n", 7},
    {"VariantToASet",
     "type\n  TS = set of Byte;\nprocedure Run;\nvar S: TS; V: Variant;\nbegin\n  V := 1;\n  S := V;\nend;\n", 7},
    {"VariableAsACaseLabel",
     "procedure Run;\nvar I, J: Integer;\nbegin\n  case I of\n    J: ;\n  end;\nend;\n", 5},
};

void PrintTo(const Rejected& c, std::ostream* os) { *os << c.name; }

class ScriptWideRejects : public ::testing::TestWithParam<Rejected> {};

TEST_P(ScriptWideRejects, AtTheLineOfTheMistake) {
    const Rejected& c = GetParam();
    script_test::Engine e;
    ASSERT_FALSE(e.Compile(c.script));
    std::string message = e.FirstMessage();
    EXPECT_EQ(message.rfind("[Error] (" + std::to_string(c.line) + ":", 0), 0u) << message;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptWideRejects, ::testing::ValuesIn(kRejected),
                         [](const ::testing::TestParamInfo<Rejected>& info) { return std::string(info.param.name); });

}  // namespace
