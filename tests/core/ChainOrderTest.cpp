/*
 * Checks three chain orders (input with eight slots, pre with six, post with ten) in their text,
 * array, packed-word and ValueTree forms. A packed word holds one slot per hex digit, with the
 * first position in the lowest digit, so a word reads backwards against its text. The parse cases
 * go from text to array to word and back to text, so that the table can compare plain strings. The
 * tree and move cases work on the words directly.
 */
#include "core/ChainOrder.h"

#include <gtest/gtest.h>

using namespace qs::core;

TEST (ChainOrder, StageTextsAreCompletedOrRejected)
{
    struct Case
    {
        const char* stage;
        const char* text;
        const char* expected; // nullptr: rejected
    };
    // Missing slots are not simply appended: "2 0 1" keeps its three in that order, but 7 comes in
    // between 0 and 1, and 8 between 4 and 5. A token that is no number counts as 0, which is why
    // "x" is accepted as a list of one.
    const Case cases[]{
        {"post", "0 7 1 2 3 4 5 6", "0 7 1 2 3 4 8 5 6 9"},
        {"post", "0 1 2 3 4 5 6", "0 7 1 2 3 4 8 5 6 9"}, // a sound saved before slots 7 to 9
        {"pre", "2 0", nullptr},                          // 2 is not below the token count
        {"pre", "0\t1", "0 1 2 3 4 5"},                   // a tab is no separator: one token, 0
        {"post", "2 0 1", "2 0 7 1 3 4 8 5 6 9"},
        {"post", "  9 8 7 6 5 4 3 2 1 0 ", "9 8 7 6 5 4 3 2 1 0"},
        {"input", "1 0", "1 0 2 3 4 5 6 7"},
        {"pre", "5", nullptr},
        {"pre", "", nullptr},
        {"pre", "0 0", nullptr},
        {"pre", "-1 0", nullptr},
        {"pre", "0 1 2 3 4 5 0", nullptr},
        {"input", "x", "0 1 2 3 4 5 6 7"},
    };
    for (const auto& c : cases)
    {
        juce::String result;
        bool accepted = false;
        const juce::String stage (c.stage);
        if (stage == "post")
        {
            std::array<int, 10> slots{};
            accepted = parsePostChainOrder (c.text, slots);
            result = chainOrderText (packChainOrder (slots.data(), 10), 10);
        }
        else if (stage == "pre")
        {
            std::array<int, 6> slots{};
            accepted = parsePreChainOrder (c.text, slots);
            result = chainOrderText (packChainOrder (slots.data(), 6), 6);
        }
        else
        {
            std::array<int, 8> slots{};
            accepted = parseInputChainOrder (c.text, slots);
            result = chainOrderText (packChainOrder (slots.data(), 8), 8);
        }
        // A rejected text may leave anything in the array, so only the verdict is compared for it.
        EXPECT_EQ (accepted, c.expected != nullptr) << c.stage << " '" << c.text << "'";
        if (c.expected != nullptr && accepted)
        {
            EXPECT_EQ (result, juce::String (c.expected)) << c.stage << " '" << c.text << "'";
        }
    }
}

TEST (ChainOrder, TreeRoundTripsAndOneBadStageResetsOnlyItself)
{
    std::uint64_t input = 0x01234567, pre = 0x012345, post = 0x0123456789;
    const auto tree = makeChainOrderTree (input, pre, post);
    EXPECT_EQ (tree["input"].toString(), "7 6 5 4 3 2 1 0");
    EXPECT_EQ (tree["post"].toString(), "9 8 7 6 5 4 3 2 1 0");

    std::uint64_t a = 0, b = 0, c = 0;
    applyChainOrderTree (a, b, c, tree);
    EXPECT_EQ (a, input);
    EXPECT_EQ (b, pre);
    EXPECT_EQ (c, post);

    auto broken = tree.createCopy();
    // A repeated slot makes the text invalid. b still holds the order applied above, so the
    // default expected below shows that the stage is actively reset, not just left alone.
    broken.setProperty ("pre", "3 3", nullptr);
    applyChainOrderTree (a, b, c, broken);
    EXPECT_EQ (a, input);
    EXPECT_EQ (b, PackedChainOrders::defaultPre);
    EXPECT_EQ (c, post);

    applyChainOrderTree (a, b, c, juce::ValueTree ("Other"));
    EXPECT_EQ (a, PackedChainOrders::defaultInput);
    EXPECT_EQ (c, PackedChainOrders::defaultPost);
}

TEST (ChainOrder, MovesAndOlderCompressorPositions)
{
    auto word = PackedChainOrders::defaultPost;
    movePackedOrderEntry (word, 0, 9);
    // Slot 0 leaves the lowest digit, the other nine each move down one, and 0 lands in the tenth
    // digit: 0 7 1 2 3 4 8 5 6 9 becomes 7 1 2 3 4 8 5 6 9 0.
    EXPECT_EQ (word, 0x0965843217ull);
    movePackedOrderEntry (word, 9, 0);
    EXPECT_EQ (word, PackedChainOrders::defaultPost);
    // Ten slots have positions 0 to 9, so a move to 10 must leave the word as it is.
    movePackedOrderEntry (word, 0, 10);
    EXPECT_EQ (word, PackedChainOrders::defaultPost);

    EXPECT_EQ (makeLegacyChainOrderTree (1)["post"].toString(), "7 1 2 3 0 4 8 5 6 9");
    EXPECT_EQ (makeLegacyChainOrderTree (2)["post"].toString(), "7 1 2 3 4 8 5 6 9 0");
    EXPECT_EQ (makeLegacyChainOrderTree (2)["input"].toString(), "0 1 2 3 4 5 6 7");
    EXPECT_FALSE (makeLegacyChainOrderTree (0).isValid());

    PackedChainOrders orders;
    EXPECT_EQ (orders.findPostPosition (3), 4);
    EXPECT_EQ (orders.findPostPosition (11), -1);
    // Slot 0 appears twice and 9 is absent; the failed pack must not touch the word it was given.
    std::array<int, 10> duplicate{0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE (packPostOrder (orders.post, duplicate));
    EXPECT_EQ (orders.post, PackedChainOrders::defaultPost);
}
