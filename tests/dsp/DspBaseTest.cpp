/*
 * Checks that an unnamed DspBase reports an empty name, defaults to 44100 Hz and keeps a new rate.
 */
#include "DspBase.h"

#include <gtest/gtest.h>
#include <string>

TEST (DspBase, UnnamedModuleAnswersEmptyNameAndDefaultRate)
{
    DspBase module;
    EXPECT_EQ (std::string (module.getName()), "");
    EXPECT_EQ (module.getSampleRate(), 44100.0f);
    module.setSampleRate (96000.0f);
    EXPECT_EQ (module.getSampleRate(), 96000.0f);
}
