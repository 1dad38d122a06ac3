#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace qs::cli
{
class Command;

// Walks the arguments after the command word and turns option values into numbers and files;
// every failure is reported as a usage error of the job.
class ArgumentReader
{
public:
    ArgumentReader (const Command& job, const juce::StringArray& arguments);

    // Moves to the next argument; false after the last.
    bool next();
    const juce::String& getOption() const { return option; }

    // Consumes the next argument, whatever it looks like.
    std::optional<juce::String> value();
    bool followingIsNumber() const;

    juce::File path (const juce::String& text) const;
    std::optional<double> number (const juce::String& text, double low, double high) const;
    std::optional<int> wholeNumber (const juce::String& text, int low, int high) const;

    // Reports the message as a usage error; always false.
    bool fail (const juce::String& message) const;

private:
    const Command& command;
    const juce::StringArray& arguments;
    int index = 0;
    juce::String option;
};
} // namespace qs::cli
