/*
 * Checks how the impulse-response loader treats files whose headers announce audio it refuses: too
 * many channels, or sample widths it cannot read. Each case goes through three routes: a direct
 * load, a good file overwritten with the bad bytes between load and prepare, and a path that is
 * only kept until prepare meets it. The first and last must fail, while the middle one must still
 * yield the response read earlier. Every case gets new loaders, but the scratch folder and
 * parameter tree are shared.
 */
#include <gtest/gtest.h>

#include "dsp/modulation_space/IRLoader.h"
#include "support/AudioHeaders.h"
#include "support/EffectTestRegistry.h"
#include "support/WavFiles.h"

using qs::dsp::IRLoader;

TEST (IRLoaderHeader, HeadersTheReaderCannotDecodeAreRefusedWithTheNameAndTheReason)
{
    qs::test::ScratchFolder scratch;
    const auto write = [&scratch] (const char* name, const std::string& bytes)
    {
        EXPECT_TRUE (scratch.file (name).replaceWithData (bytes.data(), bytes.size()));
        return scratch.file (name).getFullPathName();
    };
    // Sample bytes that step by 37 modulo 256: 0, 37, 74 and so on, with 259 wrapping to 3. As 37
    // is odd, each byte value occurs exactly once.
    const std::string ramp = []
    {
        std::string bytes;
        for (int i = 0; i < 256; ++i)
            bytes += static_cast<char> (i * 37);
        return bytes;
    }();
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"wide.wav", qs::test::wavWithHeader (5000, 16, 16), "it has 5000 channels, more than 1024"},
        {"wider.wav", qs::test::wavWithHeader (4097, 32, 16), "it has 4097 channels, more than 1024"},
        {"twelve.aiff", qs::test::aiffWithHeader (1, 12, 128, ramp),
         "its samples (12 bits) are of a kind it cannot read"},
        {"seven.aiff", qs::test::aiffWithHeader (1, 7, 128, ramp),
         "its samples (7 bits) are of a kind it cannot read"},
    };

    qs::test::ParameterTreeHolder holder{qs::test::productLayout()};
    for (const auto& c : cases)
    {
        IRLoader loader;
        loader.setState (&holder.tree());
        const auto path = write (c.name, c.bytes);
        // The whole sentence is compared, so the quoted file name, the reason and the final full
        // stop all count.
        EXPECT_EQ (loader.loadIrFile (path).getErrorMessage(),
                   "\"" + juce::String (c.name) + "\" cannot be read: " + c.reason + ".");
        EXPECT_EQ (loader.getIrFilePath(), "");

        // A stored file that took such a header before the host prepares: prepare builds what the
        // load checked and read, and never reads the file again.
        juce::AudioBuffer<float> impulse (1, 1);
        impulse.setSample (0, 0, 1.0f);
        ASSERT_TRUE (qs::test::writeWav (scratch.file ("ir.wav"), impulse, 48000.0, 24));
        ASSERT_TRUE (loader.loadIrFile (scratch.file ("ir.wav").getFullPathName()).wasOk());
        // The bad bytes stay in ir.wav for the rest of this pass, because the kept path below
        // points at the same file. The next case writes a good file over them first.
        ASSERT_TRUE (scratch.file ("ir.wav").replaceWithData (c.bytes.data(), c.bytes.size()));
        loader.prepare (48000.0, 512);
        EXPECT_TRUE (loader.isLoaded()) << c.name;
        EXPECT_EQ (loader.getCurrentIrSize(), 1) << c.name;

        // A path only kept, whose file took such a header: refused by prepare, nothing built.
        IRLoader kept;
        kept.setState (&holder.tree());
        kept.keepUnloadedPath (scratch.file ("ir.wav").getFullPathName());
        kept.prepare (48000.0, 512);
        EXPECT_FALSE (kept.isLoaded()) << c.name;
        EXPECT_EQ (kept.getCurrentIrSize(), 0) << c.name;
    }
}
