#include <gtest/gtest.h>

#include "dsp/voice/ScaleTables.h"

using namespace qs::dsp;

TEST (ScaleTables, ScaleNamesAndMasksMatchByIndex)
{
    const auto names = getScaleNames();
    ASSERT_EQ (names.size(), 15);

    struct Row
    {
        const char* name;
        int mask;
    };
    const Row rows[] = {{"Chromatic", 0xFFF}, {"Major", 0xAB5},      {"Minor", 0x5AD},
                        {"Harm Min", 0x9AD},  {"Dorian", 0x6AD},     {"Phrygian", 0x5AB},
                        {"Lydian", 0xAD5},    {"Mixolydian", 0x6B5}, {"Locrian", 0x56B},
                        {"Penta Maj", 0x295}, {"Penta Min", 0x4A9},  {"Blues", 0x4E9},
                        {"Whole", 0x555},     {"Octave", 0x001},     {"5ths", 0x081}};
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_EQ (names[i], rows[i].name) << i;
        EXPECT_EQ (getScaleMask (i), rows[i].mask) << rows[i].name;
    }

    for (int outside : {-1, 15, 100})
        EXPECT_EQ (getScaleMask (outside), 0xFFF) << outside;
}

TEST (ScaleTables, MaskInKeyRotatesTheScale)
{
    EXPECT_EQ (getScaleMaskInKey (0, 1), 0xAB5);
    // G major: G A B C D E F#
    const int gMajor = (1 << 7) | (1 << 9) | (1 << 11) | (1 << 0) | (1 << 2) | (1 << 4) | (1 << 6);
    EXPECT_EQ (getScaleMaskInKey (7, 1), gMajor);
    EXPECT_EQ (getScaleMaskInKey (11, 13), 1 << 11);
    EXPECT_EQ (getScaleMaskInKey (5, 0), 0xFFF);
}

TEST (ScaleTables, KeyAndNoteChoicesAreTheTwelveSharpNames)
{
    const juce::StringArray expected{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    EXPECT_EQ (getKeyChoices(), expected);
    EXPECT_EQ (getNoteChoices(), expected);
    EXPECT_EQ (getDetectionRangeChoices(), (juce::StringArray{"Wide", "Low", "High"}));
}

TEST (ScaleTables, ScaleNoteParameterNameLimitsThePitchClass)
{
    EXPECT_EQ (getScaleNoteParameterName (0), "Note0");
    EXPECT_EQ (getScaleNoteParameterName (11), "Note11");
    EXPECT_EQ (getScaleNoteParameterName (12), "Note11");
    EXPECT_EQ (getScaleNoteParameterName (-3), "Note0");
}

TEST (ScaleTables, ChooseScaleNoteTakesTheNearestAllowedNoteWithHysteresis)
{
    constexpr int cMajor = 0xAB5;
    struct Case
    {
        float note;
        int mask, previous, expected;
    };
    const Case cases[] = {
        // 61 is not allowed and x lies above it, so 62 is tried first; below it, 60
        {61.4f, cMajor, -1, 62},
        {61.6f, cMajor, -1, 62},
        {60.6f, cMajor, -1, 60},
        // the old target holds unless the new one is at least 0.15 semitone nearer
        {60.95f, cMajor, 62, 62},
        {60.9f, cMajor, 62, 60},
        {64.0f, cMajor, 62, 64},
        // an old target outside the mask does not hold
        {60.2f, cMajor, 61, 60},
        // negative notes: -2 is A#, -3 is A
        {-2.4f, cMajor, -1, -3},
        // only C, six semitones away either way: the side of x first
        {65.9f, 1 << 0, -1, 60},
        {66.0f, 1 << 0, -1, 72},
        // no pitch class in the low twelve bits
        {60.0f, 0, -1, -1},
        {60.0f, 0xF000, -1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ (chooseScaleNote (c.note, c.mask, c.previous), c.expected)
            << c.note << " mask " << c.mask << " previous " << c.previous;
}

TEST (ScaleTables, NoteOverridesSetAndClearPitchClasses)
{
    const int overrides[12] = {2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
    // C major without C and B, with C# and F#
    EXPECT_EQ (applyNoteOverrides (0xAB5, overrides), (0xAB5 & ~1 & ~(1 << 11)) | (1 << 1) | (1 << 6));
    const int none[12] = {};
    EXPECT_EQ (applyNoteOverrides (0x555, none), 0x555);
    EXPECT_EQ (pitchClassOf (-1), 11);
    EXPECT_EQ (pitchClassOf (-12), 0);
    EXPECT_EQ (pitchClassOf (69), 9);
}
