/*
 * Checks note texts around the octave boundaries, with MIDI note 60 as C4, and that negative notes
 * give an empty text.
 */
#include "gui/panels/voice/NoteName.h"

#include <gtest/gtest.h>

TEST (NoteName, NamesNotesWithSharpsAndOctaves)
{
    const std::pair<int, const char*> cases[]{{60, "C4"},  {57, "A3"},  {0, "C-1"}, {11, "B-1"},
                                              {61, "C#4"}, {127, "G9"}, {-1, ""},   {-13, ""}};
    for (const auto& [note, name] : cases)
        EXPECT_EQ (qs::gui::noteName (note), juce::String (name)) << note;
}
