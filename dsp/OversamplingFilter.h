#pragma once

// The 14th-order IIR lowpass shared by the chains' oversampling and the dry-path alignment.

constexpr int oversamplingFilterTaps = 15;

// Input and output histories of one lowpass on one channel. Each value is written twice, at
// p and p + 15, so the newest 15 always lie contiguous from the current position and a step
// moves one index instead of shifting both memories.
struct OversamplingHistory
{
    double x[2 * oversamplingFilterTaps] {};
    double y[2 * oversamplingFilterTaps] {};
    int position = 0;
};

// The oversampling index (0..3) the host rate allows for a requested one.
int limitOversamplingIndex (int requestedIndex, float hostRate);

// Loads b0..b14 and a0..a14 (lowest power of z^-1 first) of the lowpass for an index;
// index 0, or any index without a filter, loads zeros.
void loadOversamplingCoefficients (int index, double* b, double* a);

namespace oversampling_detail
{
    // Enters a new input; returns the position whose window holds x0..x14 and y1..y14.
    inline int advance (OversamplingHistory& h, double input)
    {
        int p = h.position - 1;
        p = p < 0 ? p + oversamplingFilterTaps : p;
        h.x[p] = input;
        h.x[p + oversamplingFilterTaps] = input;
        h.position = p;
        return p;
    }

    inline void store (OversamplingHistory& h, int p, double out)
    {
        h.y[p] = out;
        h.y[p + oversamplingFilterTaps] = out;
    }

    // The feedback subtracted from a1 to a14, in this order, then the flush: far below 1e-20
    // the output becomes an exact zero instead of a subnormal tail.
    inline double feedback (double s, const double* a, const double* y)
    {
        s -= a[1] * y[1];
        s -= a[2] * y[2];
        s -= a[3] * y[3];
        s -= a[4] * y[4];
        s -= a[5] * y[5];
        s -= a[6] * y[6];
        s -= a[7] * y[7];
        s -= a[8] * y[8];
        s -= a[9] * y[9];
        s -= a[10] * y[10];
        s -= a[11] * y[11];
        s -= a[12] * y[12];
        s -= a[13] * y[13];
        s -= a[14] * y[14];
        return (s + 1e-20) - 1e-20;
    }

    // Symmetric numerator: each mirrored pair summed first, the products added left to right.
    inline double step (const double* b, const double* a, const double* x, const double* y)
    {
        double s = (x[0] + x[14]) * b[0];
        s += (x[1] + x[13]) * b[1];
        s += (x[2] + x[12]) * b[2];
        s += (x[3] + x[11]) * b[3];
        s += (x[4] + x[10]) * b[4];
        s += (x[5] + x[9]) * b[5];
        s += (x[6] + x[8]) * b[6];
        s += x[7] * b[7];
        return feedback (s, a, y);
    }

    // Numerator pair K of an anti-imaging step at position P of a group of L inputs
    // (L x, 0, ..., 0): only taps k with k % L == P can hold a non-zero input. A pair with a
    // zero member is its other member, and a pair of zeros adds a zero; leaving those out
    // changes at most the sign of a zero partial sum, which the flush turns into +0 anyway,
    // so the output is the same to the bit.
    template <int L, int P, int K>
    inline void addGroupPair (double& s, const double* b, const double* x)
    {
        constexpr bool low = K % L == P;
        constexpr bool high = (14 - K) % L == P;
        if constexpr (K == 7)
        {
            if constexpr (low)
                s += x[7] * b[7];
        }
        else if constexpr (low && high)
            s += (x[K] + x[14 - K]) * b[K];
        else if constexpr (low)
            s += x[K] * b[K];
        else if constexpr (high)
            s += x[14 - K] * b[K];
    }

    template <int L, int P>
    inline double groupStep (const double* b, const double* a, const double* x, const double* y)
    {
        double s = 0.0;
        addGroupPair<L, P, 0> (s, b, x);
        addGroupPair<L, P, 1> (s, b, x);
        addGroupPair<L, P, 2> (s, b, x);
        addGroupPair<L, P, 3> (s, b, x);
        addGroupPair<L, P, 4> (s, b, x);
        addGroupPair<L, P, 5> (s, b, x);
        addGroupPair<L, P, 6> (s, b, x);
        addGroupPair<L, P, 7> (s, b, x);
        return feedback (s, a, y);
    }

    template <int L, int P, typename Then>
    inline void imagingGroup (const double* b, const double* a, OversamplingHistory& h, double input, Then& then)
    {
        const int p = advance (h, P == 0 ? input : 0.0);
        const double y = groupStep<L, P> (b, a, h.x + p, h.y + p);
        store (h, p, y);
        then (P, y);
        if constexpr (P + 1 < L)
            imagingGroup<L, P + 1> (b, a, h, input, then);
    }

    template <int L, int P, typename Then>
    inline void imagingGroupStereo (const double* b, const double* a, OversamplingHistory& left,
                                    OversamplingHistory& right, double inLeft, double inRight, Then& then)
    {
        const int pl = advance (left, P == 0 ? inLeft : 0.0);
        const int pr = advance (right, P == 0 ? inRight : 0.0);
        const double yl = groupStep<L, P> (b, a, left.x + pl, left.y + pl);
        const double yr = groupStep<L, P> (b, a, right.x + pr, right.y + pr);
        store (left, pl, yl);
        store (right, pr, yr);
        then (P, yl, yr);
        if constexpr (P + 1 < L)
            imagingGroupStereo<L, P + 1> (b, a, left, right, inLeft, inRight, then);
    }
}

// One lowpass step in double precision; returns the output.
inline double runOversamplingLowpass (const double* b, const double* a, OversamplingHistory& history, double input)
{
    const int p = oversampling_detail::advance (history, input);
    const double out = oversampling_detail::step (b, a, history.x + p, history.y + p);
    oversampling_detail::store (history, p, out);
    return out;
}

// One step of the same lowpass on a left and a right channel, written side by side so that
// the two independent recursions overlap in the pipeline.
inline void runOversamplingLowpassStereo (const double* b, const double* a, OversamplingHistory& left,
                                          OversamplingHistory& right, double* leftSample, double* rightSample)
{
    const int pl = oversampling_detail::advance (left, *leftSample);
    const int pr = oversampling_detail::advance (right, *rightSample);
    const double outLeft = oversampling_detail::step (b, a, left.x + pl, left.y + pl);
    const double outRight = oversampling_detail::step (b, a, right.x + pr, right.y + pr);
    oversampling_detail::store (left, pl, outLeft);
    oversampling_detail::store (right, pr, outRight);
    *leftSample = outLeft;
    *rightSample = outRight;
}

// The anti-imaging lowpass over one group of L (2, 4 or 8) inputs: the given input followed
// by L - 1 zeros. Each output goes at once to then (position in the group, output), so the
// caller's work on it interleaves with the next steps. The lowpass's input history must hold
// such groups only (as it does from cleared memories on), since the zero inputs are left
// out of the sums.
template <int L, typename Then>
inline void runImagingGroup (const double* b, const double* a, OversamplingHistory& history, double input, Then&& then)
{
    static_assert (L == 2 || L == 4 || L == 8, "factors 2, 4 and 8 only");
    oversampling_detail::imagingGroup<L, 0> (b, a, history, input, then);
}

// The same on a left and a right channel side by side; then receives (position, left, right).
template <int L, typename Then>
inline void runImagingGroupStereo (const double* b, const double* a, OversamplingHistory& left, OversamplingHistory& right,
                                   double inLeft, double inRight, Then&& then)
{
    static_assert (L == 2 || L == 4 || L == 8, "factors 2, 4 and 8 only");
    oversampling_detail::imagingGroupStereo<L, 0> (b, a, left, right, inLeft, inRight, then);
}
