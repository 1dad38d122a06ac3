#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qs::gui
{
// Watches the letters typed anywhere in the owner's window and, when the last ones spell a
// registered word, posts the word's callback to the message loop. Words are kept as FNV-1a hashes
// with their lengths only. Spaces between the letters are allowed; any other key, or a key with
// Ctrl or Alt held, breaks the word, and so does a pause of more than three seconds. Keys are
// never consumed. Message thread only.
class TypedWords : private juce::KeyListener, private juce::ComponentListener
{
public:
    explicit TypedWords (juce::Component& owner);
    ~TypedWords() override;

    void addWord (std::uint64_t hash, int length, std::function<void()> callback);
    // 64-bit FNV-1a over the lower-case letters.
    static std::uint64_t hash (const std::string& lowerCaseLetters) noexcept;

    // Milliseconds; the high-resolution counter unless a test replaces it.
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };
    static constexpr double resetMs = 3000.0;

    const std::string& getBuffer() const noexcept { return buffer; }
    juce::Component* getKeyTarget() const noexcept { return keyTarget.get(); }

private:
    struct Word
    {
        std::uint64_t hash;
        int length;
        std::function<void()> callback;
    };

    bool keyPressed (const juce::KeyPress& key, juce::Component* originator) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void install();
    void uninstall();

    juce::Component& owner;
    juce::WeakReference<juce::Component> keyTarget;
    std::vector<Word> words;
    std::string buffer;
    int longest = 0;
    double lastKeyTime = 0.0;

    JUCE_DECLARE_NON_COPYABLE (TypedWords)
};
} // namespace qs::gui
