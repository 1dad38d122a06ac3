// The art worker's comparison of a new picture with the shown one, beside a plain comparison of
// the same bytes (memcmp, row by row), at the editor's picture sizes at scales 1 and 2.
#include <benchmark/benchmark.h>

#include "gui/art/PictureDifference.h"

#include <cstring>

namespace
{
// Arguments: the picture's width (its height two thirds of it); what changed between the two: 0
// nothing, 1 thin lines across it, 2 everything.
std::pair<juce::Image, juce::Image> pictures (int width, int change)
{
    const int height = width * 2 / 3;
    juce::Image before (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    before.clear (before.getBounds(), juce::Colour (0xffc8c8c8));
    auto after = before.createCopy();
    juce::Graphics g (after);
    if (change == 2)
        g.fillAll (juce::Colour (0xffc8c8c9));
    if (change == 1)
    {
        g.setColour (juce::Colour (0xff909090));
        for (int n = 0; n < 40; ++n)
            g.drawLine ((float)(n * width / 40), 0.0f, (float)((n * width / 40 + width / 3) % width),
                        (float)height, 1.5f);
    }
    return {before, after};
}

void BM_FindChangedArea (benchmark::State& state)
{
    const auto [before, after] = pictures ((int)state.range (0), (int)state.range (1));
    for (auto _ : state)
        benchmark::DoNotOptimize (qs::gui::findChangedArea (before, after));
}
BENCHMARK (BM_FindChangedArea)->ArgsProduct ({{1453, 2906}, {0, 1, 2}})->Unit (benchmark::kMillisecond);

void BM_FindChangedAreaBaselineMemcmp (benchmark::State& state)
{
    const auto [before, after] = pictures ((int)state.range (0), (int)state.range (1));
    const juce::Image::BitmapData a (before, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (after, juce::Image::BitmapData::readOnly);
    for (auto _ : state)
    {
        int differing = 0;
        for (int y = 0; y < after.getHeight(); ++y)
            differing += std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t)a.lineStride) != 0;
        benchmark::DoNotOptimize (differing);
    }
}
BENCHMARK (BM_FindChangedAreaBaselineMemcmp)
    ->ArgsProduct ({{1453, 2906}, {0, 1, 2}})
    ->Unit (benchmark::kMillisecond);
} // namespace
