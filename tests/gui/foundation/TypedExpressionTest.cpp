/*
 * Checks that typed text yields a value only when it holds a complete arithmetic expression with a
 * finite result; plain numbers such as "12", units, unknown syntax and division by zero give an
 * empty optional.
 */
#include <gtest/gtest.h>

#include "gui/foundation/TypedExpression.h"

TEST (TypedExpression, ArithmeticIsEvaluatedAndEverythingElseLeftToTheCaller)
{
    struct Case
    {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"440*2", 880.0}, {"(3+4)/2", 3.5}, {"5 - 2", 3.0},  {"  10/4  ", 2.5}, {"1+1", 2.0},
        {"-3+1", -2.0},   {"2*-3", -6.0},   {"-3", {}},      {"12", {}},        {"1.5", {}},
        {"1/0", {}},      {"1e3", {}},      {"1+1 kHz", {}}, {"12 Hz", {}},     {"(3+4", {}},
        {"", {}},         {"   ", {}},      {"0/0", {}},     {"2**3", {}},      {"sin(1)", {}},
    };
    for (const auto& c : cases)
    {
        const auto value = qs::gui::evaluateTypedExpression (c.text);
        // Stops on a mismatch before either optional is read.
        ASSERT_EQ (value.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (value)
        {
            EXPECT_DOUBLE_EQ (*value, *c.value) << c.text;
        }
    }
}
