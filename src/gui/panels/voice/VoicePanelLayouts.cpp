/*
 * Computes where each voice panel's controls go, as named rectangles, without touching a
 * component. Lengths are turned into whole pixels by Scaled first and then added as integers, so
 * neighbouring knob columns meet without gaps at any scale. The names are the link to the callers:
 * VocoderComponent looks its rows up by suffix, so a name changed here has to change there too.
 * The figures in the comments below are for scale 1.
 */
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
    // Placed from the right edge, independent of the knobs: a panel 500 wide and a switch 100 wide
    // give x 395.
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
    // The knob is narrower than the 80-wide box under it, so half the difference centres it: the
    // box starts at 190, the knob at 200.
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
    // Takes what is left after the Shape box, with a gap on both sides. Shape ends at 490, so a
    // panel 600 wide leaves 100; a panel too narrow gives 0, not a negative width.
    b.add ("readout",
           {shape.getRight() + five, y105, std::max (panelWidth - five - shape.getRight() - five, 0), h22});
    // Midway in the gap between the halves: Listen ends at 270 and the air shelf starts at 290, so
    // the line is at 280. It is 1 pixel wide at every scale.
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
    // The text gets what the three boxes leave above the knobs' bottom: they end the column at
    // 113, the knobs at 130, so 17 remain. Less than 1 becomes 0.
    const int textHeight = bottom - textY < 1 ? 0 : bottom - textY;
    b.add ("text", {x, textY, cw, textHeight});
    // nearbyint follows the current rounding mode, by default halves to even: a scale of 0.625
    // gives 2.5 and so 2.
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
    // Reads an entry the loop above has added, so it has to come after it.
    b.add ("Target", b["Reduction"]);
    int x = 3 * o + 4 * u, y = top;
    for (int i = 0; i < comboCount; ++i)
    {
        // Tested before a box is placed, so a full column wraps only if another box follows. Boxes
        // start at 32, 59 and 86; a fourth would end at 135, past 130, and opens a column at x
        // 345. With exactly three, the text still goes under them at 113.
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
    // A part without area is left out of the union. With three boxes the text spans x 255 to 340
    // and the bar 345 to 357, so the area is 102 wide and 94 high.
    if (text.getWidth() < 1 || text.getHeight() < 1)
        repaintArea = bar;
    else if (bar.getWidth() > 0 && bar.getHeight() > 0)
        repaintArea = text.getUnion (bar);
    else
        repaintArea = text;
    b.add ("repaint", repaintArea);
    return b;
}

NamedBounds layoutVocoder (Scaled scaled)
{
    const int five = scaled (5.0f), c = scaled (60.0f), h = scaled (48.0f), top = scaled (32.0f);
    const int y105 = scaled (105.0f), h22 = scaled (22.0f);
    NamedBounds b;
    const char* knobs[7] = {"Bands", "Release", "Formant", "Unvoiced", "Sibilance", "Detune", "Octave"};
    for (int i = 0; i < 7; ++i)
        b.add (knobs[i], {2 * five + i * c, top, c, h});
    b.add ("Mix", {2 * five + 6 * c, scaled (2.0f) + top + h, c, h});
    // The display starts 4 past the last knob, at 434, and ends at 595, within the 605 units
    // VocoderComponent asks for.
    const int displayX = 2 * five + 7 * c + scaled (4.0f);
    b.add ("bands", {displayX, top, scaled (161.0f), y105 - top - five});
    b.add ("readout", {displayX, y105, scaled (90.0f), h22});
    const std::pair<const char*, float> boxes[4] = {
        {"Mode", 90.0f}, {"Carrier", 80.0f}, {"Note", 62.0f}, {"Chord", 75.0f}};
    // Each box starts where the one before ended plus a gap: 20, 115, 200 and 267. Chord ends at
    // 342, clear of Mix at 370, which reaches down into the same strip.
    int x = scaled (20.0f);
    for (const auto& [name, width] : boxes)
    {
        const int w = scaled (width);
        b.add (name, {x, y105, w, h22});
        x += w + five;
    }
    return b;
}

NamedBounds layoutThroat (Scaled scaled, int linkWidth)
{
    const int five = scaled (5.0f), c = scaled (60.0f), h = scaled (48.0f), y40 = scaled (40.0f);
    NamedBounds b;
    b.add ("Formant", {2 * five, y40, c, scaled.knob()});
    // Centred under the knob. A switch wider than the knob sticks out equally on both sides: 70
    // wide starts at 5, not 10.
    b.add ("Link", {2 * five + (c - linkWidth) / 2, scaled (105.0f), linkWidth, scaled (22.0f)});
    b.add ("Pitch", {2 * five + c, y40, c, h});
    b.add ("Mix", {2 * (five + c), y40, c, h});
    const int y = scaled (2.0f) + y40 + h;
    const int bottom = scaled (32.0f) + scaled (2.0f) + 2 * h;
    // Inset by 6 on the left, with its width cut by the same 6, so its right edge stays level with
    // Mix's at 190.
    b.add ("readout", {2 * five + c + scaled (6.0f), y, 2 * c - scaled (6.0f), std::max (bottom - y, 0)});
    return b;
}

NamedBounds layoutHarmonizer (Scaled scaled, int panelHeight, int titleBarHeight, float fontHeight,
                              int comboCount)
{
    const int five = scaled (5.0f), column = scaled (100.0f), y40 = scaled (40.0f);
    const int bottom = panelHeight - five;
    NamedBounds b;
    int x = scaled (10.0f), y = y40;
    const auto place = [&] (const juce::String& name, int height)
    {
        // The second condition lets the first item of a column stand even if it is too tall;
        // without it such an item would leave an empty column behind. With a panel height of 135,
        // boxes go to 40, 67 and 94, and a fourth opens the column at x 115.
        if (y + height > bottom && y > y40)
        {
            x += column + five;
            y = y40;
        }
        b.add (name, {x, y, column, height});
        y += height + five;
    };
    for (int i = 0; i < comboCount; ++i)
        place ("combo" + juce::String (i), scaled (22.0f));
    place ("readout", scaled (2.0f) + (int)std::nearbyint (3.0f * fontHeight));

    // Three bars and a gap on each side fill a frame exactly: 5 + 3 * 29 + 5 = 97.
    const int frameWidth = scaled (97.0f), barWidth = scaled (29.0f);
    const int barY = titleBarHeight + scaled (20.0f);
    const int barHeight = std::max (bottom - five - barY, 0);
    const char* parts[3] = {"Interval", "Level", "Pan"};
    // place has moved x to the last column it used, so the frames start after the wrapped columns,
    // not after the first.
    int frameX = x + column + five;
    for (int k = 0; k < 4; ++k)
    {
        b.add ("frame" + juce::String (k),
               {frameX, titleBarHeight, frameWidth, std::max (bottom - titleBarHeight, 0)});
        // Frames count from 0 but voices from 1: "frame0" holds "Voice1Interval".
        for (int j = 0; j < 3; ++j)
            b.add ("Voice" + juce::String (k + 1) + parts[j],
                   {frameX + five + j * barWidth, barY, barWidth, barHeight});
        frameX += five + frameWidth;
    }
    const char* shared[7] = {"Correction", "Glide", "Humanize", "Formant", "Width", "Dry", "Wet"};
    const int sharedWidth = scaled (33.0f);
    // frameX is now one gap past the fourth frame, so the shared bars follow on at the same height
    // as the voices' bars.
    for (int i = 0; i < 7; ++i)
        b.add (shared[i], {frameX + i * sharedWidth, barY, sharedWidth, barHeight});
    return b;
}
} // namespace qs::gui
