// The main of the suites without one of their own. They run with no display of the user's
// session: DISPLAY is unset, so nothing they load reaches a display server the test did not
// start (a test that needs one starts its own, VirtualDisplay.h), whether CTest or a developer
// at a desktop runs them.
#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    unsetenv ("DISPLAY");
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
