// The benchmarks need no display: DISPLAY is unset before any of them runs, so nothing they
// load or start reaches the display server of the session that runs them.
#include <benchmark/benchmark.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    unsetenv ("DISPLAY");
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
