// The pointer's place asked over a connection of its own (a real X server: run under xvfb-run;
// it moves the display's pointer).
#include <gtest/gtest.h>

#include "platform/PointerPosition.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if !defined(_WIN32)
TEST (PointerPosition, AnswersAsTheFrameworkDoesAtEveryScale)
{
    auto& desktop = juce::Desktop::getInstance();
    if (desktop.getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    qs::platform::PointerPosition pointer;
    auto mouse = desktop.getMainMouseSource();
    const float startScale = desktop.getGlobalScaleFactor();
    const std::tuple<float, juce::Point<float>> cases[] = {
        {1.0f, {37.0f, 52.0f}}, {1.0f, {600.0f, 411.0f}}, {1.5f, {100.0f, 80.0f}}, {2.0f, {250.0f, 13.0f}}};
    for (const auto& [scale, place] : cases)
    {
        desktop.setGlobalScaleFactor (scale);
        mouse.setScreenPosition (place);
        // The framework's own question goes after the move on its connection, so the server has
        // moved the pointer before the other connection asks.
        const auto framework = mouse.getScreenPosition();
        const auto own = pointer.get();
        EXPECT_NEAR (own.x, framework.x, 1.0e-3f) << scale;
        EXPECT_NEAR (own.y, framework.y, 1.0e-3f) << scale;
        EXPECT_NEAR (own.x, place.x, 1.0f) << scale;
        EXPECT_NEAR (own.y, place.y, 1.0f) << scale;
    }
    desktop.setGlobalScaleFactor (startScale);
    EXPECT_TRUE (pointer.hasOwnConnection());
}
#endif
