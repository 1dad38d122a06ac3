/*
 * Builds named blobs that a state reader has to turn down, starting from one good envelope. The
 * first group cuts, flips or relabels copies of that envelope; the second frames hand-written XML
 * and passes it on bare, or compressed into an intact envelope so that only the payload is at
 * fault. The good state must be longer than its header, since sizes and offsets are taken from it
 * unchecked.
 */
#include "support/CorruptStates.h"

#include "core/BinaryXml.h"
#include "state/StateEnvelope.h"
#include "support/XmlFramings.h"

namespace qs::test
{
namespace
{
// Takes its payload by value because the compression works in place; the caller can still use the
// bare blob as a case of its own.
juce::MemoryBlock envelopeOf (juce::MemoryBlock payload)
{
    qs::core::compressStateBlob (payload);
    return payload;
}

juce::MemoryBlock withLittleEndianAt (juce::MemoryBlock block, size_t offset, juce::uint32 value)
{
    // Swapped on big-endian machines only, so the four stored bytes are the same everywhere.
    const auto stored = juce::ByteOrder::swapIfBigEndian (value);
    block.copyFrom (&stored, (int)offset, sizeof (stored));
    return block;
}

const juce::String threshold = "<PARAM id=\"compThreshold\" value=\"-3\"/>";
} // namespace

std::vector<CorruptState> corruptHostStates (const juce::MemoryBlock& good)
{
    using qs::core::stateEnvelopeHeaderSize;
    std::vector<CorruptState> cases;
    const auto add = [&] (std::string name, juce::MemoryBlock blob) {
        cases.push_back ({std::move (name), std::move (blob)});
    };

    add ("empty", {});
    add ("truncated to half", juce::MemoryBlock (good.getData(), good.getSize() / 2));
    add ("last eight bytes missing", juce::MemoryBlock (good.getData(), good.getSize() - 8));
    add ("header only", juce::MemoryBlock (good.getData(), stateEnvelopeHeaderSize));
    auto flipped = good;
    // Starts behind the header, so the damage is confined to the payload. XOR with a non-zero
    // value changes each byte it touches.
    for (size_t i = stateEnvelopeHeaderSize; i < flipped.getSize(); i += 7)
        flipped[i] = (char)(flipped[i] ^ 0x5a);
    add ("flipped bytes", flipped);
    auto magic = good;
    magic[0] = 'X';
    add ("wrong magic", magic);
    add ("huge announced length", withLittleEndianAt (good, 4, 0x7fffffffu));
    add ("announced length one too long",
         withLittleEndianAt (good, 4, juce::ByteOrder::littleEndianInt (good.begin() + 4) + 1));

    juce::MemoryBlock foreign;
    juce::XmlElement other ("Other");
    other.createNewChildElement ("PARAM")->setAttribute ("id", "compThreshold");
    qs::core::writeBinaryXml (other, foreign);
    add ("foreign root", foreign);

    // Well-formed and with a setting in it, so accepting any blob built on it would show as a
    // changed threshold.
    const auto parameters = "<Parameters>" + threshold + "</Parameters>";
    const auto entity = framingOfText ("<?xml version=\"1.0\"?><!DOCTYPE Parameters [<!ENTITY x SYSTEM "
                                       "\"file:///etc/passwd\">]><Parameters><PARAM id=\"compThreshold\" "
                                       "value=\"&x;\"/>" +
                                       threshold + "</Parameters>");
    add ("external entity", entity);
    add ("external entity in an envelope", envelopeOf (entity));
    const auto dtd = framingOfText (
        "<?xml version=\"1.0\"?><!DOCTYPE Parameters SYSTEM \"file:///etc/hostname\">" + parameters);
    add ("DTD reference to a local file", dtd);
    add ("DTD reference in an envelope", envelopeOf (dtd));
    // The length is overwritten before compression, so the envelope itself is consistent and the
    // reader meets 0xffffffff, -1 as a signed number, only after unpacking.
    add ("negative framing length in an envelope",
         envelopeOf (withLittleEndianAt (framingOfText (parameters), 4, 0xffffffffu)));

    juce::String nested;
    for (int i = 0; i < 600; ++i)
        nested << "<a>";
    for (int i = 0; i < 600; ++i)
        nested << "</a>";
    add ("nested too deep",
         envelopeOf (framingOfText ("<Parameters>" + threshold + nested + "</Parameters>")));
    return cases;
}
} // namespace qs::test
