// Bracketing and the safeguarded Newton iteration.
#include <gtest/gtest.h>

#include <cmath>

#include "numeric/roots.h"

using namespace vireo;

namespace {

// f(x) = x² − p0, whose root the parameter block places.
void square_minus_p0(double x, double* f, double* df)
{
    double p0, p1, p2, p3, p4;
    root_params_get(&p0, &p1, &p2, &p3, &p4);
    *f = x * x - p0;
    *df = 2.0 * x;
}

void set_p0(double value)
{
    const double zero = 0.0;
    root_params_set(&value, &zero, &zero, &zero, &zero);
}

// f(x) = (x − 1)(x − 2)(x − 3).
void three_roots(double x, double* f, double* df)
{
    *f = (x - 1.0) * (x - 2.0) * (x - 3.0);
    *df = 3.0 * x * x - 12.0 * x + 11.0;
}

}  // namespace

TEST(RootParams, SetAndGetCarryFiveValues)
{
    const double in[5] = {1.5, -2, 3e10, 0, 7};
    EXPECT_EQ(root_params_set(&in[0], &in[1], &in[2], &in[3], &in[4]), 1);
    double out[5] = {};
    EXPECT_EQ(root_params_get(&out[0], &out[1], &out[2], &out[3], &out[4]), 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], in[i]);
}

TEST(RootNewtonSafe, FindsTheRootInsideABracket)
{
    set_p0(2.0);
    EXPECT_NEAR(root_newton_safe(1.0, 2.0, square_minus_p0), std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(root_newton_safe(2.0, 1.0, square_minus_p0), std::sqrt(2.0), 1e-3);  // ends either way round
}

// Started next to the root the iteration ends within its tolerance of the
// same root in fewer evaluations; a start outside the bracket, or not a
// number, starts from the middle as root_newton_safe does.
TEST(RootNewtonSafe, FromAFirstEstimate)
{
    static int evaluations = 0;
    const root_function counted = [](double x, double* f, double* df) {
        ++evaluations;
        square_minus_p0(x, f, df);
    };
    set_p0(2.0);
    evaluations = 0;
    const double fromMiddle = root_newton_safe(1.0, 100.0, counted);
    const int middleEvaluations = evaluations;
    evaluations = 0;
    const double fromEstimate = root_newton_safe_from(1.0, 100.0, 1.4, counted);
    EXPECT_NEAR(fromEstimate, std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(fromMiddle, std::sqrt(2.0), 1e-3);
    EXPECT_LT(evaluations, middleEvaluations);
    for (double outside : {0.5, 150.0, std::nan("")})
        EXPECT_EQ(root_newton_safe_from(1.0, 100.0, outside, square_minus_p0),
                  root_newton_safe(1.0, 100.0, square_minus_p0));
    EXPECT_EQ(root_newton_safe_from(3.0, 5.0, 4.0, square_minus_p0), 0.0);  // no sign change
}

TEST(RootNewtonSafe, NoStrictSignChangeGivesZero)
{
    set_p0(4.0);
    EXPECT_EQ(root_newton_safe(2.0, 5.0, square_minus_p0), 0.0);  // root exactly at an end
    EXPECT_EQ(root_newton_safe(0.0, 2.0, square_minus_p0), 0.0);
    EXPECT_EQ(root_newton_safe(3.0, 5.0, square_minus_p0), 0.0);  // no sign change
}

TEST(RootBracketExpand, WidensUntilTheSignChanges)
{
    set_p0(100.0);
    double lo = 1.0, hi = 2.0;
    ASSERT_EQ(root_bracket_expand(square_minus_p0, &lo, &hi), 1);
    // The upper value grows by 1.1, 1.2, 1.3, ... until it passes 10.
    EXPECT_GT(hi, 10.0);
    EXPECT_LT(lo, 10.0);

    // Equal values: the lower one starts at half.
    set_p0(2.0);
    lo = hi = 2.0;
    ASSERT_EQ(root_bracket_expand(square_minus_p0, &lo, &hi), 1);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 2.0);

    // No sign change anywhere: 500 passes, then 0.
    set_p0(-1.0);
    lo = 1.0, hi = 2.0;
    EXPECT_EQ(root_bracket_expand(square_minus_p0, &lo, &hi), 0);
}

TEST(RootBracketSplit, CountsTheSignChangesUpToTheWantedNumber)
{
    double lower[5] = {}, upper[5] = {};
    struct Case {
        double x1, x2;
        int n, wanted, found;
    } cases[] = {
        {0.75, 3.75, 6, 4, 3},  // all three roots, each in its own step
        {0.75, 3.75, 6, 2, 2},  // stops at the wanted number
        {0.7, 1.9, 3, 4, 1},     // one sign change: one bracket, count 1
        {1.25, 3.75, 5, 0, 0},  // wanted 0: stops after the first step, though 2 and 3 follow
    };
    for (const Case& c : cases) {
        int count = c.wanted;
        root_bracket_split(three_roots, c.x1, c.x2, c.n, lower, upper, &count);
        EXPECT_EQ(count, c.found) << c.x1 << ".." << c.x2 << " wanted " << c.wanted;
        for (int i = 1; i <= count; ++i) {
            EXPECT_LT(lower[i], static_cast<double>(i)) << i;
            EXPECT_GT(upper[i], static_cast<double>(i)) << i;
        }
    }
}
