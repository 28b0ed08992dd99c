// The plug-ins build their folders from HOME when they load, so the suite runs in a temporary
// home of its own.
#include "TemporaryHome.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    const char* const marker = "ZBQX_RTFORMATS_TEST_HOME";

    if (! TemporaryHome::isActive (marker))
        return TemporaryHome::rerun (marker, argv);

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
