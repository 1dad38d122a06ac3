#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qs::gui
{
// Watches the letters typed anywhere in the owner's window and runs a callback, posted to the
// message loop, when the last letters typed spell one of the registered words. Words are kept only
// as a 64-bit FNV-1a hash of their lower-case letters and their length. Message thread only.
class TypedWords : private juce::KeyListener, private juce::ComponentListener
{
public:
    explicit TypedWords (juce::Component& owner);
    ~TypedWords() override;

    static std::uint64_t hashOf (const juce::String& lowerCaseLetters);
    void addWord (std::uint64_t hash, int length, std::function<void()> callback);

    // The key listener's entry; never uses the key.
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    struct Word
    {
        std::uint64_t hash = 0;
        int length = 0;
        std::function<void()> callback;
    };

    void attachToTopLevel();
    void detachFromTopLevel();
    void componentParentHierarchyChanged (juce::Component&) override { attachToTopLevel(); }

    juce::Component& owner;
    juce::WeakReference<juce::Component> keyTarget;
    std::vector<Word> words;
    juce::String buffer;
    int longest = 0;
    double lastKeyMs = 0.0;
};
} // namespace qs::gui
