/*
 * Checks which parameter names count as shared detection settings and how a name is joined to, and
 * stripped of, the shared or the own prefix.
 */
#include <gtest/gtest.h>

#include "dsp/voice/DetectionParameterNames.h"

using namespace qs::dsp;

TEST (DetectionParameterNames, SharedNamesAreExactlyTheDetectionSettings)
{
    for (const char* shared : {"Range", "Detector", "Key", "Scale", "Note0", "Note11", "Note12", "Note007"})
        EXPECT_TRUE (isSharedDetectionParameter (shared)) << shared;
    // Matching is exact and case-sensitive, and "Note" counts as shared only when nothing but
    // digits follow it.
    for (const char* own : {"Note", "NoteA", "Note1x", "Speed", "range", "Scales", "", "Note-1"})
        EXPECT_FALSE (isSharedDetectionParameter (own)) << own;
}

TEST (DetectionParameterNames, IdentifiersAreBuiltAndStrippedUnderTheRightPrefix)
{
    struct Case
    {
        const char *shared, *own, *name, *identifier;
    };
    // An empty shared prefix sends even a shared name to the own one, giving "atuneScale". Each
    // row is checked both ways, so building and stripping must stay inverse.
    const Case cases[] = {
        {"pitch", "atune", "Scale", "pitchScale"}, {"pitch", "atune", "Note3", "pitchNote3"},
        {"pitch", "atune", "Speed", "atuneSpeed"}, {"", "atune", "Scale", "atuneScale"},
        {"pitch", "harm", "Range", "pitchRange"},  {"pitch", "harm", "Note", "harmNote"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ (makeVoiceParameterId (c.shared, c.own, c.name), c.identifier) << c.name;
        EXPECT_EQ (stripVoiceParameterPrefix (c.shared, c.own, c.identifier), c.name) << c.identifier;
    }
}
