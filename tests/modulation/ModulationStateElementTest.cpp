/*
 * Checks how a modulation manager's state is written to XML and read back, using managers held by
 * ManagerRig. One test carries a full state through writeXml and readXml into a second manager;
 * others feed hand-written elements to readXml and then inspect the engine's globals, the stored
 * setups and the link groups. A read replaces the former setups and groups, so what a test stores
 * beforehand shows whether the element was applied or ignored.
 */
#include "support/ModulationManagerRig.h"

#include <gtest/gtest.h>

using qs::modulation::ModulationSettings;
using qs::test::lfoSettings;
using qs::test::ManagerRig;

namespace
{
// Gives null when the text is not well-formed XML. The caller owns the tree, and a temporary
// result lives until the end of the full expression, long enough for readXml (parse (...).get()).
std::unique_ptr<juce::XmlElement> parse (const char* text)
{
    return juce::parseXML (juce::String (text));
}

// Lists direct children in document order and keeps repeats, so one comparison checks order, count
// and names together.
juce::StringArray childTags (const juce::XmlElement& e)
{
    juce::StringArray tags;
    for (auto* c : e.getChildIterator())
        tags.add (c->getTagName());
    return tags;
}
} // namespace

TEST (ModulationStateElement, EmptyManagerWritesOnlyGlobal)
{
    ManagerRig rig;
    const auto xml = rig.manager->writeXml();
    EXPECT_EQ (xml->getTagName(), "Modulation");
    // Comparing the whole array also proves that no empty LinkGroups element is written.
    EXPECT_EQ (childTags (*xml), juce::StringArray ({"Global"}));
    const auto* global = xml->getChildByName ("Global");
    EXPECT_TRUE (global->hasAttribute ("rate") && global->hasAttribute ("smoothing") &&
                 global->hasAttribute ("ratio"));
}

TEST (ModulationStateElement, RoundTripKeepsActiveSetupsGroupsAndGlobals)
{
    ManagerRig source;
    auto& engine = source.manager->getEngine();
    engine.setGlobalRate (3.25f);
    engine.setGlobalSmoothing (2.0f);
    engine.setGlobalRatio (6);
    // B is stored and linked before A, so finding A first in the element below shows that the
    // written order does not follow the order of insertion.
    source.manager->setSettings ("B", lfoSettings (0.3f));
    source.manager->setSettings ("A", lfoSettings (0.3f));
    source.manager->setSettings ("C", ModulationSettings()); // no active source: not written
    source.manager->setLinkGroup ("B", "modGroup 7");
    source.manager->setLinkGroup ("A", "modGroup 7");
    // A group without members still exists in the manager, but the single Group expected below
    // shows that it is not written.
    source.manager->createLinkGroup ("never joined");

    const auto xml = source.manager->writeXml();
    EXPECT_EQ (childTags (*xml), juce::StringArray ({"Global", "LinkGroups", "Parameter", "Parameter"}));
    const auto* groups = xml->getChildByName ("LinkGroups");
    // The asserts on the counts stop the test before an absent child would be dereferenced as
    // null.
    ASSERT_EQ (groups->getNumChildElements(), 1);
    const auto* group = groups->getChildElement (0);
    EXPECT_EQ (group->getStringAttribute ("name"), "modGroup 7");
    ASSERT_EQ (group->getNumChildElements(), 2);
    EXPECT_EQ (group->getChildElement (0)->getStringAttribute ("id"), "A");
    EXPECT_EQ (group->getChildElement (1)->getStringAttribute ("id"), "B");
    EXPECT_EQ (xml->getChildElement (2)->getStringAttribute ("id"), "A");
    EXPECT_EQ (xml->getChildElement (2)->getFirstChildElement()->getTagName(), "ModulationSettings");

    ManagerRig target;
    target.manager->setSettings ("D", lfoSettings()); // replaced by the read
    // Drops the call made by storing D, so a D found afterwards must come from the read.
    target.listener.calls.clear();
    target.manager->readXml (xml.get());

    // An identifier that the read removes is reported too, so a listener can refresh although D
    // has no setup any more.
    EXPECT_TRUE (target.listener.calls.contains ("D"));
    EXPECT_FALSE (target.manager->hasSettings ("D"));
    EXPECT_FALSE (target.manager->hasSettings ("C"));
    EXPECT_TRUE (target.manager->getSettings ("A").isEquivalentTo (lfoSettings (0.3f)));
    EXPECT_TRUE (target.manager->getSettings ("B").isEquivalentTo (lfoSettings (0.3f)));
    EXPECT_EQ (target.manager->getLinkGroup ("A"), "modGroup 7");
    EXPECT_EQ (target.manager->getLinkGroup ("B"), "modGroup 7");
    EXPECT_FLOAT_EQ (target.manager->getEngine().globalRate, 3.25f);
    EXPECT_FLOAT_EQ (target.manager->getEngine().globalSmoothing, 2.0f);
    EXPECT_EQ (target.manager->getEngine().globalRatioIndex, 6);
    // The group number continues after the highest read one.
    EXPECT_EQ (target.manager->createLinkGroup ({}), "modGroup 8");
    // Writing again gives the same element.
    EXPECT_TRUE (target.manager->writeXml()->isEquivalentTo (xml.get(), false));
}

TEST (ModulationStateElement, GlobalValuesAreClampedOrKept)
{
    struct Case
    {
        const char* global; // the Global element, or empty for none
        float rate, smoothing;
        int ratio;
    };
    // Rate 150 is cut to 99 and ratio 9 to 7, while negative values become 0. Smoothing differs at
    // the top: 12 gives 1, the value a missing attribute gives, but 9 passes unchanged. The text "
    // 3x" reads as 3, because leading space is skipped and parsing stops at the x.
    const Case cases[] = {
        {"", 5.0f, 3.0f, 2},                                                     // kept
        {"<Global/>", 1.0f, 1.0f, 4},                                            // defaults
        {"<global rate=\"150\" smoothing=\"12\" ratio=\"9\"/>", 99.0f, 1.0f, 7}, // any letter case
        {"<Global rate=\"-1\" smoothing=\"-3\" ratio=\"-2\"/>", 0.0f, 0.0f, 0},
        {"<Global rate=\"2.5\" smoothing=\"9\" ratio=\" 3x\"/>", 2.5f, 9.0f, 3},
    };
    for (const auto& c : cases)
    {
        ManagerRig rig;
        auto& engine = rig.manager->getEngine();
        // The start values 5, 3 and 2 differ from the defaults 1, 1 and 4, so keeping the old
        // state and falling back to defaults cannot be confused.
        engine.setGlobalRate (5.0f);
        engine.setGlobalSmoothing (3.0f);
        engine.setGlobalRatio (2);
        const auto xml = parse ((juce::String ("<Modulation>") + c.global + "</Modulation>").toRawUTF8());
        rig.manager->readXml (xml.get());
        EXPECT_FLOAT_EQ (engine.globalRate, c.rate) << c.global;
        EXPECT_FLOAT_EQ (engine.globalSmoothing, c.smoothing) << c.global;
        EXPECT_EQ (engine.globalRatioIndex, c.ratio) << c.global;
    }
}

TEST (ModulationStateElement, OtherTagOrNullChangesNothingAndEmptyElementClearsAll)
{
    ManagerRig rig;
    rig.manager->setSettings ("A", lfoSettings());
    rig.manager->setLinkGroup ("A", "g");

    rig.manager->readXml (nullptr);
    // The root tag decides first: a Global inside another root is not applied, and the stored
    // setup survives.
    rig.manager->readXml (parse ("<SlotModulation><Global rate=\"9\"/></SlotModulation>").get());
    EXPECT_TRUE (rig.manager->hasSettings ("A"));
    EXPECT_NE (rig.manager->getEngine().globalRate, 9.0f);

    // A Modulation root without children counts as a complete, empty state, unlike null or a
    // foreign tag.
    rig.manager->readXml (parse ("<Modulation/>").get());
    EXPECT_FALSE (rig.manager->hasSettings ("A"));
    EXPECT_TRUE (rig.manager->getLinkGroupNames().isEmpty());
    EXPECT_EQ (rig.manager->createLinkGroup ({}), "modGroup 1");
}

TEST (ModulationStateElement, DamagedElementLoadsWhatIsValid)
{
    ManagerRig source;
    source.manager->setSettings ("A", lfoSettings (0.6f));
    // Takes a setup exactly as the manager writes it. The XML header is left out because the text
    // is placed inside another document, where a declaration would break parsing.
    const auto settingsXml = source.manager->writeXml()
                                 ->getChildByName ("Parameter")
                                 ->getFirstChildElement()
                                 ->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());

    // LinkGroups follows the Parameter elements here, the reverse of the written order, and both
    // are still read.
    const auto text = "<Modulation>"
                      "<Parameter id=\"A\">" +
                      settingsXml +
                      "</Parameter>"
                      "<Parameter>" +
                      settingsXml +
                      "</Parameter>"                                // no id
                      "<Parameter id=\"B\"/>"                       // no settings
                      "<Parameter id=\"C\"><Whatever/></Parameter>" // any element reads tolerantly
                      "<LinkGroups>"
                      "<Group><Member id=\"A\"/></Group>" // no name
                      "<Group name=\"modGroup x\"><Member/><Member id=\"A\"/></Group>"
                      "<Group name=\"modGroup -4\"><Member id=\"C\"/></Group>"
                      "<Group name=\"late\"><Member id=\"C\"/></Group>" // C moves to the later group
                      "</LinkGroups></Modulation>";
    ManagerRig rig;
    rig.manager->readXml (juce::parseXML (text).get());

    EXPECT_TRUE (rig.manager->getSettings ("A").isEquivalentTo (lfoSettings (0.6f)));
    EXPECT_FALSE (rig.manager->hasSettings ("B"));
    EXPECT_TRUE (rig.manager->hasSettings ("C"));
    // The nameless group and the member without an id are passed over; the next group still takes
    // A.
    EXPECT_EQ (rig.manager->getLinkGroup ("A"), "modGroup x");
    EXPECT_EQ (rig.manager->getLinkGroup ("C"), "late");
    EXPECT_EQ (rig.manager->createLinkGroup ({}), "modGroup 1"); // neither x nor -4 moves the number

    // The written element holds C in one group only.
    const auto written = rig.manager->writeXml();
    // Counts C over the groups' members, because getLinkGroup gives one name and could not reveal
    // a leftover membership in "modGroup -4".
    int cMembers = 0;
    for (auto* group : written->getChildByName ("LinkGroups")->getChildIterator())
        for (auto* member : group->getChildIterator())
            cMembers += member->getStringAttribute ("id") == "C" ? 1 : 0;
    EXPECT_EQ (cMembers, 1);
}
