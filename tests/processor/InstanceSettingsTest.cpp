/*
 * Checks how the settings of one plug-in instance travel between a saved state, the processing
 * chain and a settings store. The first tests use a rig with a private store: XML children go in
 * through a small serializer, and counters and lists record who was told what. The later tests
 * save and restore whole processors, which work with the process-wide store, so the tests that
 * would leave values behind there hold a guard that puts them back. Several tests edit the saved
 * XML by hand to reach values that a normal save would not contain.
 */
#include <gtest/gtest.h>

#include "core/BinaryXml.h"
#include "processor/InstanceSettings.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/StateEnvelope.h"
#include "support/SerializerRig.h"
#include "support/WavFiles.h"

#include <memory>

using qs::SettingsManager;
using qs::core::InstanceSettings;

namespace
{
// Instance settings over a settings store of its own (in a scratch folder) and a chain, bound to a
// small serializer.
struct InstanceRig
{
    // prepareStore runs before the settings object is built, so its values are in place when that
    // object first meets the store. The store's listeners are attached last, so nothing written by
    // prepareStore shows up in looperModes, views or storeChanges.
    explicit InstanceRig (std::function<void (SettingsManager&)> prepareStore = {})
    {
        if (prepareStore)
            prepareStore (store);
        settings = std::make_unique<InstanceSettings> (store, chain, view);
        settings->bind (host.serializer,
                        {[this] { ++latencyUpdates; }, [this] (juce::uint64 seed) { seeds.push_back (seed); },
                         [this] { ++afterLoads; }});
        store.setChangeNotification ([this] { ++storeChanges; });
        store.looperModeListeners.add (this, [this] (SettingsManager::LooperMode mode)
                                       { looperModes.push_back (mode); });
        store.visualizerViewListeners.add (this, [this] (juce::String v) { views.add (v); });
    }

    // Goes through the serializer, so the callbacks given to bind take part, afterLoads among
    // them.
    void restore (const juce::String& children) { host.restore (*host.stateWith (children)); }

    qs::test::ScratchFolder scratch;
    // Needs scratch to be declared before it, for the path of its file. The order matters at the
    // end too: members are destroyed in reverse, so settings goes before the store, chain, view
    // and host it was given.
    SettingsManager store{scratch.file ("settings.json")};
    qs::core::DSPChain chain;
    qs::core::LockedPropertySet view;
    qs::test::SerializerRig host;
    std::unique_ptr<InstanceSettings> settings;
    int latencyUpdates = 0, afterLoads = 0, storeChanges = 0;
    std::vector<juce::uint64> seeds;
    std::vector<int> looperModes;
    juce::StringArray views;
};

// Puts back what processors of a test leave in the process-wide store.
class ScopedProcessStore
{
public:
    // The other values are read by the member initialisers before this body runs. Create the
    // object ahead of a test's first processor: it then records the untouched store, and its
    // destructor runs after the processors are gone.
    ScopedProcessStore()
    {
        for (int i = 0; i < SettingsManager::numFolders; ++i)
            folders[i] = store.getLastDirectory ((SettingsManager::Folder)i);
    }
    // A folder that was empty goes back as a default File, whose path is empty too.
    ~ScopedProcessStore()
    {
        for (int i = 0; i < SettingsManager::numFolders; ++i)
            store.setLastDirectory ((SettingsManager::Folder)i,
                                    folders[i].isEmpty() ? juce::File() : juce::File (folders[i]));
        store.setLooperMode (looperMode);
        store.setDisplaySignalLevels (signalLevels);
        store.setVisualizerView (view);
    }

    // Stands before the private members because their initialisers read through it, and members
    // are initialised in order of declaration.
    SettingsManager& store = SettingsManager::getInstance();

private:
    juce::String folders[SettingsManager::numFolders];
    int looperMode = (int)store.getLooperMode();
    bool signalLevels = store.getDisplaySignalLevels();
    juce::String view = store.getVisualizerView();
};
} // namespace

TEST (InstanceSettings, RestoredValuesAreLimitedAndReachTheChainAndTheStore)
{
    // The oversampling factor is limited to 0 to 4 and the looper mode to 0 or 1; a value the
    // state does not name stays as it was (2 for oversampling, the store's mode for the looper).
    // Listeners hear of a mode only if it changes the store: "5" becomes 1, which differs from the
    // store's 0, so {1} is told, while "1" over a stored 1 tells nobody. Only the oversampling
    // rows ask for a latency update.
    const struct
    {
        const char* settings;
        int storeLooperMode;
        int oversampling, looperMode, latencyUpdates;
        std::vector<int> toldLooperModes;
    } cases[] = {
        {"oversamplingFactor=\"9\"", 1, 4, 1, 1, {}}, {"oversamplingFactor=\"-3\"", 1, 0, 1, 1, {}},
        {"looperMode=\"5\"", 0, 2, 1, 0, {1}},        {"looperMode=\"-1\"", 1, 2, 0, 0, {0}},
        {"looperMode=\"1\"", 1, 2, 1, 0, {}},
    };
    for (const auto& c : cases)
    {
        InstanceRig rig ([&c] (SettingsManager& store) { store.setLooperMode (c.storeLooperMode); });
        rig.restore (juce::String ("<Settings ") + c.settings + "/>");
        EXPECT_EQ (rig.settings->getOversamplingFactor(), c.oversampling) << c.settings;
        EXPECT_EQ (rig.settings->getLooperMode(), c.looperMode) << c.settings;
        EXPECT_EQ (rig.chain.looperMode.load(), c.looperMode) << c.settings;
        EXPECT_EQ ((int)rig.store.getLooperMode(), c.looperMode) << c.settings;
        EXPECT_EQ (rig.looperModes, c.toldLooperModes) << c.settings;
        EXPECT_EQ (rig.storeChanges, (int)c.toldLooperModes.size()) << c.settings;
        EXPECT_EQ (rig.latencyUpdates, c.latencyUpdates) << c.settings;
        EXPECT_EQ (rig.afterLoads, 1) << c.settings;
    }
}

TEST (InstanceSettings, SignalLevelsAndViewReachTheStoreOnlyWhenTheyDifferAndAreNeverSaved)
{
    InstanceRig rig;
    rig.restore ("<Settings displaySignalLevels=\"0\" visualizerView=\"Spectrum\"/>");
    EXPECT_FALSE (rig.settings->getDisplaySignalLevels());
    EXPECT_FALSE (rig.store.getDisplaySignalLevels());
    EXPECT_EQ (rig.store.getVisualizerView(), "Spectrum");
    // Two values arrived in this restore, yet the store is expected to announce a change once.
    EXPECT_EQ (rig.storeChanges, 1);
    EXPECT_EQ (rig.views.joinIntoString (","), "Spectrum");

    // The same state again finds the store already equal, so neither the notification nor the view
    // listener may fire a second time.
    rig.restore ("<Settings displaySignalLevels=\"0\" visualizerView=\"Spectrum\"/>");
    EXPECT_EQ (rig.storeChanges, 1);
    EXPECT_EQ (rig.views.size(), 1);
    // The path lies in the rig's own scratch folder, so a file there could only come from this
    // store saving itself.
    EXPECT_FALSE (rig.store.getSettingsFile().exists());
}

TEST (InstanceSettings, SuspensionIsOnUnlessAStateSaysOffAndAStateWithoutSettingsChangesNothing)
{
    InstanceRig rig;
    // A fresh instance writes no attribute at all, and the last restore of this test shows that a
    // missing attribute is read as on. The value "0" is what has to be written out.
    EXPECT_FALSE (rig.host.write()->getChildByName ("Settings")->hasAttribute ("suspendWhenSilent"));
    rig.restore ("<Settings suspendWhenSilent=\"0\" parameterArtEnabled=\"0\" adaaEnabled=\"0\"/>");
    EXPECT_FALSE (rig.settings->suspendEffectsOnSilence);
    EXPECT_EQ (rig.host.write()->getChildByName ("Settings")->getStringAttribute ("suspendWhenSilent"), "0");

    // With no Settings element the three values set to off above must stay off, but the load still
    // counts as finished, so afterLoads reaches 2.
    rig.restore ("");
    EXPECT_FALSE (rig.settings->suspendEffectsOnSilence);
    EXPECT_FALSE (rig.settings->parameterArtEnabled);
    EXPECT_FALSE (rig.settings->isAdaaEnabled());
    EXPECT_EQ (rig.afterLoads, 2);

    // An element that is present but lacks the attributes is a different case: suspension returns
    // to on, while parameterArtEnabled keeps its earlier value.
    rig.restore ("<Settings/>");
    EXPECT_TRUE (rig.settings->suspendEffectsOnSilence);
    EXPECT_FALSE (rig.settings->parameterArtEnabled);
}

TEST (InstanceSettings, FoldersComeFromTheStoreAndARestoredOneBecomesTheStoresLatest)
{
    // Absolute paths of the platform the tests run on.
#if defined(_WIN32)
    const juce::String root = "C:";
#else
    // Empty here because a leading slash already makes a path absolute. Windows needs the drive as
    // well, and juce::File expects absolute paths.
    const juce::String root;
#endif
    const auto presets = juce::File (root + "/home/user/presets").getFullPathName();
    const auto irs = juce::File (root + "/home/user/irs").getFullPathName();
    const auto loops = juce::File (root + "/loops").getFullPathName();
    InstanceRig rig ([&presets] (SettingsManager& store)
                     { store.setLastPresetDirectory (juce::File (presets)); });
    EXPECT_EQ (rig.settings->getFolder (InstanceSettings::Folder::preset), presets);
    // Set after the settings object was built and without any restore, yet the next written state
    // has to contain it.
    rig.store.setLastIRDirectory (juce::File (irs));
    EXPECT_EQ (rig.host.write()->getChildByName ("LastDirectories")->getStringAttribute ("ir"), irs);

    // Four cases in one element: an empty preset clears the folder, a relative theme is passed
    // over, an absolute looper folder is taken into the store, and the absent ir leaves the
    // store's folder alone.
    rig.restore ("<LastDirectories preset=\"\" theme=\"themes/relative\" looper=\"" + loops + "\"/>");
    EXPECT_EQ (rig.settings->getFolder (InstanceSettings::Folder::preset), "");
    EXPECT_EQ (rig.settings->getFolder (InstanceSettings::Folder::theme), ""); // relative: ignored
    EXPECT_EQ (rig.store.getLastLooperDirectory(), loops);
    EXPECT_EQ (rig.store.getLastIRDirectory(), irs);
    // Reads the file from disk: restored folders are saved, unlike the signal levels and the view.
    const auto saved = juce::JSON::parse (rig.store.getSettingsFile());
    EXPECT_EQ (saved["lastPresetDirectory"].toString(), "");
    EXPECT_EQ (saved["lastLooperDirectory"].toString(), loops);
}

TEST (InstanceSettings, HostStateRoundTripKeepsEveryInstanceSettingAndTellsTheHostOnce)
{
    ScopedProcessStore processStore;
    qs::test::ScratchFolder scratch;
    juce::AudioBuffer<float> samples (1, 64);
    for (int i = 0; i < 64; ++i)
        samples.setSample (0, i, 0.5f);
    ASSERT_TRUE (qs::test::writeWav (scratch.file ("take.wav"), samples, 48000.0));
    ASSERT_TRUE (qs::test::writeWav (scratch.file ("room.wav"), samples, 48000.0));

    QsEffectAudioProcessor source;
    auto& settings = source.instanceSettings;
    settings.uiScaleFactor = 1.5f;
    settings.selectedTab = 2;
    settings.parameterArtEnabled = false;
    settings.suspendEffectsOnSilence = false;
    settings.setAdaaEnabled (false);
    settings.setOversamplingFactor (3);
    settings.setFolder (InstanceSettings::Folder::theme, scratch.get().getFullPathName());
    source.editorViewProperties.set ("tunerCapo", 3);
    source.dspChain.testPlayer.loadFile (scratch.file ("take.wav"));
    ASSERT_TRUE (source.dspChain.irLoader.loadIrFile (scratch.file ("room.wav").getFullPathName()).wasOk());
    juce::MemoryBlock state;
    source.getStateInformation (state);
    const auto element = qs::core::readStateBlob (state.getData(), (juce::int64)state.getSize());
    ASSERT_NE (element, nullptr);
    // The seed is not written into Settings. States that do carry the attribute are still read, as
    // the seed test further down shows by adding it by hand.
    EXPECT_FALSE (element->getChildByName ("Settings")->hasAttribute ("randomSeed"));

    struct HostCalls : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // Counts only a notification with all three flags set at once, so narrower ones sent
            // during the restore do not disturb the expected count of 1.
            if (details.parameterInfoChanged && details.programChanged && details.latencyChanged)
                ++everythingChanged;
        }
        int everythingChanged = 0;
    } host;
    // Source and target share this store, so the theme folder is moved elsewhere first. Otherwise
    // the checks below could pass on a value left by the source instead of the one in the state.
    processStore.store.setLastThemeDirectory (juce::File ("/elsewhere"));
    QsEffectAudioProcessor target;
    target.addListener (&host);
    target.setStateInformation (state.getData(), (int)state.getSize());
    target.removeListener (&host);

    const auto& restored = target.instanceSettings;
    EXPECT_FLOAT_EQ (restored.uiScaleFactor, 1.5f);
    EXPECT_EQ (restored.selectedTab, 2);
    EXPECT_FALSE (restored.parameterArtEnabled);
    EXPECT_FALSE (restored.suspendEffectsOnSilence);
    EXPECT_FALSE (restored.isAdaaEnabled());
    EXPECT_EQ (restored.getOversamplingFactor(), 3);
    EXPECT_EQ (restored.getFolder (InstanceSettings::Folder::theme), scratch.get().getFullPathName());
    EXPECT_EQ (processStore.store.getLastThemeDirectory(), scratch.get().getFullPathName());
    EXPECT_EQ ((int)target.editorViewProperties.get ("tunerCapo"), 3);
    EXPECT_EQ (target.dspChain.testPlayer.getCurrentFile(), scratch.file ("take.wav"));
    EXPECT_EQ (target.dspChain.irLoader.getExistingIrFilePath(), scratch.file ("room.wav").getFullPathName());
    EXPECT_EQ (host.everythingChanged, 1);
}

TEST (InstanceSettings, EditorViewValuesTravelAsTextAndARestoreReplacesThemWhole)
{
    const auto viewOf = [] (const QsEffectAudioProcessor& processor)
    {
        juce::StringArray texts;
        for (const auto& value : processor.editorViewProperties.copy())
            texts.add (value.name.toString() + "=" + value.value.toString());
        return texts.joinIntoString (" ");
    };
    const auto stateOf = [] (QsEffectAudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    };

    QsEffectAudioProcessor empty;
    const auto emptyState = stateOf (empty);
    const auto emptyElement =
        qs::core::readStateBlob (emptyState.getData(), (juce::int64)emptyState.getSize());
    ASSERT_NE (emptyElement, nullptr);
    // Without view values the element is left out, and the last restore of this test relies on
    // that absence meaning an empty set.
    EXPECT_EQ (emptyElement->getChildByName ("EditorView"), nullptr);

    QsEffectAudioProcessor source;
    source.editorViewProperties.set ("tunerCustomNote3", "a<b\"c");
    source.editorViewProperties.set ("tooltipsEnabled", true);
    const auto state = stateOf (source);

    QsEffectAudioProcessor target;
    // Must be gone after the restore, since the state does not name it: values are replaced as a
    // set, not merged.
    target.editorViewProperties.set ("tunerCapo", 5);
    target.setStateInformation (state.getData(), (int)state.getSize());
    // The boolean true comes back as the text "1", and the characters that have a meaning in XML
    // arrive unchanged.
    EXPECT_EQ (viewOf (target), "tunerCustomNote3=a<b\"c tooltipsEnabled=1");

    target.setStateInformation (emptyState.getData(), (int)emptyState.getSize());
    EXPECT_EQ (viewOf (target), "");
}

TEST (InstanceSettings, ARestoredSeedIsKeptModuloAMillion)
{
    QsEffectAudioProcessor source;
    juce::MemoryBlock state;
    source.getStateInformation (state);
    const auto element = qs::core::readStateBlob (state.getData(), (juce::int64)state.getSize());
    ASSERT_NE (element, nullptr);

    // The text is hexadecimal and read as an unsigned 64-bit number before the remainder is taken.
    // "10" is 16; "F4240" is exactly 1000000, which leaves 0; sixteen f digits are
    // 18446744073709551615, which leaves 551615.
    const struct
    {
        const char* text;
        int seed;
    } cases[] = {{"10", 16}, {"F4240", 0}, {"ffffffffffffffff", 551615}};
    for (const auto& c : cases)
    {
        element->getChildByName ("Settings")->setAttribute ("randomSeed", c.text);
        juce::MemoryBlock plain;
        // The edited element is handed over as bare binary XML, a form that setStateInformation
        // accepts as well.
        ASSERT_TRUE (qs::core::writeBinaryXml (*element, plain));
        QsEffectAudioProcessor target;
        target.setStateInformation (plain.getData(), (int)plain.getSize());
        auto* seed = target.parameters.getParameter ("randomSeed");
        // The parameter holds a normalised float, so it is converted back to its range and rounded
        // before the comparison with a whole number.
        EXPECT_EQ (juce::roundToInt (seed->convertFrom0to1 (seed->getValue())), c.seed) << c.text;
    }
}

TEST (InstanceSettings, OversamplingFromAStateReachesTheSaturatorAtTheNextBlock)
{
    ScopedProcessStore processStore;
    QsEffectAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    auto element = qs::core::readStateBlob (state.getData(), (juce::int64)state.getSize());
    ASSERT_NE (element, nullptr);

    // Despite its name this runs no block; it only puts the factor into the saved element and
    // restores it. The callers process the block themselves, which lets two restores follow each
    // other without one.
    const auto restoreAndRun = [&] (int factor)
    {
        element->getChildByName ("Settings")->setAttribute ("oversamplingFactor", factor);
        juce::MemoryBlock plain;
        qs::core::writeBinaryXml (*element, plain);
        processor.setStateInformation (plain.getData(), (int)plain.getSize());
    };
    restoreAndRun (4);
    buffer.clear();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.dspChain.saturator.getOversamplingIndex(), 4);

    // Taken back before a block ran: the later state holds.
    restoreAndRun (1);
    // The saturator is still at 4 from the earlier block, so this restore asks for what it already
    // has. The 1 waiting from the restore before must be dropped all the same, or the next block
    // would switch to it.
    restoreAndRun (4);
    buffer.clear();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.dspChain.saturator.getOversamplingIndex(), 4);
}
