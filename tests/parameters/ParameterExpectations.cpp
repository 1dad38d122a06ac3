/*
 * Compares parameters of the shared host with expected rows, texts and lists, and reports
 * differences through GoogleTest. The helpers look a parameter up by identifier, stop if it is not
 * there, and convert between the normalised 0 to 1 scale of the host and the parameter's own units
 * before comparing. They only read the shared tree, so the tests that use them do not depend on
 * each other's order.
 */
#include "parameters/ParameterExpectations.h"

#include "parameters/ParameterHost.h"

#include <gtest/gtest.h>

namespace qs::test
{
namespace
{
// The kind is told from the concrete JUCE class, since the base class reference does not reveal
// it. A new Kind needs a case here, otherwise it falls through to false.
bool kindMatches (const juce::RangedAudioParameter& parameter, Kind kind)
{
    switch (kind)
    {
    case Kind::floating:
        return dynamic_cast<const juce::AudioParameterFloat*> (&parameter) != nullptr;
    case Kind::integer:
        return dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr;
    case Kind::toggle:
        return dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr;
    case Kind::choice:
        return dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr;
    }
    return false;
}

// Conversion to the 0 to 1 scale and back loses some float precision, so the margin grows with the
// width of the range: -48 to 12 spans 60 and allows 0.0006.
float tolerance (const juce::NormalisableRange<float>& range)
{
    return 1.0e-5f * (range.end - range.start);
}
} // namespace

void expectParameter (const ParameterSpec& spec)
{
    // Names the parameter in every failure below, which matters because callers run this in a
    // loop.
    SCOPED_TRACE (spec.id);
    const auto* parameter = findParameter (spec.id);
    // A fatal assertion leaves this function but not the calling test, so the remaining rows are
    // still checked.
    ASSERT_NE (parameter, nullptr);

    EXPECT_TRUE (kindMatches (*parameter, spec.kind));
    EXPECT_EQ (parameter->getName (1024), spec.name);
    EXPECT_EQ (parameter->getVersionHint(), 1);
    EXPECT_EQ (parameter->getLabel(), spec.label);
    EXPECT_EQ (parameter->isAutomatable(), spec.automatable);
    EXPECT_FALSE (parameter->isMetaParameter());

    const auto& range = parameter->getNormalisableRange();
    EXPECT_FLOAT_EQ (range.start, spec.start);
    EXPECT_FLOAT_EQ (range.end, spec.end);
    // Rows of the other kinds leave interval and skew at the struct's defaults, which need not
    // match what JUCE sets up; an integer parameter, for instance, has an interval of 1.
    if (spec.kind == Kind::floating)
    {
        EXPECT_FLOAT_EQ (range.interval, spec.interval);
        EXPECT_FLOAT_EQ (range.skew, spec.skew);
        EXPECT_FALSE (range.symmetricSkew);
    }
    EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getDefaultValue()), spec.defaultValue,
                 tolerance (range));
    // The current value must still equal the default, so no test may change a parameter of the
    // shared host.
    EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), spec.defaultValue, tolerance (range));
}

void expectText (const TextCase& textCase)
{
    SCOPED_TRACE (juce::String (textCase.id) + " at " + juce::String (textCase.value));
    const auto* parameter = findParameter (textCase.id);
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (textCase.value), 1024), textCase.text);
}

void expectTyped (const TypedCase& typedCase)
{
    SCOPED_TRACE (juce::String (typedCase.id) + " typed \"" + typedCase.text + "\"");
    const auto* parameter = findParameter (typedCase.id);
    ASSERT_NE (parameter, nullptr);
    const auto value = parameter->convertFrom0to1 (parameter->getValueForText (typedCase.text));
    EXPECT_NEAR (value, typedCase.value, tolerance (parameter->getNormalisableRange()));
}

void expectChoices (const char* id, const juce::StringArray& choices)
{
    SCOPED_TRACE (id);
    // The cast of a null pointer is null too, so an unknown identifier and a parameter of another
    // kind both stop at the assertion.
    const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (findParameter (id));
    ASSERT_NE (choice, nullptr);
    EXPECT_EQ (choice->choices, choices);
}

juce::StringArray idsOfGroup (const juce::String& groupId)
{
    juce::StringArray ids;
    // Passing false keeps both searches to direct children, so parameters in nested groups would
    // not be listed.
    for (const auto* group : sharedParameterHost().getParameterTree().getSubgroups (false))
        if (group->getID() == groupId)
            for (const auto* parameter : group->getParameters (false))
                if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter))
                    ids.add (withId->paramID);
    return ids;
}
} // namespace qs::test
