/*
 * Moves one cursor over the arguments and turns option values into numbers and files. The cursor
 * starts on the command word, so the first next() lands on the first option, and value() moves the
 * same cursor past the text it hands out. The conversions leave the cursor alone, but their
 * messages name the option that next() stored last.
 */
#include "app/ArgumentReader.h"

#include "app/Command.h"
#include "app/ReportTexts.h"

#include <cmath>

namespace qs::cli
{
// Both are kept by reference, so the job and its argument list must outlive the reader.
ArgumentReader::ArgumentReader (const Command& job, const juce::StringArray& args)
    : command (job), arguments (args)
{
}

bool ArgumentReader::next()
{
    ++index;
    if (index >= arguments.size())
        return false;
    option = arguments[index];
    return true;
}

std::optional<juce::String> ArgumentReader::value()
{
    if (index + 1 >= arguments.size())
    {
        fail (option + " needs a value");
        return std::nullopt;
    }
    // Moving the cursor here keeps the following next() from taking the value for an option.
    return arguments[++index];
}

bool ArgumentReader::followingIsNumber() const
{
    // Only looks ahead, so a text that is no number stays in place to be read as the next option.
    return index + 1 < arguments.size() && isNumber (arguments[index + 1]);
}

juce::File ArgumentReader::path (const juce::String& text) const
{
    const auto typed = unquoted (text);
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (typed);
    // A closing separator names a folder; it is kept so that no file is written in the folder's place.
    const auto separator = juce::File::getSeparatorChar();
    // A root such as "/" already ends in the separator and gets no second one.
    if ((typed.endsWithChar (separator) || typed.endsWithChar ('/')) &&
        !file.getFullPathName().endsWithChar (separator))
        return juce::File::createFileWithoutCheckingPath (file.getFullPathName() + separator);
    return file;
}

std::optional<double> ArgumentReader::number (const juce::String& text, double low, double high) const
{
    // Both bounds are allowed; a NaN fails the comparisons and is refused.
    if (const auto result = numberValue (text); result.has_value() && *result >= low && *result <= high)
        return *result;
    fail (option + " takes a number from " + plainNumberText (low) + " to " + plainNumberText (high) +
          ", not " + quoted (text));
    return std::nullopt;
}

std::optional<int> ArgumentReader::wholeNumber (const juce::String& text, int low, int high) const
{
    // The bounds are ints and are checked first, so the cast at the end cannot overflow.
    const auto result = number (text, low, high);
    if (!result.has_value())
        return std::nullopt;
    if (std::floor (*result) != *result)
    {
        fail (option + " takes a whole number");
        return std::nullopt;
    }
    return static_cast<int> (*result);
}

bool ArgumentReader::fail (const juce::String& message) const
{
    command.failUsage (message);
    return false;
}
} // namespace qs::cli
