/*
 * On first call, makes a unique folder under /tmp, points HOME at it, and deletes it at exit.
 */
#include "BenchHome.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

void useTemporaryHome()
{
    static const struct Home
    {
        Home()
        {
            if (mkdtemp (path) != nullptr)
                setenv ("HOME", path, 1);
        }

        ~Home() { juce::File (path).deleteRecursively(); }

        char path[32] = "/tmp/zbqx-bench-XXXXXX";
    } home;
}
