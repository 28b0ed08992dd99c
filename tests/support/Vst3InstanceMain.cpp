// A VST3 host with one instance of a bundle's effect and no window, as a headless host or a
// batch render has it: it plays a tone through the instance, answers "ready" on stdout, waits
// for a line on stdin (or its end), plays the tone again and exits 0 when both runs were heard.
// Exit 1 with a reason on stderr otherwise.
#include "Vst3Host.h"

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256, blocks = 200;

// The output's level over a run of a 220 Hz tone; negative when a sample is not finite.
double playTone (Vst3Host::Instance& instance)
{
    std::vector<float> left (blockSize), right (blockSize), outLeft (blockSize), outRight (blockSize);
    const float* in[] = { left.data(), right.data() };
    float* out[] = { outLeft.data(), outRight.data() };
    double sum = 0.0;
    long long frame = 0;

    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i, ++frame)
            left[(size_t) i] = right[(size_t) i] = 0.3f * (float) std::sin (2.0 * M_PI * 220.0 * (double) frame / rate);

        instance.process (in, out, blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            if (! std::isfinite (outLeft[(size_t) i]) || ! std::isfinite (outRight[(size_t) i]))
                return -1.0;

            sum += (double) outLeft[(size_t) i] * outLeft[(size_t) i];
        }
    }

    return std::sqrt (sum / (double) (blockSize * blocks));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " BUNDLE.vst3" << std::endl;
        return 2;
    }

    Vst3Host host (argv[1]);

    if (! host.ok())
    {
        std::cerr << host.error() << std::endl;
        return 1;
    }

    std::string reason;
    auto instance = host.instantiate (rate, blockSize, false, reason);

    if (instance == nullptr)
    {
        std::cerr << reason << std::endl;
        return 1;
    }

    const double before = playTone (*instance);
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline (std::cin, line);
    const double after = playTone (*instance);
    instance.reset();

    if (before <= 1.0e-4 || after <= 1.0e-4)
    {
        std::cerr << "the instance played no tone: " << before << ", " << after << std::endl;
        return 1;
    }

    return 0;
}
