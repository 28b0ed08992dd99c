#pragma once

#include "SampleLanes.h"

// The 14th-order IIR lowpass shared by the chains' oversampling and the dry-path alignment.

constexpr int oversamplingFilterTaps = 15;

// Input and output histories of one lowpass, for a left (or only) and a right channel side
// by side. Each value is written twice, at p and p + 15, so the newest 15 always lie
// contiguous from the current position and a step moves one index instead of shifting both
// memories.
struct OversamplingHistory
{
    alignas (16) double x[2 * oversamplingFilterTaps][2] {};
    alignas (16) double y[2 * oversamplingFilterTaps][2] {};
    int position = 0;
};

inline bool leftMatchesRight (const OversamplingHistory& h)
{
    for (int k = 0; k < 2 * oversamplingFilterTaps; ++k)
        if (! leftMatchesRight (h.x[k]) || ! leftMatchesRight (h.y[k]))
            return false;
    return true;
}

inline void copyLeftIntoRight (OversamplingHistory& h)
{
    for (int k = 0; k < 2 * oversamplingFilterTaps; ++k)
    {
        copyLeftIntoRight (h.x[k]);
        copyLeftIntoRight (h.y[k]);
    }
}

// The oversampling index (0..3) the host rate allows for a requested one.
int limitOversamplingIndex (int requestedIndex, float hostRate);

// Loads b0..b14 and a0..a14 (lowest power of z^-1 first) of the lowpass for an index;
// index 0, or any index without a filter, loads zeros.
void loadOversamplingCoefficients (int index, double* b, double* a);

// The lowpass on the lanes V (the left channel alone, or left and right) of one history,
// with its coefficients spread over the lanes once for a stretch of samples.
template <class V>
class OversamplingLowpass
{
public:
    OversamplingLowpass (const double* bs, const double* as, OversamplingHistory& h) : history (h)
    {
        for (int k = 0; k < 8; ++k)
            b[k] = V::broadcast (bs[k]);
        for (int k = 1; k < oversamplingFilterTaps; ++k)
            a[k] = V::broadcast (as[k]);
    }

    // One step; returns the output.
    V step (V input)
    {
        const int p = advance (input);
        V s = (x (p, 0) + x (p, 14)) * b[0];
        s = s + (x (p, 1) + x (p, 13)) * b[1];
        s = s + (x (p, 2) + x (p, 12)) * b[2];
        s = s + (x (p, 3) + x (p, 11)) * b[3];
        s = s + (x (p, 4) + x (p, 10)) * b[4];
        s = s + (x (p, 5) + x (p, 9)) * b[5];
        s = s + (x (p, 6) + x (p, 8)) * b[6];
        s = s + x (p, 7) * b[7];
        return finish (p, s);
    }

    // The anti-imaging step over one group of L (2, 4 or 8) inputs: the given input followed
    // by L - 1 zeros. Each output goes at once to then (position in the group, output), so
    // the caller's work on it interleaves with the next steps. The history must hold such
    // groups only (as it does from cleared memories on), since the zero inputs are left out
    // of the sums.
    template <int L, typename Then>
    void imagingGroup (V input, Then&& then)
    {
        static_assert (L == 2 || L == 4 || L == 8, "factors 2, 4 and 8 only");
        groupMember<L, 0> (input, then);
    }

private:
    V x (int p, int k) const { return V::load (history.x[p + k]); }

    // Enters a new input; returns the position whose window holds x0..x14 and y1..y14.
    int advance (V input)
    {
        int p = history.position - 1;
        p = p < 0 ? p + oversamplingFilterTaps : p;
        input.store (history.x[p]);
        input.store (history.x[p + oversamplingFilterTaps]);
        history.position = p;
        return p;
    }

    // The feedback subtracted from a1 to a14, in this order, then the flush: far below 1e-20
    // the output becomes an exact zero instead of a subnormal tail.
    V finish (int p, V s)
    {
        const double(*y)[2] = history.y + p;
        for (int k = 1; k < oversamplingFilterTaps; ++k)
            s = s - a[k] * V::load (y[k]);
        const V out = (s + flush) - flush;
        out.store (history.y[p]);
        out.store (history.y[p + oversamplingFilterTaps]);
        return out;
    }

    // Numerator pair K of an anti-imaging step at position P of a group of L inputs
    // (L x, 0, ..., 0): only taps k with k % L == P can hold a non-zero input. A pair with a
    // zero member is its other member, and a pair of zeros adds a zero; leaving those out
    // changes at most the sign of a zero partial sum, which the flush turns into +0 anyway,
    // so the output is the same to the bit.
    template <int L, int P, int K>
    void addGroupPair (V& s, int p) const
    {
        constexpr bool low = K % L == P;
        constexpr bool high = (14 - K) % L == P;
        if constexpr (K == 7)
        {
            if constexpr (low)
                s = s + x (p, 7) * b[7];
        }
        else if constexpr (low && high)
            s = s + (x (p, K) + x (p, 14 - K)) * b[K];
        else if constexpr (low)
            s = s + x (p, K) * b[K];
        else if constexpr (high)
            s = s + x (p, 14 - K) * b[K];
    }

    template <int L, int P, typename Then>
    void groupMember (V input, Then& then)
    {
        const int p = advance (P == 0 ? input : V::broadcast (0.0));
        V s = V::broadcast (0.0);
        addGroupPair<L, P, 0> (s, p);
        addGroupPair<L, P, 1> (s, p);
        addGroupPair<L, P, 2> (s, p);
        addGroupPair<L, P, 3> (s, p);
        addGroupPair<L, P, 4> (s, p);
        addGroupPair<L, P, 5> (s, p);
        addGroupPair<L, P, 6> (s, p);
        addGroupPair<L, P, 7> (s, p);
        then (P, finish (p, s));
        if constexpr (P + 1 < L)
            groupMember<L, P + 1> (input, then);
    }

    OversamplingHistory& history;
    V b[8];
    V a[oversamplingFilterTaps];
    const V flush = V::broadcast (1e-20);
};
