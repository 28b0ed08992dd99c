#pragma once

// Circuit models behind the tube tables: a common-cathode triode stage (plate load to the
// supply, grid fed through a source resistance, bypassed cathode resistor) and a cathode
// follower for the output curve. All maths in double precision.

#include <cmath>

namespace TriodeCircuit
{
    // Root of an increasing function on [lo, hi]: regula falsi with the Illinois
    // modification, a bisection step every eighth iteration and a fixed iteration bound.
    template <typename F>
    double solveIncreasing (F&& f, double lo, double hi, double tolerance)
    {
        double flo = f (lo), fhi = f (hi);
        if (flo >= 0.0) return lo;
        if (fhi <= 0.0) return hi;
        int side = 0;
        for (int n = 0; n < 200 && hi - lo > tolerance; ++n)
        {
            double x = (lo * fhi - hi * flo) / (fhi - flo);
            if (! (x > lo && x < hi) || n % 8 == 7)
                x = 0.5 * (lo + hi);
            const double fx = f (x);
            if (fx == 0.0)
                return x;
            if (fx < 0.0)
            {
                lo = x; flo = fx;
                if (side == -1) fhi *= 0.5;
                side = -1;
            }
            else
            {
                hi = x; fhi = fx;
                if (side == 1) flo *= 0.5;
                side = 1;
            }
        }
        return 0.5 * (lo + hi);
    }

    // Plate current law of a triode after Koren, in amperes.
    struct TriodeLaw
    {
        double mu, ex, kg1, kp, kvb;

        double plateCurrent (double vgk, double vpk) const
        {
            if (vpk <= 0.0)
                return 0.0;
            const double z = kp * (1.0 / mu + vgk / std::sqrt (kvb + vpk * vpk));
            const double softplus = z > 0.0 ? z + std::log1p (std::exp (-z)) : std::log1p (std::exp (z));
            const double e1 = vpk / kp * softplus;
            return e1 > 0.0 ? 2.0 * std::pow (e1, ex) / kg1 : 0.0;
        }
    };

    constexpr TriodeLaw twelveAX7 { 100.0, 1.4, 1060.0, 600.0, 300.0 };

    // Grid current: a diode (1 nA saturation current) in series with a resistance from grid
    // to cathode, fed from a source through its resistance. Conduction starts a contact
    // potential below zero bias. drive is the source voltage minus the cathode voltage.
    inline double gridCurrent (double drive, double sourceResistance, double seriesResistance,
                               double contactPotential)
    {
        constexpr double saturation = 1e-9, thermal = 0.02585;
        const double forward = drive + contactPotential;
        if (forward <= 0.0)
            return 0.0;
        const double total = sourceResistance + seriesResistance;
        return solveIncreasing ([&] (double ig) { return ig * total + thermal * std::log1p (ig / saturation) - forward; },
                                0.0, forward / total, 1e-16);
    }

    // Common-cathode stage. Input: the voltage driving the grid. State: the cathode voltage,
    // held by the bypass capacitor. Output: the plate voltage.
    struct TriodeStage
    {
        TriodeLaw law;
        double supply;           // V, the plate voltage at cut-off
        double plateLoad;        // ohm, plate to supply
        double cathodeResistor;  // ohm
        double cathodeCap;       // F, across the cathode resistor
        double sourceResistance; // ohm, input to grid
        double gridSeries;       // ohm, in the grid-cathode conduction path
        double contactPotential; // V

        struct Operating
        {
            double plate;   // V
            double current; // A, into the cathode from plate and grid
        };

        // Plate voltage and cathode current for a given input and cathode voltage.
        Operating operate (double input, double cathode) const
        {
            const double ig = gridCurrent (input - cathode, sourceResistance, gridSeries, contactPotential);
            const double vgk = input - ig * sourceResistance - cathode;
            const double plate = solveIncreasing ([&] (double vp)
                                                  { return law.plateCurrent (vgk, vp - cathode) - (supply - vp) / plateLoad; },
                                                  cathode, supply, 1e-11);
            return { plate, (supply - plate) / plateLoad + ig };
        }

        // One backward-Euler step of the cathode node at the given rate: the next cathode
        // voltage and the plate voltage at it.
        void step (double input, double cathode, double rate, double& plateOut, double& cathodeOut) const
        {
            const double g = cathodeCap * rate;
            auto residual = [&] (double vk) { return g * (vk - cathode) + vk / cathodeResistor - operate (input, vk).current; };

            // The step moves towards equilibrium, and no further than the net current at the
            // old voltage would carry it: a tight bracket.
            const double r0 = residual (cathode);
            double lo = cathode, hi = cathode;
            if (r0 < 0.0)
                hi = cathode - r0 / g;
            else
                lo = cathode - r0 / g;

            cathodeOut = solveIncreasing (residual, lo, hi, 1e-13);
            plateOut = operate (input, cathodeOut).plate;
        }
    };

    // Cathode follower: grid driven through a source resistance, cathode resistor to ground,
    // output at the cathode.
    struct CathodeFollower
    {
        TriodeLaw law;
        double supply;
        double cathodeResistor;
        double sourceResistance;
        double gridSeries;
        double contactPotential;

        double output (double input) const
        {
            auto residual = [&] (double vk)
            {
                const double ig = gridCurrent (input - vk, sourceResistance, gridSeries, contactPotential);
                const double vgk = input - ig * sourceResistance - vk;
                return vk / cathodeResistor - law.plateCurrent (vgk, supply - vk) - ig;
            };
            // Resolved to two femtovolts; a follower below that is cut off.
            constexpr double resolution = 2e-15;
            const double vk = solveIncreasing (residual, 0.0, supply, resolution);
            return vk < resolution ? 0.0 : vk;
        }
    };
}
