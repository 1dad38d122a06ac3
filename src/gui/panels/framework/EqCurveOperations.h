#pragma once

namespace qs::gui
{
// The EQ panels' own undoable curve and band operations, which the panel randomisation does not
// reach: the graphic EQ's curve ("Init EQ Curve", "Randomize EQ Curve") and the parametric EQ's
// bands ("Init EQ Bands", "Randomize EQ Bands"). The Tone page finds them on an EQ slot's inner
// panels and calls them by the slot's mode.
class EqCurveOperations
{
public:
    virtual ~EqCurveOperations() = default;
    virtual void initialiseEq() = 0;
    virtual void randomiseEq (float amount) = 0;
};
} // namespace qs::gui
