/*
 * Checks the formula language from text to number. checkFormula compiles a text into a fixed
 * CompiledFormula, or reports a message and position; evaluate then runs that program on a set of
 * input variables and a random state that it advances. The tests cover operator rules, exact error
 * texts, constant folding, the size limits, repeatable randomness, and the settings read from
 * comment lines. Programs are cleared before their first use, since a failed compilation leaves
 * the old contents in place.
 */
#include <gtest/gtest.h>

#include "formula/FormulaEvaluator.h"
#include "formula/MathFormula.h"
#include "support/AllocationCounter.h"

#include <cmath>

using namespace qs::dsp::mathformula;

namespace
{
// Compiles and runs a text in one step. The random state is a by-value parameter, so its progress
// is lost and repeated calls start from the same point. A compile failure is recorded but does not
// stop the helper: the cleared program then evaluates to 0.
double evaluateText (const juce::String& text, const FormulaInputs& inputs = {},
                     std::uint32_t randomState = 0)
{
    CompiledFormula program;
    program.clear();
    const auto result = checkFormula (text, program);
    EXPECT_TRUE (result.ok) << text << ": " << result.message << " at " << result.errorPosition;
    return evaluate (program, inputs, randomState);
}

// The backtick, which the expected messages place around code samples.
const juce::String bq = juce::String::charToString ((juce::juce_wchar)0x60);

struct ValueCase
{
    const char* formula;
    double expected;
};

// Positions count characters from 1; 0 is used when the formula is empty and there is no character
// to point at.
struct ErrorCase
{
    juce::String formula;
    juce::String message;
    int position;
};
} // namespace

TEST (FormulaLanguage, FormulasEvaluateToTheirDocumentedValues)
{
    const double pi = 3.141592653589793;
    // Power binds tighter than minus and groups to the right: 2^3^2 = 2^9 = 512. The % operator
    // takes the divisor's sign, so 7 % -3 = 7 - 9 = -2, while rem keeps the dividend's. Bit
    // operators work on 32-bit integers: 4294967297 wraps to 1, and a shift by 33 acts as a shift
    // by 1. List indices drop the fraction and wrap around: index 5 in a list of three is 5 - 3 =
    // 2.
    const ValueCase cases[] = {
        {"-2^2", -4},
        {"2^-1", 0.5},
        {"2^3^2", 512},
        {"2 ** 3", 8},
        {"1 ? 2 : 3 ? 4 : 5", 2},
        {"0 ? 2 : 0 ? 4 : 5", 5},
        // The knobs a to d are input variables, which cannot be assigned, so these use other names.
        {"p = 1; p += 2; p * 10", 30},
        {"p = r = 3, p + r", 6},
        {"p = 1, r = 2,", 2},
        {"(q = 4; q * q)", 16},
        {"q = (q = 1) + 1", 2},
        {"2e3", 2000},
        {".5", 0.5},
        {"[1, 2, 3][5]", 3},
        {"7 % 3", 1},
        {"-7 % 3", 2},
        {"7 % -3", -2},
        {"mod(5.5, 2)", 1.5},
        {"rem(-7, 3)", -1},
        {"7 % 0", 0},
        {"rem(7, 0)", 0},
        {"5 & 3", 1},
        {"5 | 3", 7},
        {"xor(5, 3)", 6},
        {"~0", -1},
        {"1 << 31", -2147483648.0},
        {"1 << 33", 2},
        {"-8 >> 1", -4},
        {"-1 >>> 0", 4294967295.0},
        {"-1.5 | 0", -1},
        {"4294967297 | 0", 1},
        {"tri(0)", 0},
        {"tri(0.25)", 1},
        {"tri(0.75)", -1},
        {"saw(0)", -1},
        {"saw(0.5)", 0},
        {"sqr(0.25)", 1},
        {"sqr(0.75)", -1},
        {"sqr(-0.25)", -1},
        {"round(2.5)", 3},
        {"round(-2.5)", -3},
        {"rint(2.5)", 2},
        {"rint(3.5)", 4},
        {"rint(-2.5)", -2},
        {"sign(0)", 0},
        {"sgn(-3)", -1},
        {"!0", 1},
        {"!(0/0)", 1},
        {"(0/0) == (0/0)", 0},
        {"(0/0) != (0/0)", 1},
        {"if(0/0, 1, 2)", 2},
        {"min(1, 0/0)", 1},
        {"min(0/0, 1)", 0},
        {"clamp(5, 0, 1)", 1},
        {"clamp(0.5, 1, 0)", 0},
        {"[10, 20, 30][-1]", 30},
        {"[10, 20, 30][1.9]", 20},
        {"[10, 20, 30][0/0]", 10},
        {"log(0)", 0},
        {"exp(1000)", 0},
        {"sqrt(-1)", 0},
        {"noise(1e16)", 0},
        {"1/0", 0},
        {"atan(1/0)", pi / 2},
        {"atan(1e999)", pi / 2},
        {"1e-400 + 2", 2},
        {"avg(1, 2, 6)", 3},
        {"sum(1, 2, 3, 4)", 10},
        {"avg(7)", 7},
        {"1 < 2 && 3 >= 3 || 0", 1},
        {"2 <= 1", 0},
    };

    // A result that is not finite becomes 0 only at the very end: 1/0 gives 0, but atan(1/0) still
    // sees infinity and gives pi / 2. NaN counts as false. min keeps its first argument unless the
    // second is smaller, so min(1, 0/0) is 1, while min(0/0, 1) stays NaN and ends as 0. clamp
    // applies the upper limit last: clamp(0.5, 1, 0) rises to 1, then drops to 0.
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (evaluateText (c.formula), c.expected) << c.formula;
    }
}

TEST (FormulaLanguage, CompileErrorsCarryExactMessagesAndPositions)
{
    // When something is missing at the end, the position is one past the last character: "(1 + 2"
    // has six characters and reports 7. Comments and line breaks count too, which puts the stray
    // bracket of the last case at 14. Names are case-sensitive, so Sin is unknown although sin
    // exists.
    const ErrorCase cases[] = {
        {"", "the formula is empty", 0},
        {"  \n // only a comment\n ", "the formula is empty", 0},
        {"x += 1", "'x' is a name of the language and cannot be given a value", 1},
        {"sin = 2", "'sin' is a name of the language and cannot be given a value", 1},
        {"a = 1; a * 10", "'a' is a name of the language and cannot be given a value", 1},
        {"1; pi = 3", "'pi' is a name of the language and cannot be given a value", 4},
        {"q += 1", "'q' has no value yet to change", 1},
        {"q + 1",
         "unknown name 'q' -- a name of your own needs a value before it is used: " + bq + "q = ..., " + bq,
         1},
        {"q = q + 1",
         "unknown name 'q' -- a name of your own needs a value before it is used: " + bq + "q = ..., " + bq,
         5},
        {"1 + q = 2",
         "'q' cannot be given a value here: a name is given one as a step of its own, " + bq + "q = ...," +
             bq,
         5},
        {"sin", "'sin' is a function: write sin(...)", 1},
        {"sin(1, 2)", "'sin' takes 1 argument", 1},
        {"pow(2)", "'pow' takes 2 arguments", 1},
        {"rand(1)", "'rand' takes 0 arguments", 1},
        {"sum()", "'sum' takes 1 argument or more", 1},
        {"foo(1)", "unknown function 'foo'", 1},
        {"t(1)", "'t' is not a function", 1},
        {"Sin(t)", "unknown function 'Sin'", 1},
        {"1.2.3", "'1.2.3' is not a number", 1},
        {". + 1", "'.' is not a number", 1},
        {"2e", "unexpected 'e'", 2},
        {"(1 + 2", "missing ')'", 7},
        {"1 +", "the formula ends too early", 4},
        {"1 2", "unexpected '2'", 3},
        {"1, , 2", "unexpected ','", 4},
        {"[1, 2, 3]", "a list needs an index after it: [a, b, c][i]", 1},
        {"[1, 2 3][0]", "expected ',' or ']' in the list", 7},
        {"[1, 2][0", "missing ']' after the index", 9},
        {"max(1 2)", "expected ',' or ')'", 7},
        {"1 ? 2", "expected ':' to finish '? :'", 6},
        {"1 + #", "unexpected '#'", 5},
        {"x // seed: 5\n)", "unexpected ')'", 14},
    };

    for (const auto& c : cases)
    {
        CompiledFormula program;
        program.clear();
        // 77 is a marker that no compilation of these texts would produce, so any write to the
        // count shows up below.
        program.count = 77; // a failed compilation must leave the program as it was
        const auto result = checkFormula (c.formula, program);
        EXPECT_FALSE (result.ok) << c.formula;
        EXPECT_EQ (result.message, c.message) << c.formula;
        EXPECT_EQ (result.errorPosition, c.position) << c.formula;
        EXPECT_EQ (program.count, 77) << c.formula;
        EXPECT_EQ (program.valid, 0) << c.formula;
    }
}

TEST (FormulaLanguage, LengthLimitCountsCharactersNotBytes)
{
    CompiledFormula program;
    program.clear();

    // One digit and 1023 spaces make 1024 characters. Trailing spaces count towards the limit, and
    // the error points at the first character beyond it.
    const auto tooLong = juce::String ("1") + juce::String::repeatedString (" ", 1023);
    ASSERT_EQ (tooLong.length(), 1024);
    auto result = checkFormula (tooLong, program);
    EXPECT_EQ (result.message, "too long: at most 1023 characters");
    EXPECT_EQ (result.errorPosition, 1024);

    EXPECT_TRUE (checkFormula (juce::String ("1") + juce::String::repeatedString (" ", 1022), program).ok);

    // 1023 characters, many of them two bytes long, inside a comment.
    const auto umlauts = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa4"), 1023 - 7);
    // The length is 3 + 1016 + 3 = 1022, and the final "1" brings it to exactly 1023. As UTF-8 the
    // text takes over 2000 bytes, so a limit counted in bytes would reject it.
    const auto multiByte = "// " + umlauts + "\nx+";
    ASSERT_EQ (multiByte.length(), 1022);
    ASSERT_GT ((int)multiByte.getNumBytesAsUTF8(), 1023);
    EXPECT_TRUE (checkFormula (multiByte + "1", program).ok);
}

TEST (FormulaLanguage, ConstantsFoldAndVariablesStay)
{
    CompiledFormula program;
    program.clear();
    ASSERT_TRUE (checkFormula ("2 + 3", program).ok);
    // Both operands are constants, so the addition is done while compiling and one step remains.
    ASSERT_EQ (program.count, 1);
    EXPECT_EQ (program.operations[0].code, opConstant);
    EXPECT_EQ (program.operations[0].constant, 5.0);

    ASSERT_TRUE (checkFormula ("t + 2 * 3", program).ok);
    // The steps are in postfix order: t, then 6, then the addition. Unfolded, 2 * 3 would need two
    // more steps.
    ASSERT_EQ (program.count, 3);
    EXPECT_EQ (program.operations[0].code, opVariable);
    EXPECT_EQ (program.operations[0].argument, 0);
    EXPECT_EQ (program.operations[1].code, opConstant);
    EXPECT_EQ (program.operations[1].constant, 6.0);
    EXPECT_EQ (program.operations[2].code, opAdd);
    // Bit n of the mask stands for variable n, and t has index 0, hence 1.
    EXPECT_EQ (program.variableMask, 1);
    EXPECT_EQ (program.operations[3].code, 0); // folded-away slots are cleared

    ASSERT_TRUE (checkFormula ("sin(x) * a + rand() + noise(d)", program).ok);
    EXPECT_EQ (program.variableMask, (1 << varX) | (1 << varA) | (1 << varD));
    EXPECT_EQ (program.usesRandom, 1);
    EXPECT_EQ (program.usesNoise, 1);
}

TEST (FormulaLanguage, StackAndStepLimitsAreEnforced)
{
    // Builds a list of n numbers indexed by t. Because t is unknown while compiling, the pick
    // cannot be folded away, and all the entries have to be on the stack together with the index.
    auto list = [] (int n)
    {
        juce::StringArray values;
        for (int i = 0; i < n; ++i)
            values.add (juce::String (i));
        return "[" + values.joinIntoString (", ") + "][t]";
    };
    CompiledFormula program;
    program.clear();
    // 63 entries and the index make 64 stacked values, which still fit; one more entry is too
    // many.
    EXPECT_TRUE (checkFormula (list (63), program).ok);
    auto result = checkFormula (list (64), program);
    EXPECT_EQ (result.message, "too deeply nested");

    // n0 to n16 are 17 names, so the last one breaks the limit and the error has to point at it.
    // indexOf counts from 0 and positions from 1, hence the + 1.
    juce::String names;
    for (int i = 0; i < 17; ++i)
        names << "n" << i << " = " << i << "; ";
    names << "1";
    result = checkFormula (names, program);
    EXPECT_EQ (result.message, "at most 16 names of your own");
    EXPECT_EQ (result.errorPosition, names.indexOf ("n16") + 1);

    // 128 variables and 127 additions make 255 steps. One more pair gives 257, which passes the
    // limit of 256. The additions group to the left, so the stack stays shallow and the step limit
    // is the one being tested.
    EXPECT_TRUE (checkFormula (juce::String::repeatedString ("t+", 127) + "t", program).ok);
    EXPECT_EQ (program.count, 255);
    result = checkFormula (juce::String::repeatedString ("t+", 128) + "t", program);
    EXPECT_EQ (result.message, "too complex: at most 256 steps");
}

TEST (FormulaLanguage, RandomAndNoiseFollowTheirSeeds)
{
    CompiledFormula program;
    program.clear();
    ASSERT_TRUE (checkFormula ("rand()", program).ok);
    FormulaInputs inputs;
    // evaluate advances the caller's state, so the next calls give the following numbers of the
    // sequence. The exact values are pinned because a changed generator would alter how existing
    // formulas sound.
    std::uint32_t state = 0;
    EXPECT_DOUBLE_EQ (evaluate (program, inputs, state), -0.36681293277069926);
    EXPECT_EQ (state, 1359758873u);
    EXPECT_DOUBLE_EQ (evaluate (program, inputs, state), 0.7514139702543616);
    EXPECT_DOUBLE_EQ (evaluate (program, inputs, state), -0.033399674110114574);

    EXPECT_DOUBLE_EQ (evaluateText ("noise(0)"), 0.7666216164272852);
    EXPECT_DOUBLE_EQ (evaluateText ("noise(1)"), 0.1331231503445618);
    // Halfway between two integers the noise is the mean of its neighbours: (0.76662 + 0.13312) /
    // 2 = 0.44987.
    EXPECT_DOUBLE_EQ (evaluateText ("noise(0.5)"), 0.4498723833859235);
    EXPECT_DOUBLE_EQ (evaluateText ("// seed: 7\nnoise(0)"), 0.4430163612099405);

    // A seed comment makes the noise independent of the host's call seed.
    FormulaInputs seeded;
    // The two inputs differ in nothing but their call seed, so equal results show that the seed
    // comment takes precedence.
    seeded.values[varT] = 3.3;
    seeded.seed = 1234;
    EXPECT_DOUBLE_EQ (evaluateText ("// seed: 7\nnoise(t)", seeded), evaluateText ("// seed: 7\nnoise(t)",
                                                                                   []
                                                                                   {
                                                                                       FormulaInputs i;
                                                                                       i.values[varT] = 3.3;
                                                                                       i.seed = 99;
                                                                                       return i;
                                                                                   }()));
    FormulaInputs other = seeded;
    other.seed = 99;
    // Without the comment the same two call seeds have to give different noise.
    EXPECT_NE (evaluateText ("noise(t)", seeded), evaluateText ("noise(t)", other));
}

TEST (FormulaLanguage, SeedSpanAndScaleCommentsAreReadFromWholeCommentLines)
{
    CompiledFormula program;
    program.clear();
    ASSERT_TRUE (checkFormula ("// Seed: -1\nnoise(t)", program).ok);
    EXPECT_EQ (program.hasSeed, 1);
    EXPECT_EQ (program.seed, -1);

    // None of these sets a seed: a fraction, a missing colon, a comment behind code, and a number
    // with a letter attached. The text still compiles, because a comment that is not understood is
    // just a comment.
    for (const auto* text : {"// seed: 1.5\nt", "// seed 5\nt", "x // seed: 5", "// seed: 5a\nt"})
    {
        program.clear();
        ASSERT_TRUE (checkFormula (text, program).ok) << text;
        EXPECT_EQ (program.hasSeed, 0) << text;
    }
    program.clear();
    // An unusable seed line is skipped and the next one is tried. The number wraps to 32 bits:
    // 4294967297 is 2^32 + 1, which gives 1.
    ASSERT_TRUE (checkFormula ("// seed: x\n// seed: 4294967297\nt", program).ok);
    EXPECT_EQ (program.seed, 1);

    EXPECT_DOUBLE_EQ (readSpanAnnotation ("// span: 2 pi\nsin(x)"), 6.283185307179586);
    EXPECT_DOUBLE_EQ (readSpanAnnotation (juce::CharPointer_UTF8 ("// span: 2\xcf\x80\nsin(x)")),
                      6.283185307179586);
    // A span has to be a positive number, so the lines with 0 and abc are passed over and 4 is
    // found.
    EXPECT_DOUBLE_EQ (readSpanAnnotation ("// span: 0\n// span: abc\n// span: 4\nx"), 4.0);
    // 0 means that no span was given, here because the comment shares its line with code.
    EXPECT_DOUBLE_EQ (readSpanAnnotation ("x // span: 4"), 0.0);
    EXPECT_DOUBLE_EQ (readSpanAnnotation ("// SPAN: 1.5 \nx"), 1.5);

    // True means that scaling is switched off. An earlier "on" line does not end the search, as
    // the second case shows.
    EXPECT_TRUE (readScaleAnnotation ("// scale: off\nx"));
    EXPECT_TRUE (readScaleAnnotation ("// scale: on\n//Scale:  off \nx"));
    EXPECT_FALSE (readScaleAnnotation ("// scale: on\nx"));
    EXPECT_FALSE (readScaleAnnotation ("x // scale: off"));
}

TEST (FormulaLanguage, RangeMeasurementCoversOneSpanOfX)
{
    CompiledFormula program;
    program.clear();
    ASSERT_TRUE (checkFormula ("x * 2", program).ok);
    const auto range = measureFormulaRange (program, 4.0, 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_TRUE (range.valid);
    EXPECT_DOUBLE_EQ (range.minimum, 0.0);
    // The span is sampled at 512 even steps from 0, without its end point: the last x is 4 * 511 /
    // 512 = 3.9921875, and doubled that is 7.984375.
    EXPECT_DOUBLE_EQ (range.maximum, 7.984375);

    // No fixed range over x exists for these: they depend on time, chance, the call seed or the
    // lfo, or, like "a", do not read x at all.
    for (const auto* text : {"t", "rand()", "a", "noise(x)", "x * lfo"})
    {
        program.clear();
        ASSERT_TRUE (checkFormula (text, program).ok);
        EXPECT_FALSE (measureFormulaRange (program, 4.0, 0.5f, 0, 0, 0).valid) << text;
    }
    program.clear();
    // With its own seed the noise is a fixed function of x, so it can be measured, unlike noise(x)
    // above.
    ASSERT_TRUE (checkFormula ("// seed: 3\nnoise(x * 4)", program).ok);
    EXPECT_TRUE (measureFormulaRange (program, 1.0, 0, 0, 0, 0).valid);
    ASSERT_TRUE (checkFormula ("x", program).ok);
    // A span of 0 leaves no stretch of x to measure.
    EXPECT_FALSE (measureFormulaRange (program, 0.0, 0, 0, 0, 0).valid);
}

TEST (FormulaLanguage, EvaluationOfAClearedProgramGivesZero)
{
    CompiledFormula program;
    program.clear();
    // A start value other than 0 makes it visible if the state were touched.
    std::uint32_t state = 5;
    EXPECT_EQ (evaluate (program, {}, state), 0.0);
    EXPECT_EQ (state, 5u);
}

TEST (FormulaLanguage, EvaluationNeverAllocatesAndRepeatsForEqualSeeds)
{
    CompiledFormula program;
    program.clear();
    // Mixes names, random numbers, noise, a list and a choice, so that a single run covers many
    // kinds of steps. The list index x * 4 runs from -4 to 4 and therefore also wraps below zero.
    ASSERT_TRUE (checkFormula ("k = rand() * 0.5 + noise(t * 3); m = [a, b, c, d][x * 4]; "
                               "tanh(k * m) + sin(2*pi*beat) * (y > 0 ? 1 : -1) % 3",
                               program)
                     .ok);

    auto run = [&program] (std::uint32_t seed, std::vector<double>& out)
    {
        FormulaInputs inputs;
        // The seed feeds both sources of chance: the noise through the inputs and rand() through
        // the state.
        inputs.seed = seed;
        inputs.values[varA] = 0.1;
        inputs.values[varB] = 0.2;
        inputs.values[varC] = 0.3;
        inputs.values[varD] = 0.4;
        std::uint32_t state = seed;
        // The output vector already has its size, so what is counted from here on comes from
        // evaluation.
        qs::test::AllocationCounter counter;
        for (size_t i = 0; i < out.size(); ++i)
        {
            inputs.values[varT] = (double)i / 48000.0;
            inputs.values[varBeat] = (double)i / 24000.0;
            inputs.values[varX] = std::sin ((double)i * 0.01);
            out[i] = evaluate (program, inputs, state);
            // The last output becomes y for the next sample, so a single difference carries on
            // through the rest of the run.
            inputs.values[varY] = out[i];
        }
        return counter.count();
    };

    std::vector<double> first (4096), second (4096), third (4096);
    EXPECT_EQ (run (17, first), 0u);
    EXPECT_EQ (run (17, second), 0u);
    EXPECT_EQ (run (18, third), 0u);
    // Compared exactly, without tolerance: the same seed has to give identical samples.
    EXPECT_EQ (first, second);
    EXPECT_NE (first, third);
}

TEST (FormulaLanguage, OperandCountsMatchTheCodes)
{
    EXPECT_EQ (getOperandCount (opConstant), 0);
    EXPECT_EQ (getOperandCount (opRandom), 0);
    EXPECT_EQ (getOperandCount (opNegate), 1);
    EXPECT_EQ (getOperandCount (opRint), 1);
    EXPECT_EQ (getOperandCount (opNoise), 1);
    EXPECT_EQ (getOperandCount (opBitNot), 1);
    EXPECT_EQ (getOperandCount (opSelect), 3);
    EXPECT_EQ (getOperandCount (opClamp), 3);
    EXPECT_EQ (getOperandCount (opRemainder), 2);
    // A list pick takes a varying number of values, so the three-operand function does not compute
    // it and returns NaN.
    EXPECT_TRUE (std::isnan (applyOperation (opPick, 1, 2, 3)));
    // The conversion wraps instead of clamping: -4294967295 + 2^32 = 1.
    EXPECT_EQ (toInt32 (-4294967295.0), 1);
}
