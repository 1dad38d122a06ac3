#include "gui/panels/voice/VoicePanelLayouts.h"

#include <cmath>

namespace qs::gui
{
NamedBounds layoutDoubler (Scaled scaled, int panelWidth, int monoSafeWidth)
{
    const int five = scaled (5.0f), c = scaled (60.0f), h = scaled (48.0f);
    const int y0 = scaled (32.0f), y1 = y0 + scaled (2.0f) + h;
    NamedBounds b;
    const char* rows[2][6] = {{"Voices", "Delay", "Detune", "Drift", "Wow", "Flutter"},
                              {"LowCut", "HighCut", "Drive", "Spread", "Width", "Mix"}};
    for (int r = 0; r < 2; ++r)
        for (int j = 0; j < 6; ++j)
            b.add (rows[r][j], {2 * five + j * c, r == 0 ? y0 : y1, c, h});
    b.add ("Style", {3 * five + 6 * c, y0, scaled (80.0f), scaled (22.0f)});
    b.add ("MonoSafe", {panelWidth - five - monoSafeWidth, scaled (105.0f), monoSafeWidth, scaled (22.0f)});
    return b;
}

NamedBounds layoutAir (Scaled scaled, int panelWidth)
{
    const int c = scaled (60.0f), r = scaled (48.0f), y0 = scaled (32.0f), y1 = y0 + scaled (2.0f) + r;
    const int x0 = 2 * scaled (5.0f), eighty = scaled (80.0f), tall = scaled.knob();
    const int y105 = scaled (105.0f), h22 = scaled (22.0f), y40 = scaled (40.0f);
    NamedBounds b;
    const char* exciter[2][3] = {{"Frequency", "Q", "HighCut"}, {"Drive", "EvenOdd", "Density"}};
    for (int row = 0; row < 2; ++row)
        for (int j = 0; j < 3; ++j)
            b.add (exciter[row][j], {x0 + j * c, row == 0 ? y0 : y1, c, r});
    b.add ("Harmonics", {x0 + 3 * c + (eighty - c) / 2, y40, c, tall});
    b.add ("Listen", {x0 + 3 * c, y105, eighty, h22});
    const int xa = x0 + eighty + 3 * c + scaled (20.0f);
    b.add ("AirFreq", {xa, y0, c, r});
    b.add ("DynThreshold", {xa + c, y0, c, r});
    b.add ("Dynamics", {xa, y1, c, r});
    b.add ("DeEss", {xa + c, y1, c, r});
    b.add ("AirGain", {xa + 2 * c + (eighty - c) / 2, y40, c, tall});
    const juce::Rectangle<int> shape{xa + 2 * c, y105, eighty, h22};
    b.add ("Shape", shape);
    const int five = scaled (5.0f);
    b.add ("readout",
           {shape.getRight() + five, y105, std::max (panelWidth - five - shape.getRight() - five, 0), h22});
    const int dividerX = (xa + (xa - scaled (20.0f))) / 2;
    b.add ("divider", {dividerX, y0, 1, y1 + r - y0});
    return b;
}

NamedBounds layoutDeEsser (Scaled scaled)
{
    const int o = scaled (5.0f), u = scaled (60.0f), h = scaled (48.0f), top = scaled (32.0f);
    const int w22 = scaled (22.0f), cw = scaled (90.0f);
    NamedBounds b;
    const char* rows[2][6] = {{"Frequency", "HighCut", "Sensitivity", "Threshold", "Ratio", "Knee"},
                              {"Range", "Attack", "Hold", "Release", "Lookahead", "Mix"}};
    for (int r = 0; r < 2; ++r)
        for (int j = 0; j < 6; ++j)
            b.add (rows[r][j], {2 * o + j * u, r == 0 ? top : h + top + scaled (2.0f), u, h});
    const int x = 6 * u + 3 * o;
    const char* boxes[3] = {"Mode", "Reduction", "Listen"};
    for (int i = 0; i < 3; ++i)
        b.add (boxes[i], {x, top + i * (o + w22), cw, w22});
    const int bottom = top + scaled (2.0f) + 2 * h;
    const int textY = top + 3 * (o + w22);
    const int textHeight = bottom - textY < 1 ? 0 : bottom - textY;
    b.add ("text", {x, textY, cw, textHeight});
    const int barY = top + (int)std::nearbyint (4.0f * scaled.scale());
    b.add ("bar", {x + cw + o, barY, scaled (10.0f), bottom - barY});
    return b;
}

NamedBounds layoutBreathControl (Scaled scaled, int comboCount)
{
    const int o = scaled (5.0f), u = scaled (60.0f), h = scaled (48.0f), top = scaled (32.0f);
    const int cw = scaled (85.0f), ch = scaled (22.0f), bottom = top + scaled (2.0f) + 2 * h;
    NamedBounds b;
    const char* rows[2][4] = {{"Reduction", "Sensitivity", "Boundary", "Adapt"},
                              {"MinLength", "Hold", "FadeIn", "FadeOut"}};
    for (int r = 0; r < 2; ++r)
        for (int j = 0; j < 4; ++j)
            b.add (rows[r][j], {2 * o + j * u, r == 0 ? top : top + h + scaled (2.0f), u, h});
    b.add ("Target", b["Reduction"]);
    int x = 3 * o + 4 * u, y = top;
    for (int i = 0; i < comboCount; ++i)
    {
        if (y + ch > bottom)
        {
            x += o + cw;
            y = top;
        }
        b.add ("combo" + juce::String (i), {x, y, cw, ch});
        y += ch + o;
    }
    const int textHeight = bottom - y < 1 ? 0 : bottom - y;
    const juce::Rectangle<int> text{x, y, cw, textHeight};
    const int barY = top + (int)std::nearbyint (4.0f * scaled.scale());
    const juce::Rectangle<int> bar{x + cw + o, barY, scaled (12.0f), bottom - barY};
    b.add ("text", text);
    b.add ("bar", bar);
    juce::Rectangle<int> repaintArea;
    if (text.getWidth() < 1 || text.getHeight() < 1)
        repaintArea = bar;
    else if (bar.getWidth() > 0 && bar.getHeight() > 0)
        repaintArea = text.getUnion (bar);
    else
        repaintArea = text;
    b.add ("repaint", repaintArea);
    return b;
}
} // namespace qs::gui
