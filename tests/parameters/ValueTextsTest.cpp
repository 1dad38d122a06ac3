/*
 * Checks the functions that turn parameter values into text and typed text back into values, and
 * the attribute objects that bundle them for JUCE float parameters. The first two tests call the
 * functions directly through tables of cases. The third calls them through the attributes, so it
 * also proves that a maker attached the right function and label. The expected strings are exact,
 * including spaces, signs and the number of decimals.
 */
#include "parameters/ValueTexts.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qs::core;

namespace
{
// Formatters differ in signature: some take a float, some an int, and some are objects built with
// a suffix. Wrapping each call in a function without arguments lets one table hold them all.
struct FormatCase
{
    // Used only in the failure message, since a std::function cannot print which formatter it
    // calls.
    const char* function;
    std::function<juce::String()> format;
    const char* expected;
};

struct ParseCase
{
    const char* function;
    // A plain function pointer is enough here because both parsers share one signature.
    float (*parse) (const juce::String&);
    const char* text;
    float expected;
};

// The host's maximum length is ignored throughout; 0 asks for no limit.
juce::String text (juce::String (*function) (float, int), float value, int maximumLength = 0)
{
    return function (value, maximumLength);
}
} // namespace

// The unit is chosen from the value before rounding. 999.6 is below 1000, so it stays in hertz and
// shows "1000 Hz", while 1000 shows "1.00 kHz". Milliseconds have three bands: two decimals below
// 10, whole numbers from 10, and seconds from 1000. So 9.999 shows "10.00 ms", 10 shows "10 ms"
// and 999.7 shows "1000 ms".
TEST (ValueTexts, EveryFormatterShowsItsSpecifiedText)
{
    // Whole-number texts round halves to the even neighbour: 2.5 gives "2 c" and 3.5 gives "4 c".
    // The plus sign follows different rules: signed semitones take it from the raw value, so 0.001
    // shows "+0.00 st", but signed cents take it after rounding, so 0.4 shows "0 c". The "off"
    // limits belong to the off side: 19900 is already "off" while 19899 still shows "19.90 kHz",
    // and -59.9 is "off" while -59.8 shows its number.
    const FormatCase cases[] = {
        {"formatTwoDecimals", [] { return text (formatTwoDecimals, 0.5f); }, "0.50"},
        {"formatTwoDecimals", [] { return text (formatTwoDecimals, -12.0f); }, "-12.00"},
        {"formatTwoDecimals", [] { return text (formatTwoDecimals, 1234.5678f); }, "1234.57"},
        {"formatDecibels", [] { return text (formatDecibels, -6.0f); }, "-6.0 dB"},
        {"formatDecibels", [] { return text (formatDecibels, 12.26f); }, "12.3 dB"},
        {"formatDecibelsOrOff", [] { return text (formatDecibelsOrOff, -59.9f); }, "off"},
        {"formatDecibelsOrOff", [] { return text (formatDecibelsOrOff, -80.0f); }, "off"},
        {"formatDecibelsOrOff", [] { return text (formatDecibelsOrOff, -59.8f); }, "-59.8 dB"},
        {"formatDecibelsOrOff", [] { return text (formatDecibelsOrOff, 0.0f); }, "0.0 dB"},
        {"formatWithSuffix",
         [] {
             // The formatter is an object: the braces fix the number of decimals and the suffix,
             // and the call then passes the value and the maximum length.
             return formatWithSuffix{2, " s"}(2.0f, 0);
         },
         "2.00 s"},
        {"formatWithSuffix",
         [] {
             // The suffix is appended as given, so without a leading space the text is "2.00x".
             return formatWithSuffix{2, "x"}(2.0f, 0);
         },
         "2.00x"},
        {"formatWithSuffix",
         [] {
             // One decimal turns 12.34 into "12.3" before the suffix is added.
             return formatWithSuffix{1, " %"}(12.34f, 0);
         },
         "12.3 %"},
        {"formatRoundedWithSuffix", [] { return formatRoundedWithSuffix{" %"}(2.5f, 0); }, "2 %"},
        {"formatRoundedWithSuffix", [] { return formatRoundedWithSuffix{"x"}(-3.6f, 0); }, "-4x"},
        {"formatFrequency", [] { return text (formatFrequency, 440.0f); }, "440 Hz"},
        {"formatFrequency", [] { return text (formatFrequency, 999.0f); }, "999 Hz"},
        {"formatFrequency", [] { return text (formatFrequency, 999.6f); }, "1000 Hz"},
        {"formatFrequency", [] { return text (formatFrequency, 1000.0f); }, "1.00 kHz"},
        {"formatFrequency", [] { return text (formatFrequency, 1500.0f); }, "1.50 kHz"},
        {"formatFrequency", [] { return text (formatFrequency, 20000.0f); }, "20.00 kHz"},
        {"formatFrequency", [] { return text (formatFrequency, 1500.0f, 4); }, "1.50 kHz"},
        {"formatKilohertzOrOff", [] { return text (formatKilohertzOrOff, 19899.0f); }, "19.90 kHz"},
        {"formatKilohertzOrOff", [] { return text (formatKilohertzOrOff, 19900.0f); }, "off"},
        {"formatKilohertzOrOff", [] { return text (formatKilohertzOrOff, 500.0f); }, "0.50 kHz"},
        {"formatHertz", [] { return text (formatHertz, 0.25f); }, "0.25 Hz"},
        {"formatMilliseconds", [] { return text (formatMilliseconds, 0.5f); }, "0.50 ms"},
        {"formatMilliseconds", [] { return text (formatMilliseconds, 2.5f); }, "2.50 ms"},
        {"formatMilliseconds", [] { return text (formatMilliseconds, 9.999f); }, "10.00 ms"},
        {"formatMilliseconds", [] { return text (formatMilliseconds, 10.0f); }, "10 ms"},
        {"formatMilliseconds", [] { return text (formatMilliseconds, 250.0f); }, "250 ms"},
        {"formatMilliseconds", [] { return text (formatMilliseconds, 999.7f); }, "1000 ms"},
        {"formatMilliseconds", [] { return text (formatMilliseconds, 1000.0f); }, "1.00 s"},
        {"formatMilliseconds", [] { return text (formatMilliseconds, 1500.0f); }, "1.50 s"},
        {"formatSemitones", [] { return text (formatSemitones, -3.5f); }, "-3.50 st"},
        {"formatSignedSemitones", [] { return text (formatSignedSemitones, 0.5f); }, "+0.50 st"},
        {"formatSignedSemitones", [] { return text (formatSignedSemitones, 0.001f); }, "+0.00 st"},
        {"formatSignedSemitones", [] { return text (formatSignedSemitones, 0.0f); }, "0.00 st"},
        {"formatSignedSemitones", [] { return text (formatSignedSemitones, -12.0f); }, "-12.00 st"},
        {"formatSignedSemitoneSteps", [] { return formatSignedSemitoneSteps (7, 0); }, "+7 st"},
        {"formatSignedSemitoneSteps", [] { return formatSignedSemitoneSteps (0, 0); }, "0 st"},
        {"formatSignedSemitoneSteps", [] { return formatSignedSemitoneSteps (-5, 0); }, "-5 st"},
        {"formatCents", [] { return text (formatCents, 15.0f); }, "15 c"},
        {"formatCents", [] { return text (formatCents, 2.5f); }, "2 c"},
        {"formatCents", [] { return text (formatCents, 3.5f); }, "4 c"},
        {"formatSignedCents", [] { return text (formatSignedCents, 12.0f); }, "+12 c"},
        {"formatSignedCents", [] { return text (formatSignedCents, 0.4f); }, "0 c"},
        {"formatSignedCents", [] { return text (formatSignedCents, 0.6f); }, "+1 c"},
        {"formatSignedCents", [] { return text (formatSignedCents, -0.6f); }, "-1 c"},
        {"formatSignedCents", [] { return text (formatSignedCents, -8.0f); }, "-8 c"},
        {"formatRatio", [] { return text (formatRatio, 4.0f); }, "4.00:1"},
        {"formatSamples", [] { return formatSamples (12, 0); }, "12 smp"},
        {"formatSamples", [] { return formatSamples (999, 3); }, "999 smp"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.format(), c.expected) << c.function << " should give " << c.expected;
}

// A bare number is taken in the parameter's own unit, so "250" is 250 ms. Unit letters count in
// either case: "1.5 KHz" is 1500 and "3 S" is 3000. "3 Ms" must stay 3, so an s that belongs to
// "ms" must not be taken for seconds. Text without a number, such as "k", "abc" or nothing at all,
// reads as 0.
TEST (ValueTexts, TypedTextsAreReadInTheirUnits)
{
    const ParseCase cases[] = {
        {"parseFrequency", parseFrequency, "2k", 2000.0f},
        {"parseFrequency", parseFrequency, "1.5k", 1500.0f},
        {"parseFrequency", parseFrequency, "1.5 KHz", 1500.0f},
        {"parseFrequency", parseFrequency, "440 Hz", 440.0f},
        {"parseFrequency", parseFrequency, "k", 0.0f},
        {"parseFrequency", parseFrequency, "  15", 15.0f},
        {"parseFrequency", parseFrequency, "", 0.0f},
        {"parseFrequency", parseFrequency, "-2.5k", -2500.0f},
        {"parseMilliseconds", parseMilliseconds, "3 S", 3000.0f},
        {"parseMilliseconds", parseMilliseconds, "3 Ms", 3.0f},
        {"parseMilliseconds", parseMilliseconds, "1.2", 1.2f},
        {"parseMilliseconds", parseMilliseconds, "1.5 s", 1500.0f},
        {"parseMilliseconds", parseMilliseconds, "2 sec", 2000.0f},
        {"parseMilliseconds", parseMilliseconds, "250 ms", 250.0f},
        {"parseMilliseconds", parseMilliseconds, "250 MS", 250.0f},
        {"parseMilliseconds", parseMilliseconds, "250", 250.0f},
        {"parseMilliseconds", parseMilliseconds, "abc", 0.0f},
    };

    // Scaling by 1000 happens in floating point, so the comparison allows a few units in the last
    // place instead of demanding identical bits.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (c.parse (c.text), c.expected) << c.function << " (\"" << c.text << "\")";
}

TEST (ValueTexts, AttributesMakersCarryLabelAndTextFunctions)
{
    // One row holds what a maker returns, the label expected in it, one value with its text, and
    // optionally a typed text with its value.
    struct MakerCase
    {
        const char* maker;
        juce::AudioParameterFloatAttributes attributes;
        const char* label;
        float value;
        const char* text;
        const char* typed; // nullptr: the framework reads typed text
        float typedValue;
    };

    // The label and the unit inside the text are independent: the millisecond maker is labelled
    // "ms" yet shows 1500 as "1.50 s", and suffixAttributes (" s") leaves the label empty. Where
    // no typed text is given, the final 0 is a filler that is not compared.
    const MakerCase cases[] = {
        {"twoDecimalAttributes", twoDecimalAttributes(), "", 0.5f, "0.50", nullptr, 0.0f},
        {"decibelAttributes", decibelAttributes(), "dB", -6.0f, "-6.0 dB", nullptr, 0.0f},
        {"suffixAttributes", suffixAttributes (" s"), "", 2.0f, "2.00 s", nullptr, 0.0f},
        {"frequencyAttributes", frequencyAttributes(), "", 1500.0f, "1.50 kHz", "2.5k", 2500.0f},
        {"labelledFrequencyAttributes", labelledFrequencyAttributes(), "Hz", 440.0f, "440 Hz", "0.45k",
         450.0f},
        {"hertzAttributes", hertzAttributes(), "", 7.83f, "7.83 Hz", nullptr, 0.0f},
        {"millisecondAttributes", millisecondAttributes(), "ms", 1500.0f, "1.50 s", "0.05 s", 50.0f},
        {"semitoneAttributes", semitoneAttributes(), "semitones", -3.5f, "-3.50 st", nullptr, 0.0f},
        {"ratioAttributes", ratioAttributes(), "", 4.0f, "4.00:1", nullptr, 0.0f},
    };

    for (const auto& c : cases)
    {
        // The checks below do not name the maker themselves; the trace adds it to their failure
        // messages.
        SCOPED_TRACE (c.maker);
        const auto& base = c.attributes.getAudioProcessorParameterWithIDAttributes();
        EXPECT_EQ (base.getLabel(), c.label);
        // These four are JUCE's defaults, so a maker that changed automation, meta, inversion or
        // category as a side effect would fail here.
        EXPECT_TRUE (base.getAutomatable());
        EXPECT_FALSE (base.getMeta());
        EXPECT_FALSE (base.getInverted());
        EXPECT_EQ (base.getCategory(), juce::AudioProcessorParameter::genericParameter);

        // Calling an empty std::function throws, so the test stops here if no text function was
        // attached.
        ASSERT_NE (c.attributes.getStringFromValueFunction(), nullptr);
        EXPECT_EQ (c.attributes.getStringFromValueFunction() (c.value, 0), c.text);

        // An empty function is the expected result for makers without their own parser: JUCE's
        // float parameter then supplies its standard reading of typed text.
        if (c.typed == nullptr)
            EXPECT_EQ (c.attributes.getValueFromStringFunction(), nullptr);
        else
            EXPECT_FLOAT_EQ (c.attributes.getValueFromStringFunction() (c.typed), c.typedValue);
    }
}
