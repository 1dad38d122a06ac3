/*
 * Turns parameter values into display text and typed text back into values, then packs these
 * functions into JUCE float attributes. The formatters build on one helper for fixed decimals and
 * one for whole numbers, and the parsers share a third that reads the leading number. Attributes
 * whose text can change unit with the size of the value also carry a parser that undoes the
 * change; the others rely on JUCE's own reading of the leading number.
 */
#include "parameters/ValueTexts.h"

namespace qs::core
{
namespace
{
juce::String withDecimals (float value, int count)
{
    return juce::String ((double)value, count);
}

juce::String rounded (float value)
{
    return juce::String (juce::roundToInt (value));
}

float readLeadingNumber (const juce::String& text)
{
    // Text after the number is ignored and text without one gives 0, so "12.5 dB" reads as 12.5.
    return (float)text.getDoubleValue();
}
} // namespace

juce::String formatTwoDecimals (float value, int)
{
    return withDecimals (value, 2);
}

juce::String formatDecibels (float value, int)
{
    return withDecimals (value, 1) + " dB";
}

juce::String formatDecibelsOrOff (float value, int)
{
    // The threshold itself counts as off: -59.9 gives "off", while -59.8 gives "-59.8 dB".
    if (value <= -59.9f)
        return "off";
    return withDecimals (value, 1) + " dB";
}

juce::String formatFrequency (float hertz, int)
{
    // The unit changes at 1000: 440 gives "440 Hz" and 1500 gives "1.50 kHz".
    if (hertz < 1000.0f)
        return rounded (hertz) + " Hz";
    return withDecimals (hertz / 1000.0f, 2) + " kHz";
}

juce::String formatKilohertzOrOff (float hertz, int)
{
    // Here the top of the scale means off. Lower values stay in kHz however small, so 850 gives
    // "0.85 kHz".
    if (hertz >= 19900.0f)
        return "off";
    return withDecimals (hertz / 1000.0f, 2) + " kHz";
}

juce::String formatHertz (float hertz, int)
{
    return withDecimals (hertz, 2) + " Hz";
}

juce::String formatMilliseconds (float milliseconds, int)
{
    // Precision follows size, largest unit first: 1500 gives "1.50 s", 25.4 gives "25 ms" and 2.5
    // gives "2.50 ms".
    if (milliseconds >= 1000.0f)
        return withDecimals (milliseconds / 1000.0f, 2) + " s";
    if (milliseconds >= 10.0f)
        return rounded (milliseconds) + " ms";
    return withDecimals (milliseconds, 2) + " ms";
}

juce::String formatSemitones (float value, int)
{
    return withDecimals (value, 2) + " st";
}

juce::String formatSignedSemitones (float value, int)
{
    // Only the plus needs adding, since a negative number brings its own minus; zero stays
    // unsigned.
    return (value > 0.0f ? "+" : "") + withDecimals (value, 2) + " st";
}

juce::String formatSignedSemitoneSteps (int value, int)
{
    return (value > 0 ? "+" : "") + juce::String (value) + " st";
}

juce::String formatCents (float value, int)
{
    return rounded (value) + " c";
}

juce::String formatSignedCents (float value, int)
{
    // Rounds before choosing the sign, so 0.3 gives "0 c" and not "+0 c".
    const auto cents = juce::roundToInt (value);
    return (cents > 0 ? "+" : "") + juce::String (cents) + " c";
}

juce::String formatRatio (float value, int)
{
    return withDecimals (value, 2) + ":1";
}

juce::String formatSamples (int value, int)
{
    return juce::String (value) + " smp";
}

juce::String formatWithSuffix::operator() (float value, int) const
{
    return withDecimals (value, decimals) + suffix;
}

juce::String formatRoundedWithSuffix::operator() (float value, int) const
{
    return rounded (value) + suffix;
}

float parseFrequency (const juce::String& text)
{
    // Reverses formatFrequency: "1.50 kHz" becomes 1500 and "440 Hz" stays 440.
    auto value = readLeadingNumber (text);
    if (text.containsIgnoreCase ("k"))
        value *= 1000.0f;
    return value;
}

float parseMilliseconds (const juce::String& text)
{
    auto value = readLeadingNumber (text);
    // "ms" also contains an "s", so it has to be ruled out: "1.50 s" becomes 1500, but "25 ms"
    // stays 25.
    if (text.containsIgnoreCase ("s") && !text.containsIgnoreCase ("ms"))
        value *= 1000.0f;
    return value;
}

juce::AudioParameterFloatAttributes twoDecimalAttributes()
{
    return juce::AudioParameterFloatAttributes().withStringFromValueFunction (formatTwoDecimals);
}

juce::AudioParameterFloatAttributes decibelAttributes()
{
    return juce::AudioParameterFloatAttributes().withLabel ("dB").withStringFromValueFunction (
        formatDecibels);
}

juce::AudioParameterFloatAttributes suffixAttributes (const juce::String& suffix)
{
    // The functor holds its own string, so the attributes stay valid after the caller's suffix is
    // gone.
    return juce::AudioParameterFloatAttributes().withStringFromValueFunction (formatWithSuffix{2, suffix});
}

juce::AudioParameterFloatAttributes frequencyAttributes()
{
    // The parser is needed because the text may be in kHz; the leading number alone would turn
    // "1.50 kHz" into 1.5 Hz.
    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction (formatFrequency)
        .withValueFromStringFunction (parseFrequency);
}

juce::AudioParameterFloatAttributes labelledFrequencyAttributes()
{
    return frequencyAttributes().withLabel ("Hz");
}

juce::AudioParameterFloatAttributes hertzAttributes()
{
    // This text stays in Hz at any size, so no parser is needed.
    return juce::AudioParameterFloatAttributes().withStringFromValueFunction (formatHertz);
}

juce::AudioParameterFloatAttributes millisecondAttributes()
{
    return juce::AudioParameterFloatAttributes()
        .withLabel ("ms")
        .withStringFromValueFunction (formatMilliseconds)
        .withValueFromStringFunction (parseMilliseconds);
}

juce::AudioParameterFloatAttributes semitoneAttributes()
{
    return juce::AudioParameterFloatAttributes()
        .withLabel ("semitones")
        .withStringFromValueFunction (formatSemitones);
}

juce::AudioParameterFloatAttributes ratioAttributes()
{
    return juce::AudioParameterFloatAttributes().withStringFromValueFunction (formatRatio);
}

juce::AudioParameterFloatAttributes signedSemitoneAttributes()
{
    return juce::AudioParameterFloatAttributes().withStringFromValueFunction (formatSignedSemitones);
}

juce::AudioParameterFloatAttributes roundedSuffixAttributes (const juce::String& suffix)
{
    return juce::AudioParameterFloatAttributes().withStringFromValueFunction (
        formatRoundedWithSuffix{suffix});
}
} // namespace qs::core
