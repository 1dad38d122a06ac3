// The finish's row shading in vectors against its plain form, bit for bit.
#include "gui/art/FinishShading.h"
#include "gui/art/ArtVectorForm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qs::gui;

TEST (FinishShading, VectorRowsMatchThePlainFormPixelForPixel)
{
    if (!artVectorFormRuns())
        GTEST_SKIP() << "no vector form on this machine";
    juce::Random random (58);
    float vignette[1025];
    for (int i = 0; i <= 1024; ++i)
        vignette[i] = (1.0f - 0.7f * (float)i / 1024.0f) / 255.0f;
    // Widths around the vector's eight; aberrations none, slight, strong and the most the finish
    // gives (blue columns then run 15 apart over eight pixels; columns past the picture read the
    // spare zero column at W).
    for (const int W : {5, 8, 13, 64, 203, 1453, 2858})
        for (const float aberration : {0.0f, 0.01f, 0.3f, 0.5f})
        {
            const int pad = 16;
            std::vector<juce::uint8> red ((size_t)(W + pad)), green ((size_t)(W + pad)),
                blue ((size_t)(W + pad));
            for (auto* row : {&red, &green, &blue})
                for (int x = 0; x < W; ++x)
                {
                    // Runs of ink, full ink and blank stretches, as strokes leave them.
                    const int kind = (x / 11 + (int)(row == &green)) % 4;
                    (*row)[(size_t)x] = kind == 0 ? 0 : kind == 1 ? 255 : (juce::uint8)random.nextInt (256);
                }
            std::vector<int> redColumn ((size_t)W), blueColumn ((size_t)W), greenColumn ((size_t)W);
            const float halfW = (float)W * 0.5f;
            for (int x = 0; x < W; ++x)
            {
                const float c = (float)x + 0.5f - halfW;
                const auto column = [W] (float v) { return v < 0.0f ? W : std::min (W, (int)v); };
                redColumn[(size_t)x] = column (c / (1.0f + aberration) + halfW);
                blueColumn[(size_t)x] = column (c / (1.0f - aberration) + halfW);
                greenColumn[(size_t)x] = (x + W / 7 + 1) % W;
            }
            FinishRow row;
            row.red = red.data();
            row.green = green.data();
            row.blue = blue.data();
            row.redColumn = redColumn.data();
            row.blueColumn = blueColumn.data();
            row.vignette = vignette;
            row.halfW = halfW;
            row.width = W;
            // A steep vignette, whose indices run far apart within eight pixels, and the finish's
            // own for a picture two thirds as high as wide, whose neighbours are near (up to the
            // table's end in the corners of the last row).
            for (const float invD2 : {1024.0f / ((float)W * (float)W * 0.6f),
                                      1024.0f / (0.25f * (float)W * (float)W * (1.0f + 0.66f * 0.66f))})
                for (const float dy : {0.5f, -37.5f, 400.5f, 0.33f * (float)W - 0.5f})
                {
                    row.invD2 = invD2;
                    row.dy = dy;
                    for (int c = 0; c < 3; ++c)
                    {
                        row.a[c] = (juce::uint8)random.nextInt (256);
                        row.b[c] = (juce::uint8)random.nextInt (256);
                    }
                    // Unglitched rows read green at x; glitched ones through a table, here shifted
                    // sideways and wrapped.
                    for (const bool shifted : {false, true})
                    {
                        row.greenColumn = shifted ? greenColumn.data() : nullptr;
                        std::vector<juce::PixelARGB> plain ((size_t)W), vector ((size_t)W);
                        shadeFinishRow (row, plain.data(), false);
                        shadeFinishRow (row, vector.data(), true);
                        for (int x = 0; x < W; ++x)
                            ASSERT_EQ (plain[(size_t)x].getNativeARGB(), vector[(size_t)x].getNativeARGB())
                                << "width " << W << ", aberration " << aberration << ", dy " << dy
                                << ", invD2 " << invD2 << ", x " << x << (shifted ? ", shifted" : "");
                    }
                }
        }
}
