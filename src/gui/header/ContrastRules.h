#pragma once

#include "gui/foundation/Theme.h"

#include <array>
#include <vector>

namespace qs::gui
{
enum class ContrastRuleKind : int
{
    contrastOnly = 0,       // broken below the minimum contrast ratio
    contrastOrDistance = 1, // broken when both the distance and the ratio are too small
    distanceOnly = 2        // broken below the minimum colour distance
};

struct ContrastRule
{
    int foreground;
    int background;
    ContrastRuleKind kind;
    juce::String name;
};

struct ContrastSettings
{
    float minDeltaE = 45.0f;
    float minContrast = 1.6f;
    bool quantise = false;
};

struct LabColour
{
    float L, a, b;
};

using ThemeColours = Theme::RoleColours;
using RoleLocks = std::array<bool, Theme::numColourRoles>;

// The legibility rules between theme colour roles, in a fixed order.
const std::vector<ContrastRule>& contrastRules();

float relativeLuminance (juce::Colour colour);
float contrastRatio (juce::Colour a, juce::Colour b);
LabColour colourToLab (juce::Colour colour);
float deltaE (juce::Colour a, juce::Colour b);

bool isRuleBroken (const ContrastRule& rule, const ThemeColours& colours, const ContrastSettings& settings);
// Numbers of the broken rules, in table order.
std::vector<int> findContrastViolations (const ThemeColours& colours, const ContrastSettings& settings);
std::vector<juce::Colour> makeFixCandidates (juce::Colour colour, bool allowHue, bool quantise);
// Moves unlocked colours of broken rules to the nearest passing candidates that break no more
// rules than before; returns the rules still broken.
std::vector<int> fixContrastViolations (ThemeColours& colours, const RoleLocks& locked,
                                        const ContrastSettings& settings);

// "Rules ok", or the count, " unfixed: " and the broken rules' names joined by "; ".
juce::String contrastReport (const std::vector<int>& brokenRules);
} // namespace qs::gui
