/*
 * Supplies sixteen note names whose positions are the choice values, so order matters.
 */
#include "parameters/NoteValues.h"

namespace qs::core
{
juce::StringArray getNoteValueNames()
{
    return {"4/1",  "2/1",  "1/1", "1/2D",  "1/2",  "1/4D", "1/2T",  "1/4",
            "1/8D", "1/4T", "1/8", "1/16D", "1/8T", "1/16", "1/16T", "1/32"};
}
} // namespace qs::core
