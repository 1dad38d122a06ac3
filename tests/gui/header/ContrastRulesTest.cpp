/*
 * Checks the theme palette's contrast rules, from the colour measures up to the automatic repair.
 * A palette holds one colour per role and the locks one flag per role, while rules are known by
 * their position in contrastRules(), so the numbers used here depend on the order of both roles
 * and rules. Once the measures and single rules are pinned down, findContrastViolations serves as
 * the yardstick for what fixContrastViolations returns and leaves in the palette. Each test builds
 * its own palettes, so the tests do not depend on their order.
 */
#include <gtest/gtest.h>

#include "gui/header/ContrastRules.h"

using namespace qs::gui;

namespace
{
// With all roles alike, any pair has contrast 1 and distance 0, so a test can start from a palette
// that breaks every rule and change just the roles it needs.
ThemeColours allOf (juce::Colour colour)
{
    ThemeColours colours;
    colours.fill (colour);
    return colours;
}

RoleLocks noLocks()
{
    RoleLocks locks;
    locks.fill (false);
    return locks;
}

ThemeColours randomPalette (juce::Random& random)
{
    ThemeColours colours;
    // Alpha lands between 0x80 and 0xFF (0x80 plus 0 to 0x7F) and replaces the FF set just before.
    // The varied values let the fixing test see whether alpha survives.
    for (auto& colour : colours)
        colour = juce::Colour ((juce::uint32)random.nextInt() | 0xFF000000u)
                     .withAlpha ((juce::uint8) (0x80 + random.nextInt (0x80)));
    return colours;
}
} // namespace

TEST (ContrastRules, MeasuresFollowTheStandardFormulas)
{
    EXPECT_NEAR (contrastRatio (juce::Colours::black, juce::Colours::white), 21.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (contrastRatio (juce::Colours::white, juce::Colours::black),
                     contrastRatio (juce::Colours::black, juce::Colours::white));
    EXPECT_FLOAT_EQ (contrastRatio (juce::Colour (0xFF777777), juce::Colour (0x00777777)), 1.0f)
        << "alpha is ignored";
    EXPECT_NEAR (relativeLuminance (juce::Colour (0xFFFF0000)), 0.2126f, 1.0e-5f);

    const auto white = colourToLab (juce::Colours::white), black = colourToLab (juce::Colours::black);
    EXPECT_NEAR (white.L, 100.0f, 0.01f);
    EXPECT_NEAR (white.a, 0.0f, 0.05f);
    EXPECT_NEAR (white.b, 0.0f, 0.05f);
    EXPECT_NEAR (black.L, 0.0f, 0.01f);
    EXPECT_NEAR (deltaE (juce::Colours::black, juce::Colours::white), 100.0f, 0.01f);
    const auto red = colourToLab (juce::Colour (0xFFFF0000));
    EXPECT_NEAR (red.L, 53.24f, 0.05f);
    EXPECT_NEAR (red.a, 80.09f, 0.1f);
    EXPECT_NEAR (red.b, 67.20f, 0.1f);
}

TEST (ContrastRules, EachKindBreaksByItsOwnMeasures)
{
    const ContrastSettings settings; // 45 delta E, ratio 1.6
    // Role 1 on role 0 is "accent on background", contrast or distance.
    const auto& accentOnBackground = contrastRules()[1];
    const auto& textOnBackground = contrastRules()[17];
    const auto& randomizableVsModulation = contrastRules()[0];
    // The rules are picked by position, so these checks stop the test if a reordered table puts a
    // rule of another kind there.
    ASSERT_EQ (accentOnBackground.kind, ContrastRuleKind::contrastOrDistance);
    ASSERT_EQ (textOnBackground.kind, ContrastRuleKind::contrastOnly);
    ASSERT_EQ (randomizableVsModulation.kind, ContrastRuleKind::distanceOnly);

    struct Case
    {
        juce::uint32 foreground, background;
        bool contrastOrDistanceBroken, contrastOnlyBroken, distanceOnlyBroken;
    };
    // red and a grey of the same luminance: far apart but with no contrast
    const Case cases[] = {
        {0xFF808080, 0xFF808080, true, true, true},
        {0xFFFF0000, 0xFF7F7F7F, false, true, false},
        {0xFF000000, 0xFFFFFFFF, false, false, false},
        {0xFF303030, 0xFF5A5A5A, false, false, true},
    };
    // The either-or rule breaks only when both measures fail. Red on 7F7F7F has a ratio near 1.0
    // but a large distance, so just the contrast-only rule breaks. 303030 on 5A5A5A has a ratio of
    // about 1.9, above 1.6, but a distance of about 18, below 45, so just the distance rule
    // breaks.
    for (const auto& c : cases)
    {
        auto colours = allOf (juce::Colour (c.background));
        colours[1] = colours[4] = colours[3] = juce::Colour (c.foreground);
        colours[11] = juce::Colour (c.background);
        EXPECT_EQ (isRuleBroken (accentOnBackground, colours, settings), c.contrastOrDistanceBroken)
            << std::hex << c.foreground;
        EXPECT_EQ (isRuleBroken (textOnBackground, colours, settings), c.contrastOnlyBroken)
            << std::hex << c.foreground;
        EXPECT_EQ (isRuleBroken (randomizableVsModulation, colours, settings), c.distanceOnlyBroken)
            << std::hex << c.foreground;
    }

    // Exactly at the limit passes.
    auto colours = allOf (juce::Colours::black);
    // The minimum ratio is computed from the same two colours, so limit and measured value are
    // equal, and a rule that used less-or-equal would count as broken here.
    colours[4] = juce::Colours::white;
    EXPECT_FALSE (isRuleBroken (textOnBackground, colours,
                                {0.0f, contrastRatio (juce::Colours::white, juce::Colours::black)}));
}

TEST (ContrastRules, ReportNamesTheBrokenRules)
{
    EXPECT_EQ (contrastReport ({}), "Rules ok");
    EXPECT_EQ (contrastReport ({2, 20}), "2 unfixed: accent on track; title bar text");
    EXPECT_EQ (contrastRules().size(), 24u);
    EXPECT_EQ (contrastRules()[23].name, "buttons on title bar");

    // One grey everywhere breaks every rule, in table order.
    const auto broken = findContrastViolations (allOf (juce::Colour (0xFF808080)), {});
    ASSERT_EQ (broken.size(), 24u);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ (broken[(size_t)i], i);
}

TEST (ContrastRules, CandidatesKeepAlphaAndQuantiseToSixteenLevels)
{
    const auto colour = juce::Colour (0x80C04020);
    const auto plain = makeFixCandidates (colour, false, false);
    const auto withHue = makeFixCandidates (colour, true, false);
    EXPECT_EQ (plain.size(), 49u);
    // The 49 plain candidates come first, then 7 for each of 23 other hues. In steps of 15
    // degrees, those 23 and the original hue fill the circle: 24 * 15 = 360.
    EXPECT_EQ (withHue.size(), 49u + 23u * 7u);
    EXPECT_NEAR (plain.front().getLightness(), 0.02f, 0.01f);
    EXPECT_NEAR (plain.back().getLightness(), 0.98f, 0.01f);
    // Index 49 is the first candidate with a turned hue; fmod wraps a sum beyond 1.0 back into
    // range.
    EXPECT_NEAR (withHue[49].getHue(), std::fmod (colour.getHue() + 15.0f / 360.0f, 1.0f), 0.01f);

    const auto quantised = makeFixCandidates (colour, true, true);
    // Sixteen levels per channel are the multiples of 17 from 0 to 255. Close candidates round to
    // the same colour, and dropping the repeats shortens the list.
    EXPECT_LT (quantised.size(), withHue.size());
    for (size_t i = 0; i < quantised.size(); ++i)
    {
        const auto& c = quantised[i];
        EXPECT_EQ (c.getAlpha(), 0x80);
        EXPECT_EQ (c.getRed() % 17, 0);
        EXPECT_EQ (c.getGreen() % 17, 0);
        EXPECT_EQ (c.getBlue() % 17, 0);
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE (quantised[j], c) << "repeats are dropped";
    }
    for (const auto& c : withHue)
        EXPECT_EQ (c.getAlpha(), 0x80);
}

TEST (ContrastRules, FixingRepairsUnlockedColoursAndNeverMakesThingsWorse)
{
    // The fixed seed gives the same palettes and locks each time the test is run.
    juce::Random random (1234);
    for (int run = 0; run < 6; ++run)
    {
        const auto input = randomPalette (random);
        auto locks = noLocks();
        for (auto& lock : locks)
            lock = random.nextInt (4) == 0;
        const ContrastSettings settings{45.0f, 1.6f, run % 2 == 1};

        auto colours = input;
        const auto before = findContrastViolations (input, settings);
        const auto after = fixContrastViolations (colours, locks, settings);
        EXPECT_EQ (after, findContrastViolations (colours, settings));
        // Locks can make some rules impossible to satisfy, so the count must not grow but need not
        // reach zero.
        EXPECT_LE (after.size(), before.size()) << "run " << run;

        for (size_t role = 0; role < colours.size(); ++role)
        {
            EXPECT_EQ (colours[role].getAlpha(), input[role].getAlpha());
            // A locked role must keep its exact colour. With quantising on, which is the case in
            // odd runs, only a role that was changed has to sit on the 16 levels; an untouched one
            // keeps its input values.
            if (locks[role])
                EXPECT_EQ (colours[role], input[role]) << "locked role " << role;
            else if (settings.quantise && colours[role] != input[role])
            {
                EXPECT_EQ (colours[role].getRed() % 17, 0);
                EXPECT_EQ (colours[role].getGreen() % 17, 0);
                EXPECT_EQ (colours[role].getBlue() % 17, 0);
            }
        }
    }
}

TEST (ContrastRules, FixingACleanOrFullyLockedPaletteChangesNothing)
{
    const ContrastSettings settings;
    auto colours = allOf (juce::Colour (0xFF808080));
    auto locks = noLocks();
    // Works on a copy, because the locked half of the test needs the unrepaired grey again.
    auto fixed = colours;
    const auto left = fixContrastViolations (fixed, locks, settings);
    ASSERT_LT (left.size(), 24u) << "the grey palette is repaired at least in part";

    if (left.empty())
    {
        auto again = fixed;
        EXPECT_TRUE (fixContrastViolations (again, locks, settings).empty());
        EXPECT_EQ (again, fixed) << "a palette that breaks nothing stays as it is";
    }

    locks.fill (true);
    auto lockedColours = colours;
    // With no role free to move, the result must equal a plain scan of the untouched palette.
    EXPECT_EQ (fixContrastViolations (lockedColours, locks, settings),
               findContrastViolations (colours, settings));
    EXPECT_EQ (lockedColours, colours);
}

TEST (ContrastRules, OneFreeRoleIsMovedAlongLightnessToTheNearestPassingColour)
{
    // Text equal to every background; only the text role is free (the theme editor's "f" button).
    auto colours = allOf (juce::Colour (0xFF6080A0));
    colours[4] = juce::Colour (0xFF6080A0);
    auto locks = noLocks();
    locks.fill (true);
    locks[4] = false;
    const ContrastSettings settings;
    // The returned list is ignored because the locked roles all share one colour, so rules between
    // them stay broken whatever happens to role 4.
    fixContrastViolations (colours, locks, settings);
    for (const int rule : {17, 18, 19})
        EXPECT_FALSE (isRuleBroken (contrastRules()[(size_t)rule], colours, settings)) << rule;
    // 0.02 of the circle is 7.2 degrees, less than one hue step of 15 degrees, so a candidate with
    // a turned hue would fail here.
    EXPECT_NEAR (colours[4].getHue(), juce::Colour (0xFF6080A0).getHue(), 0.02f)
        << "no hue change was needed";
    EXPECT_NE (colours[4], juce::Colour (0xFF6080A0));
}
