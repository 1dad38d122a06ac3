// Typed words through key presses sent to a window's peer: which key sequences trigger a word,
// the three-second reset, the key still reaching the focused control, and a move to another
// window.
#include <gtest/gtest.h>

#include "gui/editor/TypedWords.h"
#include "support/MessageLoop.h"

namespace
{
using qs::gui::TypedWords;

// A window on the desktop with the owner inside it and a text box holding the focus.
struct Window
{
    juce::Component top, owner;
    juce::TextEditor box;

    Window()
    {
        top.setBounds (0, 0, 200, 100);
        owner.setBounds (0, 0, 200, 100);
        box.setBounds (10, 10, 100, 24);
        owner.addAndMakeVisible (box);
        top.addAndMakeVisible (owner);
        top.addToDesktop (0);
        top.setVisible (true);
    }
    ~Window() { top.removeFromDesktop(); }
};

struct Typist
{
    juce::Component& window;
    double now = 0.0;

    // A key press with the text character, after the given pause.
    void type (juce::KeyPress key, double pauseMs = 100.0)
    {
        now += pauseMs;
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        peer->handleKeyPress (key);
    }
    void type (const juce::String& text, double pauseMs = 100.0)
    {
        for (const auto c : text)
            type (juce::KeyPress ((int)c, 0, c), pauseMs);
    }
};

TEST (TypedWords, TheLastLettersTypedTriggerTheWordOnceFromTheMessageLoop)
{
    Window window;
    TypedWords words (window.owner);
    Typist typist{window.top};
    words.clock = [&typist] { return typist.now; };
    int hits = 0;
    words.addWord (TypedWords::hash ("abc"), 3, [&hits] { ++hits; });

    struct Case
    {
        const char* what;
        std::function<void()> typeIt;
        bool triggers;
    };
    const auto ctrl = [&typist] (juce::juce_wchar c)
    { typist.type (juce::KeyPress ((int)c, juce::ModifierKeys::ctrlModifier, c)); };
    const auto alt = [&typist] (juce::juce_wchar c)
    { typist.type (juce::KeyPress ((int)c, juce::ModifierKeys::altModifier, c)); };
    const Case cases[] = {
        {"the word", [&] { typist.type ("abc"); }, true},
        {"after other letters", [&] { typist.type ("xyzab c"); }, true},
        {"upper case", [&] { typist.type ("ABC"); }, true},
        {"spaces between", [&] { typist.type ("a  b c"); }, true},
        {"pauses under 3 s", [&] { typist.type ("abc", 2900.0); }, true},
        {"a pause over 3 s", [&] { typist.type ("ab"), typist.type ("c", 3100.0); }, false},
        {"a digit", [&] { typist.type ("ab1c"); }, false},
        {"punctuation", [&] { typist.type ("ab.c"); }, false},
        {"an arrow",
         [&]
         { typist.type ("ab"), typist.type (juce::KeyPress (juce::KeyPress::leftKey)), typist.type ("c"); },
         false},
        {"Ctrl held", [&] { typist.type ("ab"), ctrl ('c'); }, false},
        {"Alt held", [&] { typist.type ("a"), alt ('b'), typist.type ("c"); }, false},
        {"Ctrl inside", [&] { typist.type ("a"), ctrl ('x'), typist.type ("bc"); }, false},
    };
    for (const auto& c : cases)
    {
        typist.type (juce::KeyPress (juce::KeyPress::escapeKey)); // start clean
        hits = 0;
        c.typeIt();
        EXPECT_EQ (hits, 0) << c.what << ": the callback never runs inside the key press";
        qs::test::pumpMessagesFor (20);
        EXPECT_EQ (hits, c.triggers ? 1 : 0) << c.what;
    }

    // A triggered word starts over: one more letter does not trigger it again.
    hits = 0;
    typist.type ("abc");
    typist.type ("c");
    qs::test::pumpMessagesFor (20);
    EXPECT_EQ (hits, 1);
}

TEST (TypedWords, KeysStillReachTheFocusedControl)
{
    // A control in the owner that holds the focus and lets the keys it gets go on.
    struct Recorder : juce::Component
    {
        juce::String seen;
        bool keyPressed (const juce::KeyPress& key) override
        {
            seen << juce::String::charToString (key.getTextCharacter());
            return false;
        }
    };
    Window window;
    Recorder recorder;
    window.box.setVisible (false);
    recorder.setBounds (0, 0, 50, 50);
    recorder.setWantsKeyboardFocus (true);
    window.owner.addAndMakeVisible (recorder);
    TypedWords words (window.owner);
    int hits = 0;
    words.addWord (TypedWords::hash ("hi"), 2, [&hits] { ++hits; });
    Typist typist{window.top};
    words.clock = [&typist] { return typist.now; };
    recorder.grabKeyboardFocus();
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return recorder.hasKeyboardFocus (false); }));

    typist.type ("hi");
    qs::test::pumpMessagesFor (20);
    EXPECT_EQ (hits, 1);
    EXPECT_EQ (recorder.seen, "hi") << "the word's keys went on to the focused control";
    window.owner.removeChildComponent (&recorder);
}

TEST (TypedWords, MovingTheOwnerToAnotherWindowTakesTheWordsAlong)
{
    Window first;
    juce::Component second;
    second.setBounds (0, 0, 200, 100);
    second.addToDesktop (0);
    second.setVisible (true);
    TypedWords words (first.owner);
    int hits = 0;
    words.addWord (TypedWords::hash ("go"), 2, [&hits] { ++hits; });

    second.addAndMakeVisible (first.owner);
    EXPECT_EQ (words.getKeyTarget(), &second);
    Typist inFirst{first.top}, inSecond{second};
    inFirst.type ("go");
    qs::test::pumpMessagesFor (20);
    EXPECT_EQ (hits, 0) << "the old window no longer reports keys";
    inSecond.type ("go");
    qs::test::pumpMessagesFor (20);
    EXPECT_EQ (hits, 1);

    // A word whose owner is gone by the time the message arrives does nothing.
    {
        auto owner = std::make_unique<juce::Component>();
        second.addAndMakeVisible (*owner);
        TypedWords others (*owner);
        others.addWord (TypedWords::hash ("go"), 2, [&hits] { hits += 10; });
        inSecond.type ("go");
        second.removeChildComponent (owner.get());
    }
    qs::test::pumpMessagesFor (20);
    EXPECT_EQ (hits, 2) << "the first owner's word ran, the gone owner's did not";
    second.removeFromDesktop();
}
} // namespace
