// The built VST3 bundle opens its editor in a host: the framework's plug-in format loads the bundle,
// and its editor is created, shown, resized and closed twenty times while audio runs on a thread of
// its own.
#include <gtest/gtest.h>

// The framework's X11 declarations, for a round trip to the X server.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_audio_processors/juce_audio_processors.h>

#include "support/MessageLoop.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

namespace
{
juce::String bundlePath()
{
    std::error_code ignored;
    return std::filesystem::weakly_canonical (TORMIVEX2_VST3_BUNDLE, ignored).string();
}

std::unique_ptr<juce::AudioPluginInstance> loadBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath());
    if (found.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

// Lets every answer to the host's X requests so far run before its editor goes. The framework's
// host side answers a configure event of the embedded window with an asynchronous call on its
// embedding component; one still queued when the editor is deleted would run on a deleted object.
// So: a round trip to the X server, the message loop until the host has read every event that
// came with it, then until a call posted after them has run. Returns whether that ended before a
// ceiling that only a hang reaches (a loaded machine may take seconds).
bool settleHostWindow (int timeoutMs = qs::test::hangCeilingMs)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return false;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xSync (display, False);
    }
    const auto pending = [display]
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        return juce::X11Symbols::getInstance()->xPending (display);
    };
    if (!qs::test::pumpMessagesUntil ([&] { return pending() == 0; }, timeoutMs))
        return false;
    auto ran = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([ran] { ran->store (true); });
    return qs::test::pumpMessagesUntil ([&] { return ran->load(); }, timeoutMs);
}

// Plays blocks through the hosted instance on a thread of its own while it lives.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& instanceToPlay) : instance (instanceToPlay)
    {
        thread = std::thread ([this] { run(); });
    }
    ~AudioThread() { stop(); }

    void stop()
    {
        running.store (false);
        if (thread.joinable())
            thread.join();
    }
    int blocksPlayed() const { return blocks.load(); }
    bool allFinite() const { return finite.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        int sample = 0;
        while (running.load())
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i, ++sample)
            {
                const auto x = 0.25f * std::sin ((float)(sample % 48000) * 0.05f);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            instance.processBlock (buffer, midi);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (!std::isfinite (buffer.getSample (ch, i)))
                        finite.store (false);
            blocks.fetch_add (1);
            // About the pace of a real device, so the message thread is not starved.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    juce::AudioPluginInstance& instance;
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};
    std::thread thread;
};
} // namespace

TEST (HostedEditor, BundleEditorOpensResizesAndClosesTwentyTimesWhileAudioRuns)
{
    auto instance = loadBundle();
    ASSERT_NE (instance, nullptr) << bundlePath();
    ASSERT_TRUE (instance->hasEditor());
    instance->prepareToPlay (48000.0, 512);

    {
        AudioThread audio (*instance);
        const auto start = juce::Time::getMillisecondCounter();
        for (int cycle = 0; cycle < 20; ++cycle)
        {
            SCOPED_TRACE (cycle);
            ASSERT_EQ (instance->getActiveEditor(), nullptr);
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (instance->getActiveEditor(), editor.get());

            // On the desktop the host embeds the plug-in's window in its own.
            editor->setVisible (true);
            editor->addToDesktop (0);
            qs::test::pumpMessagesFor (20);
            const auto opened = editor->getBounds();
            EXPECT_GT (opened.getWidth(), 10);
            EXPECT_GT (opened.getHeight(), 10);

            // A host's resize: the plug-in may take the size or keep to its own rules; either way
            // the editor stays a usable size.
            editor->setSize (opened.getWidth() + 40 + 10 * cycle, opened.getHeight() + 30);
            qs::test::pumpMessagesFor (20);
            EXPECT_GT (editor->getWidth(), 10);
            EXPECT_GT (editor->getHeight(), 10);
            editor->setSize (opened.getWidth(), opened.getHeight());
            qs::test::pumpMessagesFor (20);
            ASSERT_TRUE (settleHostWindow());

            // Deleting the editor tells the instance (editorBeingDeleted): none is left active.
            editor.reset();
            qs::test::pumpMessagesFor (10);
            EXPECT_EQ (instance->getActiveEditor(), nullptr);
        }
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        audio.stop();
        EXPECT_GT (audio.blocksPlayed(), 0) << "audio ran while the editor came and went";
        EXPECT_TRUE (audio.allFinite());
        RecordProperty ("editorCyclesMs", (int)elapsed);
    }

    instance->releaseResources();
    EXPECT_EQ (instance->getActiveEditor(), nullptr);
    instance.reset();
    qs::test::pumpMessagesFor (20);
}
