#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace qs::test
{
enum class Kind
{
    floating,
    integer,
    toggle,
    choice
};

// One row of a group's table. Ranges and defaults are in the parameter's own units; a switch runs
// 0 to 1, a choice over its indices.
struct ParameterSpec
{
    const char* id;
    const char* name;
    Kind kind;
    float start;
    float end;
    float defaultValue;
    float interval = 0.0f;
    float skew = 1.0f;
    const char* label = "";
    bool automatable = true;
};

// What a host sees at a value in the parameter's own units.
struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

// What a host gets back after typing a text.
struct TypedCase
{
    const char* id;
    const char* text;
    float value;
};

void expectParameter (const ParameterSpec& spec);
void expectText (const TextCase& textCase);
void expectTyped (const TypedCase& typedCase);
void expectChoices (const char* id, const juce::StringArray& choices);

// Identifiers of the group's parameters in host order; empty when there is no such group.
juce::StringArray idsOfGroup (const juce::String& groupId);
} // namespace qs::test
