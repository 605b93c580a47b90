// Integer arithmetic against a model: random expressions over Integer locals and constants (+ - * div
// mod, 32-bit wrapping, division truncating toward zero), each decided by a comparison, so that constant
// folding, the fused instructions and the plain ones all meet the same rules.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "script_test_util.h"

namespace {

// Writes 300 small Pascal functions as text while working out in C++ what each must return, then
// compiles them in one go and compares the results. Text and value grow together, each operation
// done in 64 bits and cut back to 32 before its parent uses it. One generator with a fixed seed
// supplies every draw, so adding or moving a draw changes all the programs after it.
std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

struct Gen {
    std::mt19937 rng;
    std::int32_t a, b, c;

    std::string Expr(int depth, std::int32_t* value) {
        // Depth 0 must end in a leaf, which bounds the recursion: a call with depth 4 yields at
        // most 16 leaves.
        if (depth == 0 || rng() % 10 < 3) {
            switch (rng() % 5) {
                case 0: *value = a; return "A";
                case 1: *value = b; return "B";
                case 2: *value = c; return "C";
                default: {
                    static const std::int32_t kConsts[] = {0, 1, 2, 3, 7, 17, -1, -5, 100, 2147483647, -2147483647, 1000003};
                    *value = kConsts[rng() % 12];
                    return *value < 0 ? "(" + std::to_string(*value) + ")" : std::to_string(*value);
                }
            }
        }
        std::int32_t x, y;
        // Separate statements fix the order of draws, left operand before right; inside one
        // expression C++ would leave it open.
        std::string l = Expr(depth - 1, &x);
        std::string r = Expr(depth - 1, &y);
        const char* ops[] = {"+", "-", "*", "div", "mod"};
        int op = static_cast<int>(rng() % 5);
        // A zero divisor turns div or mod into +, so neither the model nor the script divides by
        // zero.
        if (op >= 3 && y == 0) op = 0;
        switch (op) {
            case 0: *value = Wrap(std::int64_t{x} + y); break;
            case 1: *value = Wrap(std::int64_t{x} - y); break;
            case 2: *value = Wrap(std::int64_t{x} * y); break;
            // In 64 bits -2147483648 div -1 is 2147483648, which wraps to -2147483648; the same
            // division in 32 bits would overflow.
            case 3: *value = Wrap(std::int64_t{x} / y); break;
            default: *value = Wrap(std::int64_t{x} % y); break;
        }
        return "(" + l + " " + ops[op] + " " + r + ")";
    }
};

TEST(ScriptArithmetic, RandomExpressionsMatchTheModel) {
    Gen g{std::mt19937(12345), 0, 0, 0};
    std::string text;
    std::vector<std::int64_t> expected;
    for (int f = 0; f < 300; ++f) {
        g.a = static_cast<std::int32_t>(g.rng() % 200001) - 100000;
        g.b = static_cast<std::int32_t>(g.rng() % 101) - 50;
        static const std::int32_t kC[] = {0, 1, -1, 2147483647, -2147483647};
        g.c = kC[g.rng() % 5];
        std::int32_t v;
        std::string e = g.Expr(4, &v);
        static const char* kRel[] = {"=", "<>", "<", "<=", ">", ">="};
        int rel = static_cast<int>(g.rng() % 6);
        std::int32_t k = static_cast<std::int32_t>(g.rng() % 201) - 100;
        bool cond = rel == 0 ? v == k : rel == 1 ? v != k : rel == 2 ? v < k : rel == 3 ? v <= k : rel == 4 ? v > k : v >= k;
        text += "function F" + std::to_string(f) + ": Integer;\nvar A, B, C, R: Integer;\nbegin\n  A := " +
                std::to_string(g.a) + "; B := " + std::to_string(g.b) + "; C := " + std::to_string(g.c) +
                ";\n  R := " + e + ";\n  if R " + kRel[rel] + " " + std::to_string(k) +
                " then Result := R else Result := -R - 1;\nend;\n";
        // -v - 1 never equals v, so a wrong branch always shows: 5 gives -6.
        expected.push_back(cond ? v : Wrap(-std::int64_t{v} - 1));
    }
    script_test::Engine eng;
    ASSERT_TRUE(eng.Compile(text)) << eng.FirstMessage();
    for (int f = 0; f < 300; ++f) {
        EXPECT_EQ(std::get<std::int64_t>(eng.Call("F" + std::to_string(f))), expected[f]) << "F" << f;
    }
}

}  // namespace
