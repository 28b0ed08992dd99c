/*
 * Holds the low, high and level settings of a tone stack in atomics. At each update it turns them
 * into the numerator and denominator polynomials of a third-order analog filter and hands them to
 * the base class through setAnalogCoefficients. The setters may run at any time, but nothing
 * audible changes until update runs.
 */
#include "MQXToneStackStage.h"

#include "AudioTaper.h"

MQXToneStackStage::MQXToneStackStage()
{
    // The qualified call runs the inherited reset directly, without virtual dispatch. The three
    // settings are zeroed after it, so the first update builds the filter with every knob at zero.
    MQXToneStackStage::reset();
    low.store (0.0f, std::memory_order_relaxed);
    high.store (0.0f, std::memory_order_relaxed);
    level.store (0.0f, std::memory_order_relaxed);
}

MQXToneStackStage::~MQXToneStackStage() = default;

void MQXToneStackStage::setLow (float value) { low.store (value, std::memory_order_relaxed); }
void MQXToneStackStage::setHigh (float value) { high.store (value, std::memory_order_relaxed); }
void MQXToneStackStage::setLevel (float value) { level.store (value, std::memory_order_relaxed); }

void MQXToneStackStage::update()
{
    // Two 1 MOhm audio-taper pots (low p, high q), a linear 100 kOhm level u, 22 nF, 22 nF,
    // 56 pF, 100 kOhm and 10 kOhm, expanded into polynomials in s.
    const double p = audioTaper (low.load (std::memory_order_relaxed));
    const double q = audioTaper (high.load (std::memory_order_relaxed));
    const double u = (double) level.load (std::memory_order_relaxed);

    // Every num entry is multiplied by u, so a level of 0 gives an all-zero numerator and silence.
    // With p and q also at 0, den becomes 111e9, 538672000, 30060.8 and 0.
    const double den[4] = {
        111000000000.0 + 900000000000.0 * p + 1010000000000.0 * q + 101000000000.0 * u - 1000000000000.0 * p * p
            - 1000000000000.0 * p * q - 100000000000.0 * p * u,
        538672000.0 + 6414000000.0 * p + 4940000000.0 * q + 494112000.0 * u - 6881600000.0 * p * p
            + 17268000000.0 * p * q + 1738000000.0 * p * u - 56560000.0 * q * q - 21944000000.0 * p * p * q
            + 56000000.0 * p * q * q - 2205600000.0 * p * p * u,
        30060.8 + 6238320.0 * p + 271040.0 * q + 27596.8 * u - 6215792.0 * p * p + 54438560.0 * p * q
            + 5495600.0 * p * u - 273504.0 * q * q - 54213280.0 * p * p * q - 973280.0 * p * q * q
            - 5473072.0 * p * p * u + 1232000.0 * p * p * q * q,
        330.6688 * p + 303.5648 * p * u + 2981.44 * p * q - 327.9584 * p * p - 300.8544 * p * p * u
            - 3008.544 * p * q * q - 2954.336 * p * p * q + 2981.44 * p * p * q * q,
    };
    const double num[4] = {
        0.0,
        u * (44056000.0 + 2183600000.0 * p + 5656000.0 * q - 5600000.0 * p * q - 2205600000.0 * p * p),
        u * (2710.4 + 631840.0 * p + 24886.4 * q - 24640.0 * p * q - 633072.0 * p * p),
        u * (29.8144 * p + 273.7504 * p * q - 29.8144 * p * p - 271.04 * p * p * q),
    };
    setAnalogCoefficients (den, num);
}
