/*
 * Turns a frame's text layers into paths for a worker thread while new text is laid out on the
 * message thread. The worker looks each text up in known, hands over the keys it lacks and waits
 * until handleAsyncUpdate has put finished shapes in answered. Shapes are cached laid out from the
 * origin and shifted into each layer's area, except spread text, which is cached in place. The
 * keys and shapes cross between the threads only through asked and answered, both under the lock.
 */
#include "gui/art/ArtTextOutlines.h"

#include <algorithm>

namespace qs::gui
{
namespace
{
// Spread glyphs depend on the area's width, so a shift of a layout made at the origin cannot give
// their places.
bool spreads (int justification)
{
    return juce::Justification (justification).testFlags (juce::Justification::horizontallyJustified);
}
} // namespace

ArtTextOutlines::~ArtTextOutlines()
{
    // A pending update would call back into this object, so it is cancelled before the members go.
    cancelPendingUpdate();
}

bool ArtTextOutlines::Key::operator== (const Key& other) const
{
    return text == other.text && font == other.font && placed == other.placed &&
           (!placed || (area == other.area && justification == other.justification));
}

ArtTextOutlines::Key ArtTextOutlines::keyFor (const ArtLayer& layer, const juce::Font& font)
{
    Key key;
    key.text = layer.text;
    // Clamped before the lookup, so layer heights of 0 and 0.05 share the one shape made at 0.1.
    key.font = font.withHeight (juce::jlimit (0.1f, 10000.0f, layer.fontHeight));
    key.placed = spreads (layer.justification);
    if (key.placed)
    {
        key.area = layer.textArea;
        key.justification = layer.justification;
    }
    return key;
}

ArtTextOutlines::Shape ArtTextOutlines::makeShape (const Key& key)
{
    Shape shape;
    ArtLayer layer;
    layer.text = key.text;
    layer.fontHeight = key.font.getHeight();
    if (key.placed)
    {
        layer.textArea = key.area;
        layer.justification = key.justification;
        // The outline is already in page place here; both boxes stay empty, as placed returns such
        // a shape unmoved.
        arrangeArtText (layer, key.font).createPath (shape.outline);
        return shape;
    }
    juce::GlyphArrangement line;
    line.addLineOfText (key.font, key.text, 0.0f, 0.0f);
    line.createPath (shape.outline);
    // The baseline is at y 0, so the tops of glyphs have negative y. A count of -1 takes in the
    // whole line.
    shape.box = line.getBoundingBox (0, -1, false);
    shape.boxWithSpace = line.getBoundingBox (0, -1, true);
    return shape;
}

juce::Path ArtTextOutlines::placed (const Shape& shape, const ArtLayer& layer)
{
    if (spreads (layer.justification))
        return shape.outline;
    const juce::Justification j (layer.justification);
    const auto& area = layer.textArea;
    const auto bb = j.testFlags (juce::Justification::horizontallyCentred) ? shape.box : shape.boxWithSpace;
    float dx = area.getX(), dy = area.getY();
    // An area at x 10, 100 wide, and a box at x 2, 40 wide, give dx = 10 + 30 - 2 = 38: the text
    // then runs from 40 to 80, about the area's middle at 60.
    if (j.testFlags (juce::Justification::horizontallyCentred))
        dx += (area.getWidth() - bb.getWidth()) * 0.5f - bb.getX();
    else if (j.testFlags (juce::Justification::right))
        dx += area.getWidth() - bb.getRight();
    else
        dx -= bb.getX();
    if (j.testFlags (juce::Justification::top))
        dy -= bb.getY();
    else if (j.testFlags (juce::Justification::bottom))
        dy += area.getHeight() - bb.getBottom();
    else
        dy += (area.getHeight() - bb.getHeight()) * 0.5f - bb.getY();
    auto path = shape.outline;
    path.applyTransform (juce::AffineTransform::translation (dx, dy));
    return path;
}

const ArtTextOutlines::Shape* ArtTextOutlines::find (const Key& key) const
{
    for (const auto& entry : known)
        if (entry.key == key)
            return &entry.shape;
    return nullptr;
}

bool ArtTextOutlines::outline (const ArtFrame& frame, const juce::Font& font, juce::Thread& thread,
                               std::vector<juce::Path>& outlines)
{
    outlines.assign (frame.layers.size(), {});
    std::vector<Key> missing;
    for (const auto& layer : frame.layers)
        if (layer.isText())
            if (auto key = keyFor (layer, font);
                find (key) == nullptr && std::find (missing.begin(), missing.end(), key) == missing.end())
                missing.push_back (std::move (key));
    if (!missing.empty())
    {
        if (known.size() + missing.size() > mostKept)
            known.clear();
        {
            const juce::ScopedLock sl (lock);
            served.reset();
            asked = missing;
        }
        triggerAsyncUpdate();
        for (;;)
        {
            {
                // Looked at before each wait, so an answer given before the worker gets here is
                // not missed.
                const juce::ScopedLock sl (lock);
                if (!answered.empty())
                {
                    for (auto& entry : answered)
                        known.push_back (std::move (entry));
                    answered.clear();
                    break;
                }
            }
            if (thread.threadShouldExit())
                return false;
            // The wait is timed so that a request to stop is noticed even if the message thread
            // never answers.
            served.wait (20);
        }
    }
    for (size_t i = 0; i < frame.layers.size(); ++i)
        if (const auto& layer = frame.layers[i]; layer.isText())
            if (const auto* shape = find (keyFor (layer, font)))
                outlines[i] = placed (*shape, layer);
    return true;
}

void ArtTextOutlines::handleAsyncUpdate()
{
    std::vector<Key> keys;
    {
        const juce::ScopedLock sl (lock);
        // Takes the request and leaves asked empty in one step, so the lock is not held during the
        // layout below.
        keys.swap (asked);
    }
    if (keys.empty())
        return;
    std::vector<Entry> made;
    for (auto& key : keys)
    {
        auto shape = makeShape (key);
        made.push_back ({std::move (key), std::move (shape)});
    }
    outlinedCount += (int)made.size();
    {
        const juce::ScopedLock sl (lock);
        for (auto& entry : made)
            answered.push_back (std::move (entry));
    }
    served.signal();
}
} // namespace qs::gui
