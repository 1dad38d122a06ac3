/*
 * Checks the table's point lookups, its interval means and its roughness measure against curves
 * whose answers are known in closed form. Tables are built by makeTable, which samples a function
 * over the range and finalizes the result. The means are tested both inside the table and past its
 * ends, where the end value is held.
 */
#include "dsp/dynamics_eq/ShaperLookupTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using qs::dsp::ShaperLookupTable;

namespace
{
// A table of count intervals has count + 1 points, hence the inclusive loop bound. The function is
// called once per point from -range upwards, and finalize() follows after the last value is
// written.
ShaperLookupTable makeTable (int count, const std::function<double (double)>& f, double range = 1.0)
{
    ShaperLookupTable table;
    table.configure (range, count);
    for (int i = 0; i <= count; ++i)
        table.values[(size_t)i] = f (i * table.getStep() - range);
    table.finalize();
    return table;
}
} // namespace

TEST (ShaperLookupTable, ConstantTableGivesItsValueEverywhere)
{
    const auto table = makeTable (1024, [] (double) { return 0.5; });
    ShaperLookupTable::State state{7.0, true};
    // The pairs cover an interval inside the table, one spanning it whole, one of zero width past
    // the end, and one running backwards.
    for (const auto& [a, b] : {std::pair{-0.3, 0.8}, {-9.0, 12.0}, {3.0, 3.0}, {0.1, -40.0}})
    {
        EXPECT_DOUBLE_EQ (table.lookup (a), 0.5);
        EXPECT_NEAR (table.extendedMean (a, b), 0.5, 1e-12);
        state.previousInput = b;
        EXPECT_NEAR (table.process (true, state, a), 0.5, 1e-12);
    }
    EXPECT_NEAR (table.mean (-0.9, 0.7), 0.5, 1e-12);
}

TEST (ShaperLookupTable, IdentityMeansAreMidpointsAndHoldBeyondTheEnds)
{
    const auto table = makeTable (1024, [] (double x) { return x; });
    for (const auto& [a, b] : {std::pair{-1.0, 1.0}, {-0.37, 0.91}, {0.5, 0.5001}, {0.8, -0.2}})
        EXPECT_NEAR (table.mean (a, b), (a + b) / 2.0, 1e-12) << a << " " << b;
    // From 0.5 to 1 the mean is 0.75 over a width of 0.5, then 1 is held over a width of 2: (0.375
    // + 2) / 2.5 = 0.95.
    EXPECT_NEAR (table.extendedMean (0.5, 3.0), 0.95, 1e-12);
    EXPECT_DOUBLE_EQ (table.lookup (5.0), table.values.back());
    EXPECT_DOUBLE_EQ (table.lookup (-5.0), -1.0);
}

TEST (ShaperLookupTable, AntiderivativeMeansMatchTheAnalyticCurve)
{
    // tanh has the antiderivative log(cosh(x)); a 1024-interval table is accurate to ~1e-6.
    const auto table = makeTable (1024, [] (double x) { return std::tanh (2.0 * x); });
    const auto exactMean = [] (double a, double b)
    { return (std::log (std::cosh (2.0 * b)) - std::log (std::cosh (2.0 * a))) / (2.0 * (b - a)); };
    for (const auto& [a, b] : {std::pair{-0.9, 0.6}, {0.01, 0.3}, {-0.5, -0.45}, {0.2, 0.9}, {-1.0, 1.0}})
    {
        EXPECT_NEAR (table.mean (a, b), exactMean (a, b), 2e-6) << a << " " << b;
        EXPECT_NEAR (table.lookup (a), std::tanh (2.0 * a), 2e-6);
    }
    // Past the ends the curve holds its end value.
    const double end = std::tanh (2.0);
    const double expected = (exactMean (0.5, 1.0) * 0.5 + 2.0 * end) / 2.5;
    // The arguments run from high to low, so this also checks that the mean doesn't depend on
    // direction.
    EXPECT_NEAR (table.extendedMean (3.0, 0.5), expected, 2e-6);
}

TEST (ShaperLookupTable, ProcessUsesThePreviousInputOnlyWhenItHasOne)
{
    const auto table = makeTable (1024, [] (double x) { return x * x; });
    // The 0.9 must be ignored while the flag is false, leaving the point value 0.3² = 0.09.
    ShaperLookupTable::State fresh{0.9, false};
    EXPECT_NEAR (table.process (true, fresh, 0.3), 0.09, 1e-5);
    ShaperLookupTable::State travelled{0.9, true};
    // The mean of x² between 0.3 and 0.9 is 0.234 / 0.6 = 0.39, far from the point value.
    EXPECT_NEAR (table.process (true, travelled, 0.3), (0.729 - 0.027) / 3.0 / 0.6, 1e-5);
    EXPECT_NEAR (table.process (false, travelled, 0.3), 0.09, 1e-5);
}

TEST (ShaperLookupTable, RoughFractionSeparatesSmoothFromJaggedTables)
{
    EXPECT_EQ (makeTable (4096, [] (double x) { return 0.3 * x - 0.1; }).getRoughFraction(), 0.0);
    int sign = 1;
    // The captured sign flips on each call, so neighbouring points alternate between -1 and 1.
    const auto jagged = makeTable (4096, [&] (double) { return sign = -sign; });
    EXPECT_EQ (jagged.getRoughFraction(), 1.0);
    EXPECT_LE (makeTable (4096, [] (double x) { return std::tanh (5.0 * x); }).getRoughFraction(), 0.02);
    EXPECT_GT (makeTable (4096, [] (double x) { return std::sin (400.0 * x); }).getRoughFraction(), 0.02);

    ShaperLookupTable empty;
    EXPECT_EQ (empty.lookup (0.5), 0.0);
    EXPECT_EQ (empty.extendedMean (-1.0, 2.0), 0.0);
}
