#include "gui/editor/TypedWords.h"

namespace qs::gui
{
TypedWords::TypedWords (juce::Component& ownerToWatch) : owner (ownerToWatch)
{
    owner.addComponentListener (this);
    install();
}

TypedWords::~TypedWords()
{
    uninstall();
    owner.removeComponentListener (this);
}

void TypedWords::install()
{
    auto* top = owner.getTopLevelComponent();
    keyTarget = top;
    if (top != nullptr)
        top->addKeyListener (this);
}

void TypedWords::uninstall()
{
    if (auto* top = keyTarget.get())
        top->removeKeyListener (this);
    keyTarget = nullptr;
}

void TypedWords::componentParentHierarchyChanged (juce::Component&)
{
    uninstall();
    install();
}

void TypedWords::addWord (std::uint64_t wordHash, int length, std::function<void()> callback)
{
    words.push_back ({wordHash, length, std::move (callback)});
    longest = juce::jmax (longest, length);
}

std::uint64_t TypedWords::hash (const std::string& lowerCaseLetters) noexcept
{
    std::uint64_t h = 14695981039346656037ull;
    for (const auto c : lowerCaseLetters)
    {
        h ^= (std::uint64_t) (unsigned char)c;
        h *= 1099511628211ull;
    }
    return h;
}

bool TypedWords::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto now = clock ? clock() : 0.0;
    if (now - lastKeyTime > resetMs)
        buffer.clear();
    lastKeyTime = now;

    const auto c = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());
    const auto mods = key.getModifiers();
    if (!mods.isCtrlDown() && !mods.isAltDown() && c >= 'a' && c <= 'z')
    {
        buffer.push_back ((char)c);
        if ((int)buffer.size() > longest)
            buffer.erase (0, 1);
    }
    else if (mods.isCtrlDown() || mods.isAltDown() || c != ' ')
    {
        buffer.clear();
    }

    for (const auto& word : words)
    {
        if (word.length > (int)buffer.size())
            continue;
        if (hash (buffer.substr (buffer.size() - (size_t)word.length)) != word.hash)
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
