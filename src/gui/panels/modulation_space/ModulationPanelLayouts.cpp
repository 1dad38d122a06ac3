#include "gui/panels/modulation_space/ModulationPanelLayouts.h"

namespace qs::gui
{
namespace
{
struct Origin
{
    int x, y;
};

Origin controlsOrigin (Scaled s)
{
    return {2 * s (5.0f), s (40.0f)};
}

// Two rate knobs with the link and sync buttons in a 10-unit gap between them.
int rateSectionWidth (Scaled s)
{
    return 2 * s.knob() + s (10.0f);
}
} // namespace

NamedBounds layoutPhaser (Scaled s)
{
    const auto [x0, y] = controlsOrigin (s);
    const int knob = s.knob(), gap = s (5.0f), R = rateSectionWidth (s);
    const int xf = x0 + R + s.rangeKnobWidth(); // the range knob's right edge
    const int y2 = y + knob + gap;

    NamedBounds b;
    b.add ("rate", {x0, y, R, knob});
    b.add ("range", {x0 + R, y, s.rangeKnobWidth(), s.rangeKnobHeight()});
    b.add ("feedback", {xf, y, knob, knob});
    b.add ("mix", {xf + knob + gap, y, knob, knob});
    b.add ("mode", {x0, y2, s (130.0f), s.toggle()});
    b.add ("waveform", {xf + gap, y2, knob, s.toggle()});
    b.add ("stages", {xf + knob + 2 * gap, y2, s.rangeKnobWidth() / 2, s.toggle()});
    return b;
}

NamedBounds layoutTremolo (Scaled s)
{
    const auto [x0, y] = controlsOrigin (s);
    const int knob = s.knob(), R = rateSectionWidth (s);

    NamedBounds b;
    b.add ("rate", {x0, y, R, knob});
    b.add ("depth", {x0 + R, y, knob, knob});
    b.add ("waveform", {s (5.0f), y + knob + s (5.0f), s (80.0f), s.toggle()});
    return b;
}

NamedBounds layoutWah (Scaled s)
{
    const auto [x0, y] = controlsOrigin (s);
    const int bar = s (29.0f), overlap = s (10.0f);
    // The bar loses half the difference between the font's 14 and the label strip's 20 units.
    const int h = s.rangeKnobHeight() + (s.fontHeight() - s (20.0f)) / 2;
    const int xr = x0 + bar - overlap;
    const int xq = xr + s.rangeKnobWidth() - overlap;

    NamedBounds b;
    b.add ("position", {x0, y, bar, h});
    b.add ("range", {xr, y, s.rangeKnobWidth(), s.rangeKnobHeight()});
    b.add ("resonance", {xq, y, bar, h});
    b.add ("mix", {xq + bar, y, bar, h});
    return b;
}

NamedBounds layoutDelay (Scaled s, juce::Point<int> filterSize)
{
    const auto [x0, y] = controlsOrigin (s);
    const int knob = s.knob(), R = rateSectionWidth (s);
    const int xFeedback = x0 + R, xFilter = xFeedback + knob;
    const int xMix = xFilter + filterSize.x + s (5.0f);

    NamedBounds b;
    b.add ("rate", {x0, y, R, knob});
    b.add ("feedback", {xFeedback, y, knob, knob});
    b.add ("filter", {xFilter, y, filterSize.x, filterSize.y});
    b.add ("mix", {xMix, y, knob, knob});
    // 22 here is a fixed height, not the toggle size.
    b.add ("spillover", {x0 + s (10.0f), y + knob + s (5.0f), s (90.0f), s (22.0f)});
    return b;
}

NamedBounds layoutFlanger (Scaled s)
{
    const auto [x0, y] = controlsOrigin (s);
    const int knob = s.knob(), R = rateSectionWidth (s);
    const int a = x0 + R + s.rangeKnobWidth(); // the range knob's right edge
    const int y2 = y + knob + s (5.0f);

    NamedBounds b;
    b.add ("rate", {x0, y, R, knob});
    b.add ("range", {x0 + R, y, s.rangeKnobWidth(), s.rangeKnobHeight()});
    b.add ("feedback", {a, y, knob, knob});
    b.add ("mix", {a + knob, y, knob, knob});
    b.add ("mode", {x0, y2, s (130.0f), s.toggle()});
    // 70 units, not the phaser's 60: "Saw" and "Rmp" need more than 60 leave beside the arrow.
    b.add ("waveform", {a + s (10.0f), y2, s (70.0f), s.toggle()});
    return b;
}

bool phaserShowsWaveformForModeId (int modeId) noexcept
{
    return modeId != 2 && modeId != 3;
}
} // namespace qs::gui
