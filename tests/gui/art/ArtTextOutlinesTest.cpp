// The art's text outlines for the worker: made on the message thread once per text, then moved into
// place on the worker, matching the framework's own arrangement.
#include "gui/art/ArtTextOutlines.h"
#include "gui/art/ArtFramePainter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qs::gui;

namespace
{
// Runs one outline call on a thread of its own, the message loop pumped meanwhile or not.
struct OutlineCall : juce::Thread
{
    OutlineCall (ArtTextOutlines& o, const ArtFrame& f, const juce::Font& ft)
        : juce::Thread ("outline call"), outlines (o), frame (f), font (ft)
    {
    }
    void run() override
    {
        gotThem = outlines.outline (frame, font, *this, paths);
        finished = true;
    }
    // Waits without running the message loop; whether the call finished.
    bool finishesAlone()
    {
        for (int i = 0; i < 5000 && !finished.load(); ++i)
            juce::Thread::sleep (1);
        return finished.load();
    }
    ArtTextOutlines& outlines;
    const ArtFrame& frame;
    juce::Font font;
    std::vector<juce::Path> paths;
    std::atomic<bool> finished{false}, gotThem{false};
};

ArtFrame textFrame (float shift)
{
    using J = juce::Justification;
    struct Text
    {
        const char* text;
        float height;
        int justification;
    };
    const Text texts[] = {
        {"A", 13.0f, J::centred},          {"Nord Fjell", 17.5f, J::topLeft},
        {"  spaced  ", 13.0f, J::centred}, {"  spaced  ", 13.0f, J::bottomRight},
        {"Vale", 9.0f, J::centredLeft},    {"Wide Open Shore", 13.0f, J::horizontallyJustified | J::top},
    };
    ArtFrame frame;
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    addArtPath (frame.layers, std::move (p), 1, 1, true);
    float y = 10.0f;
    for (const auto& t : texts)
    {
        addArtText (frame.layers, t.text, t.height, {20.0f + shift, y + 0.5f * shift, 160.0f, 24.0f},
                    t.justification, 1.0f);
        y += 30.0f;
    }
    return frame;
}
} // namespace

TEST (ArtTextOutlines, MatchTheFrameworkArrangementWhereverTheTextMoves)
{
    ArtTextOutlines outlines;
    const juce::Font font (13.0f);
    for (const float shift : {0.0f, 37.25f, -11.5f})
    {
        SCOPED_TRACE ("texts moved by " + juce::String (shift));
        const auto frame = textFrame (shift);
        OutlineCall call (outlines, frame, font);
        call.startThread();
        ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return call.finished.load(); }));
        call.stopThread (1000);
        ASSERT_TRUE (call.gotThem.load());
        const auto expected = makeArtTextOutlines (frame, font);
        ASSERT_EQ (call.paths.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const auto a = call.paths[i].getBounds(), b = expected[i].getBounds();
            EXPECT_EQ (call.paths[i].isEmpty(), expected[i].isEmpty()) << "layer " << i;
            EXPECT_NEAR (a.getX(), b.getX(), 0.01f) << "layer " << i;
            EXPECT_NEAR (a.getY(), b.getY(), 0.01f) << "layer " << i;
            EXPECT_NEAR (a.getWidth(), b.getWidth(), 0.01f) << "layer " << i;
            EXPECT_NEAR (a.getHeight(), b.getHeight(), 0.01f) << "layer " << i;
        }
    }
}

TEST (ArtTextOutlines, TextsMetBeforeNeedNoMessageAndAStopEndsTheWait)
{
    ArtTextOutlines outlines;
    const juce::Font font (13.0f);
    const auto first = textFrame (0.0f);
    {
        OutlineCall call (outlines, first, font);
        call.startThread();
        ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return call.finished.load(); }));
        call.stopThread (1000);
    }
    // Moved texts, the message loop not run: only the spreading one, whose place is part of its
    // shape, waits for the message thread, so a frame without it is outlined at once.
    auto moved = textFrame (5.0f);
    moved.layers.pop_back();
    {
        OutlineCall call (outlines, moved, font);
        call.startThread();
        EXPECT_TRUE (call.finishesAlone());
        EXPECT_TRUE (call.gotThem.load());
        call.stopThread (1000);
    }
    // A new text waits for the message thread, and gives up when its thread is asked to stop.
    ArtFrame fresh;
    addArtText (fresh.layers, "Unmet", 13.0f, {0.0f, 0.0f, 50.0f, 20.0f}, juce::Justification::centred, 1.0f);
    OutlineCall call (outlines, fresh, font);
    call.startThread();
    juce::Thread::sleep (50);
    EXPECT_FALSE (call.finished.load());
    call.signalThreadShouldExit();
    EXPECT_TRUE (call.finishesAlone());
    EXPECT_FALSE (call.gotThem.load());
    call.stopThread (1000);
}
