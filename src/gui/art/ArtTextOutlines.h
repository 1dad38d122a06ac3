#pragma once

#include "gui/art/ArtFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qs::gui
{
// The outlines of the art's text for the worker. Typefaces are the message thread's, so a text
// the worker has not met yet is outlined there, in a message of its own, while the worker waits
// for the answer; the message thread is never held, and input is served first. A text met before
// is only moved into place, however far it moved.
class ArtTextOutlines : private juce::AsyncUpdater
{
public:
    ArtTextOutlines() = default;
    ~ArtTextOutlines() override;

    // Worker: one path per layer of the frame (empty for all but text layers), as
    // makeArtTextOutlines makes them. False when the thread was asked to stop before the message
    // thread answered.
    bool outline (const ArtFrame& frame, const juce::Font& font, juce::Thread& thread,
                  std::vector<juce::Path>& outlines);

    // Texts outlined so far on the message thread.
    int getOutlinedCount() const noexcept { return outlinedCount.load(); }

private:
    // A text at a font; the area and justification too where the justification spreads the glyphs.
    struct Key
    {
        juce::String text;
        juce::Font font;
        bool placed = false;
        juce::Rectangle<float> area;
        int justification = 0;
        bool operator== (const Key& other) const;
    };
    struct Shape
    {
        juce::Path outline; // laid out from (0, 0), or placed
        juce::Rectangle<float> box, boxWithSpace;
    };
    struct Entry
    {
        Key key;
        Shape shape;
    };

    static Key keyFor (const ArtLayer& layer, const juce::Font& font);
    static Shape makeShape (const Key& key);
    // The outline moved as juce::GlyphArrangement::justifyGlyphs would move its glyphs.
    static juce::Path placed (const Shape& shape, const ArtLayer& layer);
    const Shape* find (const Key& key) const;
    void handleAsyncUpdate() override;

    static constexpr size_t mostKept = 512;
    std::vector<Entry> known; // the worker's
    juce::CriticalSection lock;
    std::vector<Key> asked;      // under lock: from the worker
    std::vector<Entry> answered; // under lock: to the worker
    juce::WaitableEvent served;
    std::atomic<int> outlinedCount{0};
};
} // namespace qs::gui
