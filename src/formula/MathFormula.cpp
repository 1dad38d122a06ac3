/*
 * Compiles formula texts, reads the settings written in their comment lines and measures the
 * output range of a compiled program. The annotation readers work on the raw text alone, so they
 * need no compiled program. Range measuring works the other way round: it takes a compiled program
 * and a span from its caller and evaluates the program at evenly spaced points.
 */
#include "formula/MathFormula.h"

#include "formula/Compiler.h"

#include <cmath>

namespace qs::dsp::mathformula
{
namespace
{
// The annotation texts of the whole comment lines of a formula: what follows "//", trimmed.
juce::StringArray getAnnotationTexts (const juce::String& text)
{
    juce::StringArray annotations;
    for (const auto& rawLine : juce::StringArray::fromLines (text))
    {
        const auto line = rawLine.trim();
        if (line.startsWith ("//"))
            annotations.add (line.substring (2).trim());
    }
    return annotations;
}

juce::String annotationValue (const juce::String& annotation)
{
    if (!annotation.containsChar (':'))
        return {};
    return annotation.fromFirstOccurrenceOf (":", false, false);
}
} // namespace

void CompiledFormula::clear() noexcept
{
    // Resets the whole array, not just the first count operations, so no old steps stay behind in
    // a program that is copied as bytes.
    for (auto& op : operations)
        op = {};
    count = 0;
    variableMask = 0;
    usesRandom = 0;
    usesNoise = 0;
    valid = 0;
    seed = 0;
    hasSeed = 0;
}

CheckResult checkFormula (const juce::String& text, CompiledFormula& program)
{
    Compiler compiler (text);
    return compiler.compile (program);
}

bool readSeedAnnotation (const juce::String& text, std::int32_t& seed)
{
    for (const auto& annotation : getAnnotationTexts (text))
    {
        if (!annotation.startsWithIgnoreCase ("seed") || !annotation.containsChar (':'))
            continue;

        // A malformed value such as "+5" or "1.5" is skipped and the search goes on, so the first
        // valid line wins.
        const auto value = annotationValue (annotation).trim();
        const bool negative = value.startsWithChar ('-');
        const auto digits = negative ? value.substring (1) : value;
        if (digits.isEmpty() || !digits.containsOnly ("0123456789"))
            continue;

        // Read as a signed 64-bit number (wrapping like two's complement), then keep the low 32 bits.
        std::uint64_t magnitude = 0;
        for (auto p = digits.getCharPointer(); !p.isEmpty(); ++p)
            magnitude = magnitude * 10u + (std::uint64_t) (*p - '0');
        // Negation is invert and add one: "-1" gives 64 one bits and the seed -1, while
        // "4294967297" (2^32 + 1) keeps its low 32 bits and gives 1.
        const auto value64 = negative ? (~magnitude + 1u) : magnitude;
        seed = static_cast<std::int32_t> (static_cast<std::uint32_t> (value64 & 0xffffffffu));
        return true;
    }
    return false;
}

bool readScaleAnnotation (const juce::String& text)
{
    for (const auto& annotation : getAnnotationTexts (text))
        if (annotation.startsWithIgnoreCase ("scale") && annotationValue (annotation).trim() == "off")
            return true;
    return false;
}

double readSpanAnnotation (const juce::String& text)
{
    for (const auto& annotation : getAnnotationTexts (text))
    {
        if (!annotation.startsWithIgnoreCase ("span"))
            continue;

        // Inner spaces are dropped, so "2 pi" matches too. Text without a leading number converts
        // to 0, fails the test below and lets a later line count.
        const auto value = annotationValue (annotation).trim().removeCharacters (" ");
        double span = 0.0;
        if (value.equalsIgnoreCase ("2pi") || value == juce::CharPointer_UTF8 ("2\xcf\x80"))
            span = 6.283185307179586;
        else
            span = value.getDoubleValue();

        if (span > 0.0 && std::isfinite (span))
            return span;
    }
    return 0.0;
}

FormulaRange measureFormulaRange (const CompiledFormula& program, double span, float a, float b, float c,
                                  float d)
{
    // Bits 0 to 11 without bit 7, which is 0x0f7f: any variable except x and the knobs rules out
    // measuring, as do "rand" and noise without a fixed seed. The test !(span > 0.0) also catches
    // NaN.
    constexpr std::uint16_t otherThanX = 0x0fff & ~(1u << varX);
    if (program.valid == 0 || program.usesRandom != 0 || (program.usesNoise != 0 && program.hasSeed == 0) ||
        !(span > 0.0) || (program.variableMask & otherThanX) != 0)
        return {};

    FormulaInputs inputs;
    inputs.values[varA] = a;
    inputs.values[varB] = b;
    inputs.values[varC] = c;
    inputs.values[varD] = d;
    std::uint32_t randomState = 1;

    double minimum = 0.0;
    double maximum = 0.0;
    bool any = false;
    for (int i = 0; i < 512; ++i)
    {
        // The points run from 0 up to, but not including, span: with span 1 the last x is 511/512.
        inputs.values[varX] = i * span / 512.0;
        const auto v = evaluate (program, inputs, randomState);
        if (!std::isfinite (v))
            continue; // a pole or a NaN would poison the range
        // The first finite value sets both ends, so outputs between 3 and 5 do not have 0 pulled
        // into their range.
        minimum = any ? juce::jmin (minimum, v) : v;
        maximum = any ? juce::jmax (maximum, v) : v;
        any = true;
    }

    // A flat or nowhere finite output has no usable range, so the result stays at its defaults
    // with valid false.
    if (!any || !(maximum - minimum > 1.0e-9))
        return {};
    return {minimum, maximum, true};
}
} // namespace qs::dsp::mathformula
