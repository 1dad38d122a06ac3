/*
 * Checks how a renderer is picked from a window's list, and that a follower listens to the
 * rendering setting only while it lives and leaves a window with one renderer as it is.
 */
#include <gtest/gtest.h>

#include "gui/foundation/RenderingEngineFollower.h"
#include "state/SettingsManager.h"

using qs::gui::RenderingEngineFollower;

TEST (RenderingEngineFollower, ChoosesSoftwareOrTheFirstOtherRenderer)
{
    struct Case
    {
        juce::StringArray renderers;
        int software, other;
    };
    // The result is an index into the list, or -1 for no change, which is the answer whenever
    // there are fewer than two renderers to choose from.
    const Case cases[] = {
        {{"Software Renderer"}, -1, -1},
        {{"Direct2D", "Software Renderer"}, 1, 0},
        {{"Software Renderer", "Direct2D", "Other"}, 0, 1},
        {{"Direct2D"}, -1, -1},
        {{}, -1, -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (RenderingEngineFollower::chooseRenderer (c.renderers, true), c.software)
            << c.renderers.joinIntoString (",");
        EXPECT_EQ (RenderingEngineFollower::chooseRenderer (c.renderers, false), c.other)
            << c.renderers.joinIntoString (",");
    }
}

TEST (RenderingEngineFollower, FollowsTheSettingWithoutDisturbingASingleRendererWindow)
{
    auto& settings = qs::SettingsManager::getInstance();
    // The settings object is shared by the whole process, so listeners are counted relative to
    // what was there before.
    const auto before = settings.renderingEngineListeners.size();
    juce::Component window;
    window.setBounds (0, 0, 200, 100);
    {
        RenderingEngineFollower follower (window);
        EXPECT_EQ (settings.renderingEngineListeners.size(), before + 1);
        window.addToDesktop (0);
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto current = peer->getCurrentRenderingEngine();
        // Switching both ways makes the setting change at least once, whatever it was before.
        settings.setRenderingEngine (qs::SettingsManager::renderingSoftware);
        settings.setRenderingEngine (qs::SettingsManager::renderingDefault);
        EXPECT_EQ (peer->getCurrentRenderingEngine(), current) << "the only renderer is kept";
        window.removeFromDesktop();
    }
    EXPECT_EQ (settings.renderingEngineListeners.size(), before);
}
