#include "gui/panels/modulation_space/ModulationPanelLayouts.h"

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/PanelSchemeRules.h"

namespace qs::gui
{
namespace
{
struct Metrics
{
    float s, row, knob, rangeWidth, rangeHeight;
};

Metrics metricsOf (const qsCustomLookAndFeel* l)
{
    if (l == nullptr)
        return {1.0f, 22.0f, 60.0f, 100.0f, 90.0f};
    return {l->uiScale, l->rowHeight, l->knobSize, l->knobCellWidth, l->knobCellHeight};
}

// The rate section holds two knobs with the link and sync buttons in a 10-unit gap between them.
int rateSectionWidth (const Metrics& m)
{
    return 2 * scheme::px (m.knob, m.s) + scheme::px (10.0f, m.s);
}
} // namespace

PhaserLayout layoutPhaser (const qsCustomLookAndFeel* lookAndFeel)
{
    const auto m = metricsOf (lookAndFeel);
    const auto frame = scheme::frameLayout (lookAndFeel, 0, 0);
    const int x0 = frame.controlsX, y = frame.controlsY;
    const int knob = scheme::px (m.knob, m.s), gap = scheme::px (5.0f, m.s), row = scheme::px (m.row, m.s);
    const int R = rateSectionWidth (m);
    const int rangeWidth = scheme::px (m.rangeWidth, m.s);
    const int xf = x0 + R + rangeWidth;
    const int y2 = y + knob + gap;

    PhaserLayout l;
    l.rate = {x0, y, R, knob};
    l.range = {x0 + R, y, rangeWidth, scheme::px (m.rangeHeight, m.s)};
    l.feedback = {xf, y, knob, knob};
    l.mix = {xf + knob + gap, y, knob, knob};
    l.mode = {x0, y2, scheme::px (130.0f, m.s), row};
    l.waveform = {xf + gap, y2, knob, row};
    l.stages = {xf + knob + 2 * gap, y2, rangeWidth / 2, row};
    return l;
}

TremoloLayout layoutTremolo (const qsCustomLookAndFeel* lookAndFeel)
{
    const auto m = metricsOf (lookAndFeel);
    const auto frame = scheme::frameLayout (lookAndFeel, 0, 0);
    const int x0 = frame.controlsX, y = frame.controlsY;
    const int knob = scheme::px (m.knob, m.s), gap = scheme::px (5.0f, m.s);
    const int R = rateSectionWidth (m);

    TremoloLayout l;
    l.rate = {x0, y, R, knob};
    l.depth = {x0 + R, y, knob, knob};
    l.waveform = {gap, y + knob + gap, scheme::px (80.0f, m.s), scheme::px (m.row, m.s)};
    return l;
}

WahLayout layoutWah (const qsCustomLookAndFeel* lookAndFeel)
{
    const auto m = metricsOf (lookAndFeel);
    const auto frame = scheme::frameLayout (lookAndFeel, 0, 0);
    const int x0 = frame.controlsX, y = frame.controlsY;
    const int b = scheme::px (29.0f, m.s), overlap = scheme::px (10.0f, m.s);
    const int rangeWidth = scheme::px (m.rangeWidth, m.s), rangeHeight = scheme::px (m.rangeHeight, m.s);
    // The bar loses half the difference between the font's 14 and the label strip's 20 units.
    const int h = rangeHeight + (scheme::px (14.0f, m.s) - scheme::px (20.0f, m.s)) / 2;
    const int xr = x0 + b - overlap;
    const int xq = xr + rangeWidth - overlap;

    WahLayout l;
    l.position = {x0, y, b, h};
    l.range = {xr, y, rangeWidth, rangeHeight};
    l.resonance = {xq, y, b, h};
    l.mix = {xq + b, y, b, h};
    return l;
}

bool phaserShowsWaveformForModeId (int modeId) noexcept
{
    return modeId != 2 && modeId != 3;
}
} // namespace qs::gui
