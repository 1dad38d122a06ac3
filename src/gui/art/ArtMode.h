#pragma once

#include "gui/art/ArtAudioFeatures.h"
#include "gui/art/ArtLayer.h"
#include "gui/art/ArtParameters.h"
#include "gui/art/ArtSettings.h"
#include "gui/art/FlowNoise.h"
#include "gui/art/FreeRegionGrid.h"

#include <atomic>
#include <memory>
#include <vector>

namespace qs::gui
{
// What the worker hands to the active mode's render; valid for that one call.
struct ArtRenderContext
{
    const ArtFrameInput& frame;
    const ArtAudioFeatures& features;
    const FlowNoise& noise;
    const FreeRegionGrid& grid;
    bool reset = false;
    const ArtNoteList& notes;
};

// One generative picture of the art page. Modes hold only their frame-to-frame caches; every
// tunable value lives in ArtSettings. render and getMotion run on the art worker only.
class ArtMode
{
public:
    static constexpr int kNumModes = 14;

    virtual ~ArtMode() = default;
    virtual int getIndex() const = 0;
    virtual juce::String getId() const = 0;
    virtual juce::String getDisplayName() const = 0;
    virtual juce::String getDescription() const { return {}; }
    virtual juce::String getParameterPrefix() const = 0;
    virtual void describeParameters (ArtSettings& settings, ArtParameterList& list) = 0;
    virtual void render (const ArtRenderContext& context, ArtLayerList& layers) = 0;
    virtual int getLastItemCount() const { return 0; }
    virtual juce::String getItemNounPlural() const { return "items"; }
    virtual bool usesLineSettings() const { return false; }
    virtual bool usesIsolineSettings() const { return false; }
    virtual bool usesFieldSettings() const { return false; }
    virtual bool usesPivots() const { return false; }
    virtual bool wantsSnapshotMarkers() const { return false; }
    virtual bool isInteractive() const { return false; }
    // Whether a frame looks at where the pointer is (asking costs a round trip to the display).
    virtual bool followsPointer() const { return false; }
    virtual void mouseDragged (ArtSettings&, float, float) {}
    virtual void resetView (ArtSettings&) {}
    virtual void mouseWheel (ArtSettings&, float) {}
    virtual ArtMotion* getMotion (ArtSettings&) { return nullptr; }

protected:
    ArtMode() = default;
};

using ArtModeSet = std::vector<std::unique_ptr<ArtMode>>;

struct ArtModeIdentifier
{
    const char* id;
    const char* displayName;
};

extern const ArtModeIdentifier artModeIdentifiers[ArtMode::kNumModes];
extern const char* const legacyArtModeIdentifiers[16];

ArtModeSet createArtModes();
// 0..13, or 14 for no such mode.
int artModeIndexFromId (const juce::String& id);
int artModeIndexFromOldIndex (int oldIndex);
juce::String getArtModeDisplayName (int index);
juce::String getArtModeDescription (int index);
} // namespace qs::gui
