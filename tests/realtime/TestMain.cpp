// The processor's folders are built when the program loads, from HOME, so the suite runs in a
// temporary home of its own.
#include "TemporaryHome.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    const char* const marker = "ZBQX_REALTIME_TEST_HOME";

    if (! TemporaryHome::isActive (marker))
        return TemporaryHome::rerun (marker, argv);

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
