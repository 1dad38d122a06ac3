#include "gui/editor/TypedWords.h"

namespace qs::gui
{
TypedWords::TypedWords (juce::Component& ownerToWatch) : owner (ownerToWatch)
{
    owner.addComponentListener (this);
    attachToTopLevel();
}

TypedWords::~TypedWords()
{
    detachFromTopLevel();
    owner.removeComponentListener (this);
}

std::uint64_t TypedWords::hashOf (const juce::String& lowerCaseLetters)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (auto c : lowerCaseLetters)
    {
        hash ^= (std::uint64_t) (c & 0xff);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

void TypedWords::addWord (std::uint64_t hash, int length, std::function<void()> callback)
{
    words.push_back ({hash, length, std::move (callback)});
    longest = juce::jmax (longest, length);
}

void TypedWords::detachFromTopLevel()
{
    if (auto* target = keyTarget.get())
        target->removeKeyListener (this);
    keyTarget = nullptr;
}

void TypedWords::attachToTopLevel()
{
    detachFromTopLevel();
    auto* top = owner.getTopLevelComponent();
    keyTarget = top;
    top->addKeyListener (this);
}

bool TypedWords::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (now - lastKeyMs > 3000.0)
        buffer.clear();
    lastKeyMs = now;

    const auto c = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());
    const auto mods = key.getModifiers();
    if (!mods.isCtrlDown() && !mods.isAltDown() && c >= 'a' && c <= 'z')
    {
        buffer += juce::String::charToString (c);
        if (buffer.length() > longest)
            buffer = buffer.substring (buffer.length() - longest);
    }
    else if (mods.isCtrlDown() || mods.isAltDown() || c != ' ')
    {
        buffer.clear();
    }

    for (const auto& word : words)
    {
        if (word.length > buffer.length() || hashOf (buffer.getLastCharacters (word.length)) != word.hash)
            continue;
        buffer.clear();
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<juce::Component> (&owner), callback = word.callback]
            {
                if (safe != nullptr && callback)
                    callback();
            });
        break;
    }
    return false;
}
} // namespace qs::gui
