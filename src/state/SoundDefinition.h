#pragma once

namespace qs::core
{
// What a sound of this program is made of.
class SoundDefinition
{
public:
    virtual ~SoundDefinition() = default;

    // How much of the processor a loaded sound replaces.
    virtual int getLoadScope() const = 0;
};
} // namespace qs::core
