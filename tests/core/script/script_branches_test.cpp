// Conditions and case statements: the compiler turns them into jumps (and, or and not into jumps of their
// own, a case over close labels into one jump through a table), so each shape is checked against what
// the same logic gives in C++, over every input that reaches a different path.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "script_test_util.h"

namespace {

using Ranges = std::vector<std::pair<std::int64_t, std::int64_t>>;

struct CaseShape {
    const char* name;
    const char* type;      // of the selector
    const char* selector;  // how the case reads it: X a local, G a global, P a var parameter
    std::vector<Ranges> arms;
    bool hasElse;
    std::vector<std::int64_t> values;
};

std::string Label(const char* type, std::int64_t v) {
    if (std::string(type) == "Char") return "#" + std::to_string(v);
    // The literal -9223372036854775808 is out of range; its expression is not.
    if (v == INT64_MIN) return "(-9223372036854775807 - 1)";
    return std::to_string(v);
}

const CaseShape kShapes[] = {
    {"DenseLabelsWithRangesAndElse", "Integer", "X", {{{0, 0}}, {{1, 4}}, {{5, 5}, {7, 7}, {9, 9}}}, true,
     {-1, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 16, -2147483647 - 1, 2147483647}},
    {"DenseNegativeLabelsWithoutElse", "Integer", "X", {{{-3, -1}}, {{0, 0}}, {{2, 2}, {4, 4}}}, false,
     {-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5}},
    {"SparseLabels", "Integer", "X", {{{1, 1}}, {{1000, 1000}}, {{1000000, 1000000}}, {{-7, -7}}}, true,
     {0, 1, 2, 999, 1000, 1001, 1000000, -7, -8}},
    {"RangesLastInTheirArm", "Integer", "X", {{{10, 20}, {30, 40}}, {{25, 25}}}, true,
     {9, 10, 15, 20, 21, 25, 29, 30, 40, 41}},
    {"AnEmptyRangeLabelsNothing", "Integer", "X", {{{5, 1}}, {{1, 1}, {2, 2}, {3, 3}}, {{4, 4}}}, true,
     {0, 1, 2, 3, 4, 5}},
    {"AGlobalSelector", "Integer", "G", {{{0, 1}}, {{2, 2}}, {{3, 3}}, {{5, 6}}}, true, {-1, 0, 1, 2, 3, 4, 5, 6, 7}},
    {"AVarParameterSelector", "Integer", "P", {{{0, 1}}, {{2, 2}}, {{3, 3}}, {{5, 6}}}, false, {-1, 0, 1, 2, 3, 4, 5, 6, 7}},
    {"AnExpressionSelector", "Integer", "X * 2 - X", {{{0, 1}}, {{2, 2}}, {{3, 3}}}, true, {-1, 0, 1, 2, 3, 4}},
    // Values that differ from a label by a multiple of 2^32 must not meet it in a table of 32-bit words.
    {"Int64NearLabelsAndFarValues", "Int64", "X", {{{0, 0}}, {{1, 3}}, {{4, 4}}}, true,
     {0, 1, 3, 4, 5, 4294967296, 4294967297, 4294967300, -4294967296, INT64_MIN, INT64_MAX}},
    {"Int64LabelsBeyond32Bits", "Int64", "X", {{{2147483647, 2147483648}}, {{-2147483649, -2147483648}}, {{0, 0}}}, true,
     {2147483646, 2147483647, 2147483648, 2147483649, -2147483648, -2147483649, -2147483650, 0}},
    {"CardinalAboveIntegerRange", "Cardinal", "X", {{{4294967294, 4294967295}}, {{0, 0}}, {{1, 1}}, {{2, 2}}}, true,
     {0, 1, 2, 3, 2147483648, 4294967294, 4294967295}},
    {"ByteFullSpan", "Byte", "X", {{{0, 0}}, {{1, 127}}, {{128, 254}}, {{255, 255}}}, false, {0, 1, 127, 128, 200, 254, 255}},
    {"CharLabels", "Char", "X", {{{65, 70}}, {{97, 97}}, {{48, 57}}, {{32, 32}}}, true, {32, 33, 48, 57, 64, 65, 70, 71, 97, 98}},
};

void PrintTo(const CaseShape& c, std::ostream* os) { *os << c.name; }

class ScriptCase : public ::testing::TestWithParam<CaseShape> {};

// Each value goes through the case; the arm it takes is compared with the first arm whose labels hold it.
TEST_P(ScriptCase, TakesTheArmOfTheFirstMatchingLabel) {
    const CaseShape& c = GetParam();
    std::string type = c.type;
    std::string arms;
    for (std::size_t a = 0; a < c.arms.size(); ++a) {
        std::string labels;
        for (auto [lo, hi] : c.arms[a]) {
            if (!labels.empty()) labels += ", ";
            labels += Label(c.type, lo) + (lo == hi ? "" : ".." + Label(c.type, hi));
        }
        arms += "    " + labels + ": S := S + '" + std::to_string(a) + "';\n";
    }
    if (c.hasElse) arms += "  else\n    S := S + 'e';\n";
    std::string source = "var S: String; G: " + type + ";\n" + "procedure Test(var P: " + type + ");\nvar X: " +
                         type + ";\nbegin\n  X := P; G := P;\n  case " + c.selector + " of\n" + arms +
                         "  end;\n  S := S + ' ';\nend;\nprocedure Run;\nvar V: " + type + ";\nbegin\n  S := '';\n";
    std::string expected;
    for (std::int64_t v : c.values) {
        source += "  V := " + Label(c.type, v) + "; Test(V);\n";
        std::string taken = c.hasElse ? "e" : "";
        for (std::size_t a = 0; a < c.arms.size(); ++a) {
            bool hit = false;
            for (auto [lo, hi] : c.arms[a]) hit = hit || (lo <= v && v <= hi);
            if (hit) {
                taken = std::to_string(a);
                break;
            }
        }
        expected += taken + " ";
    }
    source += "  Print(S);\nend;\n";
    script_test::Engine e;
    ASSERT_TRUE(e.Compile(source)) << e.FirstMessage() << "\n" << source;
    e.Call("Run");
    EXPECT_EQ(e.printed, std::vector<std::string>{expected}) << source;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScriptCase, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<CaseShape>& info) { return std::string(info.param.name); });

// Only one arm runs, even when it changes the selector to another arm's label, and the else part runs
// once after no arm.
TEST(ScriptCaseArms, AnArmThatChangesTheSelectorEndsTheCase) {
    script_test::Engine e;
    ASSERT_TRUE(e.Compile("procedure Run;\nvar X, I: Integer; S: String;\nbegin\n  S := '';\n"
                          "  for I := 0 to 4 do\n  begin\n    X := I;\n    case X of\n      0: begin S := S + 'a'; X := 1; end;\n"
                          "      1: begin S := S + 'b'; X := 2; end;\n      2, 3: begin S := S + 'c'; X := 0; end;\n"
                          "    else\n      S := S + 'e'; X := 0;\n    end;\n    S := S + IntToStr(X);\n  end;\n  Print(S);\nend;\n"))
        << e.FirstMessage();
    e.Call("Run");
    EXPECT_EQ(e.printed, std::vector<std::string>{"a1b2c0c0e0"});
}

// Conditions over three Boolean functions that record their calls: which function runs, in which order,
// and where control goes must be what short-circuit evaluation gives, in every statement that branches
// and in a plain assignment.
struct Condition {
    const char* pascal;
    bool (*cpp)(const std::function<bool(char)>& f);
};

const Condition kConditions[] = {
    {"A and B", [](const std::function<bool(char)>& f) { return f('a') && f('b'); }},
    {"A or B", [](const std::function<bool(char)>& f) { return f('a') || f('b'); }},
    {"not A", [](const std::function<bool(char)>& f) { return !f('a'); }},
    {"not (A and B) or C", [](const std::function<bool(char)>& f) { return !(f('a') && f('b')) || f('c'); }},
    {"(A or B) and not C", [](const std::function<bool(char)>& f) { return (f('a') || f('b')) && !f('c'); }},
    {"A and (B or C)", [](const std::function<bool(char)>& f) { return f('a') && (f('b') || f('c')); }},
    {"not (not A or not B)", [](const std::function<bool(char)>& f) { return !(!f('a') || !f('b')); }},
    {"(A and B) or (not A and C)", [](const std::function<bool(char)>& f) { return (f('a') && f('b')) || (!f('a') && f('c')); }},
    {"(A = B) or C", [](const std::function<bool(char)>& f) {
         bool a = f('a');
         return a == f('b') || f('c');
     }},
    {"A xor B and C", [](const std::function<bool(char)>& f) {
         bool a = f('a');
         bool b = f('b');
         return a != (b && f('c'));
     }},
    {"not not (A or B or C)", [](const std::function<bool(char)>& f) { return f('a') || f('b') || f('c'); }},
};

TEST(ScriptConditions, EvaluateAndBranchAsShortCircuitLogicDoes) {
    const char* statements[] = {
        "if <c> then S := S + 'T' else S := S + 'F';",
        "K := 0; while <c> do begin K := K + 1; if K = 2 then Break; end; S := S + IntToStr(K);",
        "K := 0; repeat K := K + 1; if K = 2 then Break; until <c>; S := S + IntToStr(K);",
        "R := <c>; if R then S := S + 'T' else S := S + 'F';",
    };
    std::string source =
        "var S: String; VA, VB, VC: Boolean;\nfunction A: Boolean;\nbegin\n  S := S + 'a';\n  Result := VA;\nend;\n"
        "function B: Boolean;\nbegin\n  S := S + 'b';\n  Result := VB;\nend;\n"
        "function C: Boolean;\nbegin\n  S := S + 'c';\n  Result := VC;\nend;\nprocedure Run;\nvar K: Integer; R: Boolean;\nbegin\n";
    std::vector<std::string> expected;
    for (const Condition& c : kConditions) {
        for (int s = 0; s < 4; ++s) {
            for (int bits = 0; bits < 8; ++bits) {
                bool in[3] = {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
                std::string stmt = statements[s];
                stmt.replace(stmt.find("<c>"), 3, c.pascal);
                source += "  S := ''; VA := " + std::string(in[0] ? "True" : "False") + "; VB := " +
                          (in[1] ? "True" : "False") + "; VC := " + (in[2] ? "True" : "False") + ";\n  " + stmt +
                          "\n  Print(S);\n";
                std::string calls;
                auto f = [&](char name) {
                    calls += name;
                    return in[name - 'a'];
                };
                bool r = c.cpp(f);
                if (s == 0 || s == 3) {
                    expected.push_back(calls + (r ? "T" : "F"));
                } else if (s == 1) {
                    // true: two passes of the condition, then Break; false: none
                    expected.push_back(r ? calls + calls + "2" : calls + "0");
                } else {
                    // true: one pass; false: the second pass breaks before the condition
                    expected.push_back(r ? calls + "1" : calls + "2");
                }
            }
        }
    }
    source += "end;\n";
    script_test::Engine e;
    ASSERT_TRUE(e.Compile(source)) << e.FirstMessage();
    e.Call("Run");
    EXPECT_EQ(e.printed, expected);
}

// Relations of integer locals joined by and, or and not, over values on both sides of each bound.
TEST(ScriptConditions, RelationsJoinedByLogicalOperators) {
    struct Relation {
        const char* pascal;
        bool (*cpp)(int n, int m);
    };
    const Relation relations[] = {
        {"(N = 10) or (N = 12)", [](int n, int) { return n == 10 || n == 12; }},
        {"(N >= 3) and (N <= 6)", [](int n, int) { return n >= 3 && n <= 6; }},
        {"not ((N > 3) and (N < 8)) or (N = 5)", [](int n, int) { return !(n > 3 && n < 8) || n == 5; }},
        {"(N < M) and not (N <> 4) or (M = 0)", [](int n, int m) { return (n < m && !(n != 4)) || m == 0; }},
        {"(N + 1 > M) or (N * 2 = M) and (N > 0)", [](int n, int m) { return n + 1 > m || (n * 2 == m && n > 0); }},
        // a computed value against a constant, each relation both ways round
        {"(N mod 3 = 0) or (N * 2 > 17) or (N - 1 <> 5) and (N + 0 < 3)",
         [](int n, int) { return n % 3 == 0 || n * 2 > 17 || (n - 1 != 5 && n + 0 < 3); }},
        {"not ((N div 2 <= 3) and (N + M >= 4))", [](int n, int m) { return !(n / 2 <= 3 && n + m >= 4); }},
    };
    std::string source = "procedure Run;\nvar N, M: Integer; S: String;\nbegin\n";
    std::vector<std::string> expected;
    for (const Relation& r : relations) {
        source += "  S := '';\n  for M := 0 to 6 do\n    for N := 0 to 13 do\n      if " + std::string(r.pascal) +
                  " then S := S + '1' else S := S + '0';\n  Print(S);\n";
        std::string e;
        for (int m = 0; m <= 6; ++m) {
            for (int n = 0; n <= 13; ++n) e += r.cpp(n, m) ? '1' : '0';
        }
        expected.push_back(e);
    }
    source += "end;\n";
    script_test::Engine e;
    ASSERT_TRUE(e.Compile(source)) << e.FirstMessage();
    e.Call("Run");
    EXPECT_EQ(e.printed, expected);
}

}  // namespace
