#pragma once

#include "gui/foundation/Overlays.h"
#include "gui/foundation/qsComponentFader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class qsCustomLookAndFeel;

namespace qs
{
// Shows one floating panel (an advanced panel) next to its owning panel, over a spotlight that dims
// the rest of the editor; fades it in and out and closes it on a click anywhere else. A member of
// the owning panel. Message thread only.
class qsExpandablePanelHost
{
public:
    // What the host needs of a floating panel.
    class ConnectionLineInterface
    {
    public:
        virtual ~ConnectionLineInterface() = default;
        virtual void setConnectionLineStart (int value) = 0;
        // True while the owning effect is off: the panel shows its disabled veil.
        virtual void setConnectionHighlighted (bool dimmed) = 0;
        virtual void setConnectionLineEnd (int value) = 0;
        // Sets the panel's size for the current UI scale and lays it out.
        virtual void updateSize() = 0;
    };

    class ClickOutsideDetector : public juce::MouseListener
    {
    public:
        explicit ClickOutsideDetector (qsExpandablePanelHost& hostToUse) : host (hostToUse) {}
        void mouseDown (const juce::MouseEvent& event) override;

    private:
        qsExpandablePanelHost& host;
    };

    enum Placement
    {
        below = 0,
        beside = 1,
        above = 2
    };

    qsExpandablePanelHost (juce::Component& owner, qsCustomLookAndFeel* lookAndFeel, int placement);
    ~qsExpandablePanelHost();

    // Opens the content when closed; closes (discarding the content) when open; closes at once and
    // opens the content while a close is fading out.
    void toggle (std::unique_ptr<juce::Component> content);
    void collapse();
    void closeNow();
    // Places the content against the owner; owners call it when they move, resize or re-lay out.
    void updatePosition();
    void setConnectionHighlighted (bool dimmed);

    void installClickOutsideDetector();
    void removeClickOutsideDetector();
    void showSpotlight();
    void refreshSpotlight();

    juce::Component* getContent() const noexcept { return content.get(); }
    qsSpotlightOverlay* getSpotlight() const noexcept { return spotlight.get(); }
    bool isClosing() const noexcept { return closing; }
    bool isDimmed() const noexcept { return dimmed; }
    ClickOutsideDetector* getClickOutsideDetector() const noexcept { return detector.get(); }

    // Where content of size (w, h) goes, in the coordinates of the top-level component's parent:
    // owner area a and top-level bounds t in those coordinates.
    static juce::Point<int> computePosition (int placement, juce::Rectangle<int> a, juce::Rectangle<int> t,
                                             int w, int h);

    // Called before a click outside closes the content; may be empty.
    std::function<void()> onDismiss;
    // The part of the owner to place against, in the owner's coordinates; the whole owner when empty.
    std::function<juce::Rectangle<int>()> ownerArea;

private:
    juce::Component* findTopLevel() const;
    void open (std::unique_ptr<juce::Component> newContent);
    void postDismiss();

    juce::Component& owner;
    qsCustomLookAndFeel* lookAndFeel;
    int placement;
    std::unique_ptr<juce::Component> content;
    bool dimmed = false;
    qsComponentFader fader;
    bool closing = false;
    std::unique_ptr<ClickOutsideDetector> detector;
    juce::Component::SafePointer<juce::Component> detectorComponent;
    std::unique_ptr<qsSpotlightOverlay> spotlight;

    JUCE_DECLARE_WEAK_REFERENCEABLE (qsExpandablePanelHost)
    JUCE_DECLARE_NON_COPYABLE (qsExpandablePanelHost)
};
} // namespace qs
