#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <type_traits>

namespace qs::dsp::mathformula
{
constexpr int maxFormulaLength = 1023;
constexpr int maxOperations = 256;
constexpr int maxStackDepth = 64;
constexpr int maxOwnNames = 16;
constexpr int numInputVariables = 16;

// Input variable numbers, as formulas read them.
enum InputVariable
{
    varT = 0,
    varBeat = 1,
    varBar = 2,
    varLfo = 3,
    varStep = 4,
    varKey = 5,
    varEnv = 6,
    varX = 7,
    varY = 8,
    varNote = 9,
    varVel = 10,
    varAge = 11,
    varA = 12,
    varB = 13,
    varC = 14,
    varD = 15
};

// One program step of the stack machine.
struct Operation
{
    std::uint8_t code = 0;
    std::uint8_t argument = 0;
    double constant = 0.0;
};

// A compiled program: plain data without pointers, copied whole by its hosts.
struct CompiledFormula
{
    Operation operations[maxOperations];
    std::uint16_t count = 0;
    std::uint16_t variableMask = 0;
    std::uint8_t usesRandom = 0;
    std::uint8_t usesNoise = 0;
    std::uint8_t valid = 0;
    std::int32_t seed = 0;
    std::uint8_t hasSeed = 0;

    void clear() noexcept;
};

static_assert (sizeof (Operation) == 16);
static_assert (std::is_trivially_copyable_v<CompiledFormula>, "hosts copy programs as bytes");

// The values of one evaluation: the sixteen input variables and the call seed used by "noise".
struct FormulaInputs
{
    double values[numInputVariables] = {};
    std::uint32_t seed = 0;
};

struct CheckResult
{
    bool ok = false;
    juce::String message;
    int errorPosition = 0;
};

struct FormulaRange
{
    double minimum = 0.0;
    double maximum = 0.0;
    bool valid = false;
};

// Compiles a text into the given program. On failure the program is left exactly as it was.
CheckResult checkFormula (const juce::String& text, CompiledFormula& program);

// Runs a program. Allocates nothing and touches only its arguments; "rand" advances randomState.
double evaluate (const CompiledFormula& program, const FormulaInputs& inputs,
                 std::uint32_t& randomState) noexcept;

// True when a whole comment line "// scale: off" switches range scaling off.
bool readScaleAnnotation (const juce::String& text);

// The span declared by a "// span:" comment line, or 0.
double readSpanAnnotation (const juce::String& text);

// Reads a valid "// seed:" comment line; leaves seed alone and returns false when there is none.
bool readSeedAnnotation (const juce::String& text, std::int32_t& seed);

// The output range of a formula of "x" and the knobs over one span of "x".
FormulaRange measureFormulaRange (const CompiledFormula& program, double span, float a, float b, float c,
                                  float d);
} // namespace qs::dsp::mathformula
