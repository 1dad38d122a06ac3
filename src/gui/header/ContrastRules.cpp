/*
 * Checks a theme palette against a table of role pairs and repairs the pairs that are too alike.
 * Colours are compared by luminance ratio, by distance in Lab space or by both, as the rule's kind
 * says. The repair tries replacement colours in the palette itself, counts the broken rules for
 * those that mend the pair and keeps the best one. Rules are passed between the functions as
 * positions in the table.
 */
#include "gui/header/ContrastRules.h"

#include <cmath>

namespace qs::gui
{
namespace
{
// Undoes the sRGB curve, giving 0 to 1; the luminance and XYZ weights below hold for linear light.
// Channel 128 gives about 0.216.
float linearChannel (juce::uint8 channel)
{
    const float v = (float)channel / 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f);
}

float labCurve (float t)
{
    return t > 0.008856f ? std::cbrt (t) : 7.787f * t + 0.13793103f;
}

int countBroken (const ThemeColours& colours, const ContrastSettings& settings)
{
    int count = 0;
    for (const auto& rule : contrastRules())
        if (isRuleBroken (rule, colours, settings))
            ++count;
    return count;
}
} // namespace

// The pairs are role indexes into ThemeColours. A rule's position serves as its number in
// findContrastViolations() and contrastReport(), and repairs run in this order, so moving an entry
// can change their outcome.
const std::vector<ContrastRule>& contrastRules()
{
    using K = ContrastRuleKind;
    static const std::vector<ContrastRule> rules{
        {3, 11, K::distanceOnly, "randomizable vs modulation (the two triangles)"},
        {1, 0, K::contrastOrDistance, "accent on background"},
        {1, 2, K::contrastOrDistance, "accent on track"},
        {3, 0, K::contrastOnly, "randomizable on background"},
        {11, 0, K::contrastOnly, "modulation on background"},
        {5, 0, K::contrastOnly, "outline on background"},
        {3, 8, K::contrastOnly, "randomizable on group background"},
        {11, 8, K::contrastOnly, "modulation on group background"},
        {10, 8, K::contrastOnly, "graph line on graphs"},
        {13, 8, K::contrastOnly, "graph grid on graphs"},
        {11, 2, K::contrastOnly, "modulation on track"},
        {3, 2, K::contrastOnly, "randomizable on track (playhead, rnd squares)"},
        {9, 2, K::contrastOnly, "button text on buttons"},
        {13, 2, K::contrastOnly, "graph grid on analyzers"},
        {14, 2, K::contrastOnly, "spectrum left on analyzer"},
        {15, 2, K::contrastOnly, "spectrum right on analyzer"},
        {11, 1, K::distanceOnly, "modulation on accent"},
        {4, 0, K::contrastOnly, "text on background"},
        {4, 8, K::contrastOnly, "text on group background"},
        {4, 16, K::contrastOnly, "text on tab background"},
        {7, 6, K::contrastOnly, "title bar text"},
        {5, 16, K::contrastOnly, "outline on tab background"},
        {12, 16, K::contrastOnly, "parameter art on tab background"},
        {2, 6, K::contrastOnly, "buttons on title bar"}};
    return rules;
}

float relativeLuminance (juce::Colour colour)
{
    return 0.2126f * linearChannel (colour.getRed()) + 0.7152f * linearChannel (colour.getGreen()) +
           0.0722f * linearChannel (colour.getBlue());
}

// The order of the arguments does not matter. Results run from 1 for equal luminance to 21 for
// black and white, and the added 0.05 keeps the divisor above zero. Alpha plays no part.
float contrastRatio (juce::Colour a, juce::Colour b)
{
    const float la = relativeLuminance (a), lb = relativeLuminance (b);
    return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
}

LabColour colourToLab (juce::Colour colour)
{
    const float r = linearChannel (colour.getRed()), g = linearChannel (colour.getGreen()),
                b = linearChannel (colour.getBlue());
    // Dividing by the D65 white point brings white to about 1 in x and z; the weights of y already
    // add up to 1.
    const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    const float fx = labCurve (x), fy = labCurve (y), fz = labCurve (z);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

// Straight-line distance in Lab: 0 for equal colours, about 100 between black and white.
float deltaE (juce::Colour a, juce::Colour b)
{
    const auto p = colourToLab (a), q = colourToLab (b);
    return std::sqrt ((p.L - q.L) * (p.L - q.L) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

bool isRuleBroken (const ContrastRule& rule, const ThemeColours& colours, const ContrastSettings& settings)
{
    const auto fg = colours[(size_t)rule.foreground], bg = colours[(size_t)rule.background];
    const auto lowContrast = [&] { return contrastRatio (fg, bg) < settings.minContrast; };
    const auto tooClose = [&] { return deltaE (fg, bg) < settings.minDeltaE; };
    switch (rule.kind)
    {
    case ContrastRuleKind::contrastOnly:
        return lowContrast();
    case ContrastRuleKind::contrastOrDistance:
        // Passing either test is enough here. With limits of 45 and 1.6, a pair at distance 60 and
        // ratio 1.2 passes, though a contrastOnly rule would reject it.
        return tooClose() && lowContrast();
    case ContrastRuleKind::distanceOnly:
        return tooClose();
    }
    return false;
}

std::vector<int> findContrastViolations (const ThemeColours& colours, const ContrastSettings& settings)
{
    std::vector<int> broken;
    const auto& rules = contrastRules();
    for (size_t i = 0; i < rules.size(); ++i)
        if (isRuleBroken (rules[i], colours, settings))
            broken.push_back ((int)i);
    return broken;
}

// Offers the same hue at 49 lightness levels, plus 161 variants of hue and lightness when allowHue
// is set.
std::vector<juce::Colour> makeFixCandidates (juce::Colour colour, bool allowHue, bool quantise)
{
    float hue = 0.0f, saturation = 0.0f, lightness = 0.0f;
    colour.getHSL (hue, saturation, lightness);
    const float alpha = colour.getFloatAlpha();

    std::vector<juce::Colour> candidates;
    for (int i = 1; i <= 49; ++i)
        candidates.push_back (juce::Colour::fromHSL (hue, saturation, (float)i * 0.02f, alpha));
    if (allowHue)
        for (int offset = 15; offset <= 345; offset += 15)
        {
            const float shifted = std::fmod (hue + (float)offset / 360.0f, 1.0f);
            // Saturation is raised to at least 0.35, since a grey looks the same at any hue.
            for (int step = 2; step <= 8; ++step)
                candidates.push_back (juce::Colour::fromHSL (shifted, juce::jmax (0.35f, saturation),
                                                             (float)step * 0.1f, alpha));
        }

    for (auto& candidate : candidates)
        candidate = candidate.withAlpha (colour.getAlpha());

    if (!quantise)
        return candidates;

    // Rounds to the nearest multiple of 17, which has two equal hex digits: 100 becomes 102, or 66
    // in hex. Different candidates can then coincide, so repeats are dropped below.
    const auto level = [] (juce::uint8 c) { return (juce::uint8) ((c + 8) / 17 * 17); };
    std::vector<juce::Colour> unique;
    for (const auto& candidate : candidates)
    {
        const auto q = juce::Colour (level (candidate.getRed()), level (candidate.getGreen()),
                                     level (candidate.getBlue()), candidate.getAlpha());
        if (std::find (unique.begin(), unique.end(), q) == unique.end())
            unique.push_back (q);
    }
    return unique;
}

std::vector<int> fixContrastViolations (ThemeColours& colours, const RoleLocks& locked,
                                        const ContrastSettings& settings)
{
    const auto& rules = contrastRules();
    bool broaden = false;
    // The cap is needed because a repair may trade one broken rule for another, so passes could go
    // round in circles.
    for (int pass = 0; pass < 60; ++pass)
    {
        const auto broken = findContrastViolations (colours, settings);
        if (broken.empty())
            return {};

        bool changed = false;
        for (const int ruleIndex : broken)
        {
            const auto& rule = rules[(size_t)ruleIndex];
            // An earlier repair in this pass may have mended this rule already.
            if (!isRuleBroken (rule, colours, settings))
                continue;
            const int baseline = countBroken (colours, settings);
            // Distance rules may change hue from the start; the rest do so after a pass that
            // changed nothing.
            const bool allowHue = broaden || rule.kind == ContrastRuleKind::distanceOnly;

            int bestRole = -1, bestCount = 0;
            float bestDistance = 0.0f;
            juce::Colour bestColour;
            for (const int role : {rule.foreground, rule.background})
            {
                if (locked[(size_t)role])
                    continue;
                const auto original = colours[(size_t)role];
                for (const auto& candidate : makeFixCandidates (original, allowHue, settings.quantise))
                {
                    // Tried in the palette itself so that the checks see it; the original goes
                    // back before the other role is tried.
                    colours[(size_t)role] = candidate;
                    if (isRuleBroken (rule, colours, settings))
                        continue;
                    const int count = countBroken (colours, settings);
                    const float distance = deltaE (candidate, original);
                    // Fewest broken rules win, then the smallest change: 3 broken at distance 40
                    // beats 4 at distance 10. On a full tie the earlier candidate stays, which
                    // favours the foreground.
                    if (bestRole < 0 || count < bestCount || (count == bestCount && distance < bestDistance))
                    {
                        bestRole = role;
                        bestCount = count;
                        bestDistance = distance;
                        bestColour = candidate;
                    }
                }
                colours[(size_t)role] = original;
            }
            // An equal count is accepted, because this rule is then mended and another has broken
            // in its place. Both roles being locked leaves bestRole at -1.
            if (bestRole >= 0 && bestCount <= baseline)
            {
                colours[(size_t)bestRole] = bestColour;
                changed = true;
            }
        }
        if (!changed)
        {
            // A standstill with hue changes already allowed ends the search.
            if (broaden)
                break;
            broaden = true;
        }
    }
    return findContrastViolations (colours, settings);
}

juce::String contrastReport (const std::vector<int>& brokenRules)
{
    if (brokenRules.empty())
        return "Rules ok";
    juce::StringArray names;
    for (const int rule : brokenRules)
        names.add (contrastRules()[(size_t)rule].name);
    return juce::String ((int)brokenRules.size()) + " unfixed: " + names.joinIntoString ("; ");
}
} // namespace qs::gui
