// Included first on purpose: the wide forms must not depend on what came before this header.
#include "gui/art/ArtVectorForm.h"

#include <gtest/gtest.h>

TEST (ArtVectorForm, TheWideFormsAreBuiltWhateverIsIncludedFirst)
{
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
#if !QS_ART_VECTOR
    FAIL() << "the AVX2 forms are left out of a file that includes this header first";
#else
    EXPECT_EQ (qs::gui::artVectorFormRuns(), __builtin_cpu_supports ("avx2") != 0);
#endif
#else
    EXPECT_FALSE (qs::gui::artVectorFormRuns());
#endif
}
