/*
 * Reduces a set of changed rectangles to a few boxes worth repainting, without leaving the given
 * area. Changes are cut along the area's rectangles, and pieces join only within the rectangle
 * they came from, so a joined box cannot spill out of it. Overlaps are absorbed first; then the
 * cheapest joins are made until the count is low enough and the next join costs too much.
 */
#include "gui/art/ArtRepaintArea.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace qs::gui
{
namespace
{
std::int64_t pixelsOf (juce::Rectangle<int> r)
{
    // Widened before multiplying, so large areas do not overflow an int.
    return (std::int64_t)r.getWidth() * r.getHeight();
}

struct Piece
{
    juce::Rectangle<int> box;
    int group = 0; // the area rectangle it lies within
    bool alive = true;
    int partner = -1; // its cheapest join, within its group
    std::int64_t cost = 0;
};

// Joins pieces by their cheapest joins first; each keeps its cheapest partner, so that a join
// looks again only at what it touched.
class Joiner
{
public:
    explicit Joiner (std::vector<Piece> p) : pieces (std::move (p)), alive ((int)pieces.size())
    {
        // Leaves the pieces of a group disjoint, which joinCost counts on. Partners are sought
        // only afterwards, when the boxes have settled.
        for (int i = 0; i < count(); ++i)
            absorbOverlaps (i);
        for (int i = 0; i < count(); ++i)
            if (pieces[(size_t)i].alive)
                findPartner (i);
    }

    void joinWhile (int mostRectangles, std::int64_t freePixels)
    {
        for (;;)
        {
            int cheapest = -1;
            for (int i = 0; i < count(); ++i)
            {
                const auto& p = pieces[(size_t)i];
                if (p.alive && p.partner >= 0 && (cheapest < 0 || p.cost < pieces[(size_t)cheapest].cost))
                    cheapest = i;
            }
            // Joins go on while there are too many pieces or the cheapest is within the free
            // pixels. No partner left means one piece per group, so the result can exceed
            // mostRectangles when the area has more rectangles than that.
            if (cheapest < 0 || (alive <= mostRectangles && pieces[(size_t)cheapest].cost > freePixels))
                return;
            join (cheapest, pieces[(size_t)cheapest].partner);
        }
    }

    juce::RectangleList<int> result() const
    {
        juce::RectangleList<int> list;
        list.ensureStorageAllocated (alive);
        for (const auto& p : pieces)
            if (p.alive)
                list.addWithoutMerging (p.box);
        return list;
    }

private:
    int count() const noexcept { return (int)pieces.size(); }

    std::int64_t joinCost (int a, int b) const
    {
        const auto& p = pieces[(size_t)a].box;
        const auto& q = pieces[(size_t)b].box;
        // The unchanged pixels a join would add to the repaint. Two 10 by 10 boxes with a gap of 2
        // between them span 22 by 10, so the cost is 220 - 200 = 20.
        return pixelsOf (p.getUnion (q)) - pixelsOf (p) - pixelsOf (q);
    }

    void findPartner (int i)
    {
        auto& p = pieces[(size_t)i];
        p.partner = -1;
        p.cost = std::numeric_limits<std::int64_t>::max();
        for (int j = 0; j < count(); ++j)
            if (j != i && pieces[(size_t)j].alive && pieces[(size_t)j].group == p.group)
                if (const auto c = joinCost (i, j); c < p.cost)
                {
                    p.cost = c;
                    p.partner = j;
                }
    }

    void kill (int j)
    {
        // The piece stays in the vector, so the indices stored as partners remain valid.
        pieces[(size_t)j].alive = false;
        --alive;
    }

    // Takes into piece i every piece of its group it overlaps, until it overlaps none.
    void absorbOverlaps (int i)
    {
        auto& p = pieces[(size_t)i];
        if (!p.alive)
            return;
        // A grown box may reach pieces it missed before, so the scan repeats until a pass absorbs
        // nothing.
        for (bool grew = true; grew;)
        {
            grew = false;
            for (int k = 0; k < count(); ++k)
            {
                auto& q = pieces[(size_t)k];
                if (k != i && q.alive && q.group == p.group && q.box.intersects (p.box))
                {
                    p.box = p.box.getUnion (q.box);
                    kill (k);
                    grew = true;
                }
            }
        }
    }

    void join (int i, int j)
    {
        auto& p = pieces[(size_t)i];
        p.box = p.box.getUnion (pieces[(size_t)j].box);
        kill (j);
        absorbOverlaps (i);
        findPartner (i);
        for (int k = 0; k < count(); ++k)
        {
            auto& q = pieces[(size_t)k];
            if (k == i || !q.alive || q.group != p.group)
                continue;
            // A full search is needed only if the partner grew or died. Otherwise the stored cost
            // still holds, and the grown piece i is the only one that could beat it.
            if (q.partner == i || q.partner < 0 || !pieces[(size_t)q.partner].alive)
                findPartner (k);
            else if (const auto c = joinCost (k, i); c < q.cost)
            {
                q.cost = c;
                q.partner = i;
            }
        }
    }

    // Declared before alive, whose initial value is read from its size.
    std::vector<Piece> pieces;
    int alive = 0;
};
} // namespace

juce::RectangleList<int> fitRepaintArea (const juce::RectangleList<int>& changed,
                                         const juce::RectangleList<int>& area, int mostRectangles,
                                         int freePixels)
{
    std::vector<Piece> pieces;
    pieces.reserve ((size_t)(changed.getNumRectangles() + area.getNumRectangles()));
    int group = 0;
    for (const auto& a : area)
    {
        for (const auto& c : changed)
            if (const auto part = c.getIntersection (a); !part.isEmpty())
                pieces.push_back ({part, group});
        ++group;
    }
    Joiner joiner (std::move (pieces));
    // A limit of zero or less counts as one.
    joiner.joinWhile (juce::jmax (1, mostRectangles), freePixels);
    return joiner.result();
}
} // namespace qs::gui
