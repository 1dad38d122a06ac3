/*
 * Draws a square lattice whose nodes a noise field pushes along its slope. render first fills
 * nodes and nodeValues for the whole grid, then reads them back to join neighbours, optional
 * diagonals and optional dots, sorting each into tone bins by field value. Each set of bins is
 * flushed to the layers before the next is begun, links first and dots last.
 */
#include "gui/art/LatticeMode.h"

#include "gui/art/FlowField.h"

#include <cmath>

namespace qs::gui
{
void LatticeMode::describeParameters (ArtSettings& settings, ArtParameterList& list)
{
    auto& l = settings.lattice;
    list.add (0, "Lattice", "Spacing", "Spacing").bind (l.spacing).range (10, 120, 1);
    list.add (0, nullptr, "Warp", "Warp").bind (l.warp).range (0, 120, 1);
    list.add (0, nullptr, "Slack", "Slack").bind (l.slack);
    list.add (0, nullptr, "Node Size", "NodeSize").bind (l.nodeSize).range (0, 6, 0.1);
    list.add (0, nullptr, "Diagonals", "Diagonals").bind (l.diagonals);
    list.addFieldShape (l.field);
    list.addFieldAnimation (l.field);
    list.addAudioReactivity (l.field);
    list.add (1, nullptr, "Warp Depth", "AudioWarp").bind (l.audioWarp);
}

void LatticeMode::render (const ArtRenderContext& context, ArtLayerList& layers)
{
    // Cleared before the size check, so a page without area reports no links rather than the last
    // frame's.
    itemCount = 0;
    const auto& frame = context.frame;
    const auto& l = frame.settings.lattice;
    const float x0 = frame.x, y0 = frame.y, w = frame.width, h = frame.height;
    if (w <= 0.0f || h <= 0.0f)
        return;
    const float d = juce::jlimit (10.0f, 120.0f, l.spacing);
    // One step past the far edges, so that the lattice covers the page: 800 wide at spacing 50
    // gives C = 17, thus F = 18 nodes a row, the last at 850.
    const int R = (int)(h / d) + 1, C = (int)(w / d) + 1, F = C + 1;
    const auto motion = computeFieldMotion (frame, l.field);
    const float W = (1.0f + 1.5f * l.audioWarp * motion.drive) * l.warp;
    const auto& noise = context.noise;

    nodes.resize ((size_t)((R + 1) * F));
    nodeValues.resize (nodes.size());
    for (int i = 0; i <= R; ++i)
        for (int j = 0; j <= C; ++j)
        {
            const juce::Point<float> p (x0 + (float)j * d, y0 + (float)i * d);
            const float v = fieldValueAt (noise, frame, l.field, motion, p.x, p.y);
            auto node = p;
            // The push grows with the value's distance from 0.5 and turns round there: at 0.5 a
            // node stays put, at 1 it moves W times the gradient, at 0 as far the other way.
            if (W > 0.01f)
                node += fieldGradient (noise, frame, l.field, motion, p.x, p.y) * ((v - 0.5f) * 2.0f * W);
            nodes[(size_t)(i * F + j)] = node;
            nodeValues[(size_t)(i * F + j)] = v;
        }

    int count = 0;
    const auto link = [&] (ArtToneBins& bins, int n, int from, int to)
    {
        const auto a = nodes[(size_t)from], b = nodes[(size_t)to];
        const auto mid = (a + b) * 0.5f;
        // The midpoint alone decides, so a link with one end outside the grid can still be drawn.
        if (!context.grid.contains (mid.x, mid.y))
            return;
        // Stretches the middle of the field's range: mean values of 0.3 and below give 0, 0.7 and
        // above give 1.
        const float t = juce::jlimit (
            0.0f, 1.0f, ((nodeValues[(size_t)from] + nodeValues[(size_t)to]) * 0.5f - 0.5f) * 2.5f + 0.5f);
        // The clamp keeps t = 1 in the last bin: with n = 8 it would give 8, and becomes 7 / 8.
        auto& path =
            bins.binFor (juce::jlimit (0.0f, (float)(n - 1), std::trunc ((float)n * t)) / (float)n).path;
        path.startNewSubPath (a);
        // The bend follows the slope at the midpoint and changes side at t = 0.5, where the link
        // is straight.
        if (l.slack > 0.002f)
            path.quadraticTo (mid + fieldGradient (noise, frame, l.field, motion, mid.x, mid.y) *
                                        (d * l.slack * (t - 0.5f)),
                              b);
        else
            path.lineTo (b);
        ++count;
    };

    const float oMin = l.field.opacityMin * motion.opacityFactor,
                oMax = l.field.opacityMax * motion.opacityFactor;
    const float wMin = l.field.widthMin * motion.thicknessFactor,
                wMax = l.field.widthMax * motion.thicknessFactor;
    {
        ArtToneBins bins (8, oMin, oMax, wMin, wMax, 1.0f, 1.0f, false);
        for (int i = 0; i <= R; ++i)
            for (int j = 0; j < C; ++j)
                link (bins, 8, i * F + j, i * F + j + 1);
        for (int j = 0; j <= C; ++j)
            for (int i = 0; i < R; ++i)
                link (bins, 8, i * F + j, (i + 1) * F + j);
        bins.flushTo (layers);
    }
    if (l.diagonals > 0.002f)
    {
        ArtToneBins bins (6, l.diagonals * oMin, l.diagonals * oMax, wMin, wMax, 1.0f, 1.0f, false);
        // One diagonal a cell, from its top left node to its bottom right one.
        for (int i = 0; i < R; ++i)
            for (int j = 0; j < C; ++j)
                link (bins, 6, i * F + j, (i + 1) * F + j + 1);
        bins.flushTo (layers);
    }
    if (l.nodeSize > 0.05f)
    {
        ArtToneBins bins (6, oMin, oMax, wMin, wMax, 1.0f, 1.0f, true);
        for (size_t n = 0; n < nodes.size(); ++n)
        {
            const auto p = nodes[n];
            if (!context.grid.contains (p.x, p.y))
                continue;
            const float m = juce::jlimit (0.0f, 1.0f, (nodeValues[n] - 0.5f) * 2.5f + 0.5f);
            // From half to one and a half times the node size: 2 to 6 at size 4.
            const float r = (m + 0.5f) * l.nodeSize;
            bins.binFor (juce::jlimit (0.0f, 5.0f, std::trunc (6.0f * m)) / 6.0f)
                .path.addEllipse (p.x - r, p.y - r, 2 * r, 2 * r);
        }
        bins.flushTo (layers);
    }
    itemCount = count;
}
} // namespace qs::gui
