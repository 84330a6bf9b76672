// The closed-form cubic: its worked cases, the root it chooses, its message.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numeric/cubic.h"
#include "test_support.h"

using namespace vireo;

TEST(Cubic, WorkedCasesAndRootChoice)
{
    struct Case {
        const char* what;
        double a, b, c, expected, tolerance;
    } cases[] = {
        {"roots 1, 2, 3: nearest 1", -6, 11, -6, 1.0, 1e-7},
        {"roots 1, 1, 2", -4, 5, -2, 1.0, 1e-12},
        {"roots 1, 1, -2: the positive one", 0, -3, 2, 1.0, 1e-12},
        {"triple root 1", -3, 3, -1, 1.0, 1e-12},
        {"roots 0, 0, 1: the smaller non-negative", -1, 0, 0, 0.0, 1e-11},
        {"one real root 2, through prop_pow", 0, 0, -8, 1.9998, 5e-5},
        {"roots -1, -2, -3: nearest 1 though negative", 6, 11, 6, -1.0, 1e-7},
        {"roots 3, -1, -2: the only positive one", 0, -7, -6, 3.0, 1e-7},
        {"roots 0.5, 4, -1: of two positive, nearer 1", -3.5, -2.5, 2, 0.5, 1e-6},
        {"roots 0.2, 1.5, 3: all positive, nearest 1", -4.7, 5.4, -0.9, 1.5, 1e-6},
        {"one real root -2 (others complex): returned though negative", 2, 2, 4, -2.0, 1e-3},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(solve_cubic(c.a, c.b, c.c), c.expected, c.tolerance) << c.what;
}

TEST(Cubic, NotANumberGivesZeroAndTheOneMessage)
{
    vireo_test::MessageCapture capture;
    EXPECT_EQ(lib_math_solve_cubic(std::numeric_limits<double>::quiet_NaN(), 0, 0), 0.0);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0], "Unknown solution to cubic equation. ERROR!");
    // Every finite cubic yields a root, silently.
    EXPECT_NEAR(lib_math_solve_cubic(-6, 11, -6), 1.0, 1e-7);
    EXPECT_EQ(capture.messages().size(), 1u);
}

TEST(Cubic, HugeCoefficientsGiveTheRootOfTheScaledCubic)
{
    // From about 1e51 (a), 1e154 (b) or 1e102 (c) the closed form's powers
    // overflow; the same cubic scaled by s has its roots times s, chosen alike.
    const double s = std::ldexp(1.0, 200);
    struct Case {
        const char* what;
        double a, b, c, root, tolerance;
    } cases[] = {
        {"roots s, 2s, 3s: nearest 1", -6 * s, 11 * s * s, -6 * s * s * s, s, 1e-7},
        {"roots -s, -2s, -3s: nearest 1 though negative", 6 * s, 11 * s * s, 6 * s * s * s, -s, 1e-7},
        {"roots 3s, -s, -2s: the only positive one", 0, -7 * s * s, -6 * s * s * s, 3 * s, 1e-7},
        {"one real root 2s (prop_pow's digits, as for 2)", 0, 0, -8 * s * s * s, 2 * s, 2e-4},
        {"roots 0, 0, 1e300: the smaller non-negative, scaled", -1e300, 0, 0, 0.0, 0.0},
    };
    vireo_test::MessageCapture capture;
    for (const Case& c : cases) {
        const double root = lib_math_solve_cubic(c.a, c.b, c.c);
        if (c.root == 0.0) EXPECT_LT(std::fabs(root), 1e-11 * 1e300) << c.what;
        else EXPECT_NEAR(root / c.root, 1.0, c.tolerance) << c.what;
    }
    EXPECT_TRUE(capture.messages().empty());
}

TEST(Cubic, NoFiniteCoefficientsGiveANumberThatIsNotOne)
{
    const double values[] = {-1.7e308, -1e300, -1e200, -1e154, -1e100, -1e51, -1, 0,
                             1,        1e51,   1e100,  1e154,  1e200,  1e300, 1.7e308};
    vireo_test::MessageCapture capture;
    for (double a : values)
        for (double b : values)
            for (double c : values)
                EXPECT_TRUE(std::isfinite(lib_math_solve_cubic(a, b, c))) << a << ", " << b << ", " << c;
    // Digits elsewhere are the closed form's as written.
    EXPECT_EQ(lib_math_solve_cubic(0, 0, -8), 1.9997570573412837);
    // Coefficients that are not finite: 0 and the one message each.
    const double inf = std::numeric_limits<double>::infinity();
    const std::size_t before = capture.messages().size();
    EXPECT_EQ(lib_math_solve_cubic(inf, 0, 0), 0.0);
    EXPECT_EQ(lib_math_solve_cubic(0, -inf, 0), 0.0);
    EXPECT_EQ(capture.messages().size(), before + 2);
}
