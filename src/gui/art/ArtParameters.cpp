/*
 * Builds the list of tunable values that bind controls to fields of live settings structs. Each
 * row holds a raw pointer to its field, so a write through the row lands in the settings at once
 * and the settings must outlive the list. The add methods append rows in display order, chaining
 * the binding, range and description onto the new row.
 */
#include "gui/art/ArtParameters.h"

#include <cmath>

namespace qs::gui
{
double ArtParameter::getValue() const noexcept
{
    // The first bound target wins, in the order float, int, bool; an unbound row reads as 0.
    if (floatTarget != nullptr)
        return *floatTarget;
    if (intTarget != nullptr)
        return *intTarget;
    if (boolTarget != nullptr)
        return *boolTarget ? 1.0 : 0.0;
    return 0.0;
}

void ArtParameter::setValue (double value) noexcept
{
    // Switches are handled before the NaN test and ignore the range; NaN compares false and turns
    // the switch off.
    if (boolTarget != nullptr && floatTarget == nullptr && intTarget == nullptr)
    {
        *boolTarget = value >= 0.5;
        return;
    }
    if (std::isnan (value))
        return;
    // Only the range is enforced, not the step. For a range of 1 to 6, 9 becomes 6 and 2.5 is
    // stored in an int as 2, but 3.5 as 4.
    const double clamped = value < min ? min : std::min (value, max);
    if (floatTarget != nullptr)
        *floatTarget = (float)clamped;
    else if (intTarget != nullptr)
        *intTarget = (int)std::nearbyint (clamped); // the default rounding mode: halves to even
}

ArtParameter& ArtParameterList::add (int page, const char* section, const juce::String& name,
                                     const juce::String& id)
{
    ArtParameter entry;
    entry.id = prefix + id;
    entry.name = name;
    entry.section = section != nullptr ? juce::String (section) : juce::String();
    entry.page = page;
    list.push_back (std::move (entry));
    // The reference holds only until the next add, since push_back may move the entries.
    return list.back();
}

ArtParameter* ArtParameterList::find (const juce::String& id)
{
    for (auto& entry : list)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

void ArtParameterList::addFieldShape (ArtFieldSettings& f)
{
    add (0, nullptr, "Noise Scale", "NoiseScale").bind (f.noiseScale).range (0.0005, 0.02, 0.0005);
    add (0, nullptr, "Octaves", "Octaves").bind (f.octaves).range (1, 6, 1);
    add (0, nullptr, "Width Min", "WidthMin").bind (f.widthMin).range (0.1, 6, 0.1);
    add (0, nullptr, "Width Max", "WidthMax").bind (f.widthMax).range (0.1, 6, 0.1);
    // Rows without a range call keep the default of 0 to 1 in steps of 0.01.
    add (0, nullptr, "Opacity Min", "OpacityMin").bind (f.opacityMin);
    add (0, nullptr, "Opacity Max", "OpacityMax").bind (f.opacityMax);
}

void ArtParameterList::addFieldAnimation (ArtFieldSettings& f)
{
    add (1, "Animation", "Morph Speed", "MorphSpeed").bind (f.morphSpeed);
    add (1, nullptr, "Move Speed", "MoveSpeed").bind (f.moveSpeed);
    add (1, nullptr, "Rotate Speed", "RotateSpeed").bind (f.rotateSpeed);
}

void ArtParameterList::addAudioReactivity (ArtFieldSettings& f)
{
    // Only the first row of a block names its section; the rows after it pass null, stored as an
    // empty string.
    add (1, "Audio Reactivity", "Amount", "AudioAmount").bind (f.audioAmount);
    add (1, nullptr, "Morph", "AudioMorph").bind (f.audioMorph);
    add (1, nullptr, "Move", "AudioMove").bind (f.audioMove);
    add (1, nullptr, "Rotate", "AudioRotate").bind (f.audioRotate);
    add (1, nullptr, "Scale", "AudioBreathing").bind (f.audioBreathing).description =
        "How far the level zooms the field: it breathes in and out with the music.";
    add (1, nullptr, "Pulse", "AudioPulse").bind (f.audioPulse);
    add (1, nullptr, "Thickness", "AudioThickness").bind (f.audioThickness);
}

void ArtParameterList::addAudioMotion (ArtMotion& m, bool withPulse, const juce::String& idPrefix)
{
    // An index rather than an iterator, because the adds below may reallocate the list.
    const auto first = list.size();
    add (1, "Audio Motion", "Amount", "MotionAmount").bind (m.amount).description =
        "How much of the level reaches the rows below. At 0 the signal does not move the picture at all.";
    add (1, nullptr, "Scale", "MotionScale").bind (m.scale).description =
        "The level zooms the whole picture in about its centre, and it springs back as the level falls.";
    add (1, nullptr, "Rotate", "MotionRotate").bind (m.rotate).description =
        "The level turns the whole picture about its centre.";
    add (1, nullptr, "Move", "MotionMove").bind (m.move).description =
        "The level pushes the whole picture along a diagonal.";
    if (withPulse)
        add (1, nullptr, "Pulse", "MotionPulse").bind (m.pulse).description =
            "The level drives opacity: at 1 the picture fades out in silence and is full on the loudest "
            "note.";
    add (1, nullptr, "Thickness", "MotionThickness").bind (m.thickness).description =
        "The level thickens every stroke, up to three times at full.";
    // Puts idPrefix in place of the list's own prefix, for the rows added here only. With a list
    // prefix of "a_" and an idPrefix of "b_", "a_MotionScale" becomes "b_MotionScale".
    if (idPrefix.isNotEmpty())
        for (auto i = first; i < list.size(); ++i)
            list[i].id = idPrefix + list[i].id.fromFirstOccurrenceOf ("Motion", true, false);
}
} // namespace qs::gui
