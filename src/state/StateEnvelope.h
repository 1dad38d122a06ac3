#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace qs::core
{
// The host state's envelope: "QSZ1", the uncompressed length and its Adler-32 (both little-endian
// 32-bit values), then the payload as one zlib stream at level 1. The payload is a binary XML
// framing (core/BinaryXml.h).
constexpr size_t stateEnvelopeHeaderSize = 12;

// Largest preset file a reader takes: a sound's preset holds some hundred kilobytes.
constexpr juce::int64 largestPresetFile = 64 * 1024 * 1024;

// Largest payload an envelope may announce; longer ones are refused before anything is allocated.
constexpr juce::uint64 maximumStatePayload = 2147483647;

// Replaces the block's content, in place, by its envelope. Returns false, leaving the block as it
// was, when memory runs out or the content is too long for an envelope.
bool compressStateBlob (juce::MemoryBlock& block);

// The payload of an envelope, or an empty block when the envelope is broken in any way (announced
// length 0, above maximumStatePayload or above 1040 times the compressed size, a stream that is
// not zlib, truncated, corrupt or longer than announced, a checksum mismatch, no memory).
juce::MemoryBlock inflateStateBlob (const void* data, size_t size);

// The element of a host state or preset blob: an envelope is inflated, anything else is read as a
// binary XML framing. None for every fault; never throws. fault, when given, then receives the
// reason ("its compressed envelope is damaged", readBinaryXml's reasons).
std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, juce::int64 size,
                                                 juce::String* fault = nullptr);

// Adler-32 of RFC 1950: second sum times 65536 plus the first, the first starting at 1.
juce::uint32 adler32 (const void* data, size_t length) noexcept;
} // namespace qs::core
