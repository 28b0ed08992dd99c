#pragma once

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <emmintrin.h>

// The channels of one sample as lanes of one value, so that the stages run their arithmetic
// once for mono and stereo alike: MonoLanes holds the left (or only) channel as a plain
// double, StereoLanes the left and the right channel side by side in one SSE2 register.
// Every operation works lane by lane with the same IEEE rounding as scalar code, so both
// channels of a stereo run give the same bits as two mono runs.
//
// Per-channel memories of a stage are arrays of two doubles (left, right); a mono run uses
// the left one only. Table positions differ between the lanes, so the lookups go through
// locate() and gather(), which work lane by lane.

// Per-channel memories (left, right): whether both hold the same bits, and making the right
// one a copy of the left. A run on the left lane alone, followed by the copy, then gives
// what a run on both lanes with the same inputs would.
inline bool leftMatchesRight (const double (&memory)[2]) { return std::memcmp (&memory[0], &memory[1], sizeof (double)) == 0; }
inline void copyLeftIntoRight (double (&memory)[2]) { memory[1] = memory[0]; }

// Grid position of each lane of V: lower and upper index and the fraction between them.
template <class V>
struct LanePoint
{
    int lower[V::width], upper[V::width];
    V fraction;
};

// Bilinear blend of the (first, second) value pairs at the four corners p00 (lower, lower),
// p01, p10 and p11 of one lane, both values of a pair at once, each the same products and
// sums in the same order as for a single value. The weights come broadcast to both halves.
inline __m128d blendCornerPairs (const double* p00, const double* p01, const double* p10, const double* p11,
                                 __m128d fa, __m128d ga, __m128d fb, __m128d gb)
{
    return _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_mul_pd (_mm_loadu_pd (p00), ga), gb),
                                               _mm_mul_pd (_mm_mul_pd (_mm_loadu_pd (p10), fa), gb)),
                                   _mm_mul_pd (_mm_mul_pd (_mm_loadu_pd (p01), ga), fb)),
                       _mm_mul_pd (_mm_mul_pd (_mm_loadu_pd (p11), fa), fb));
}

struct MonoLanes
{
    static constexpr int width = 1;
    double v;

    static MonoLanes broadcast (double x) { return { x }; }
    static MonoLanes load (const double* p) { return { p[0] }; }
    void store (double* p) const { p[0] = v; }

    static MonoLanes fromSamples (const float* left, const float*, int i) { return { (double) left[i] }; }
    static MonoLanes fromSamples (const double* left, const double*, int i) { return { left[i] }; }
    void toSamples (float* left, float*, int i) const { left[i] = (float) v; }
    void toSamples (double* left, double*, int i) const { left[i] = v; }

    // Rounded to single precision and widened back.
    MonoLanes roundedToFloat() const { return { (double) (float) v }; }
    // Held inside the finite float range, so that storing it as a float cannot overflow; a NaN
    // stays a NaN.
    MonoLanes limitedToFloatRange() const { return { std::min (std::max (v, (double) -FLT_MAX), (double) FLT_MAX) }; }

    friend MonoLanes operator+ (MonoLanes x, MonoLanes y) { return { x.v + y.v }; }
    friend MonoLanes operator- (MonoLanes x, MonoLanes y) { return { x.v - y.v }; }
    friend MonoLanes operator* (MonoLanes x, MonoLanes y) { return { x.v * y.v }; }

    // Outside the axis, and for a value that is not a number, the edge is held (fraction 0).
    // The tests on the position itself equal those on its floor, as the last index is a
    // whole number, and truncation is the floor inside the axis.
    static LanePoint<MonoLanes> locate (MonoLanes position, int lastIndex)
    {
        const double p = position.v;
        if (p >= static_cast<double> (lastIndex))
            return { { lastIndex }, { lastIndex }, { 0.0 } };
        // A NaN fails both comparisons and lands on the lower edge.
        if (! (p >= 0.0))
            return { { 0 }, { 0 }, { 0.0 } };
        const int i = static_cast<int> (p);
        return { { i }, { i + 1 }, { p - static_cast<double> (i) } };
    }

    // One lane: as locate.
    static LanePoint<MonoLanes> locateBothInsideFirst (MonoLanes position, int lastIndex) { return locate (position, lastIndex); }

    // Whether low <= x < high in every lane (false for a NaN).
    static bool allWithin (MonoLanes x, MonoLanes low, MonoLanes high) { return x.v >= low.v && x.v < high.v; }

    // One float per lane from table[index[lane]], widened.
    static MonoLanes gather (const float* table, const int* index) { return { (double) table[index[0]] }; }
};

struct StereoLanes
{
    static constexpr int width = 2;
    __m128d v;

    // Memories go through a plain vector of doubles rather than the intrinsics' own type,
    // which may alias anything: a store then leaves the compiler free to keep the stages'
    // other fields in registers. They are 16-byte aligned (alignas on every per-channel
    // array), so loads can fold into the arithmetic.
    typedef double Pair __attribute__ ((vector_size (16)));

    static StereoLanes broadcast (double x) { return { _mm_set1_pd (x) }; }
    static StereoLanes load (const double* p) { return { (__m128d) *reinterpret_cast<const Pair*> (p) }; }
    void store (double* p) const { *reinterpret_cast<Pair*> (p) = (Pair) v; }

    static StereoLanes fromSamples (const float* left, const float* right, int i)
    {
        return { _mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i))) };
    }
    static StereoLanes fromSamples (const double* left, const double* right, int i)
    {
        return { _mm_unpacklo_pd (_mm_load_sd (left + i), _mm_load_sd (right + i)) };
    }
    void toSamples (float* left, float* right, int i) const
    {
        const __m128 f = _mm_cvtpd_ps (v);
        _mm_store_ss (left + i, f);
        _mm_store_ss (right + i, _mm_shuffle_ps (f, f, _MM_SHUFFLE (1, 1, 1, 1)));
    }
    void toSamples (double* left, double* right, int i) const
    {
        _mm_store_sd (left + i, v);
        _mm_storeh_pd (right + i, v);
    }

    StereoLanes roundedToFloat() const { return { _mm_cvtps_pd (_mm_cvtpd_ps (v)) }; }
    // maxpd and minpd answer their second operand for a NaN, so a NaN stays one as in MonoLanes.
    StereoLanes limitedToFloatRange() const
    {
        return { _mm_min_pd (_mm_set1_pd (FLT_MAX), _mm_max_pd (_mm_set1_pd (-FLT_MAX), v)) };
    }

    friend StereoLanes operator+ (StereoLanes x, StereoLanes y) { return { _mm_add_pd (x.v, y.v) }; }
    friend StereoLanes operator- (StereoLanes x, StereoLanes y) { return { _mm_sub_pd (x.v, y.v) }; }
    friend StereoLanes operator* (StereoLanes x, StereoLanes y) { return { _mm_mul_pd (x.v, y.v) }; }

    // As locate. With both lanes inside the axis, both are truncated at once and their
    // indices reach the integer registers in one move; that measured faster for a curve read
    // without memory, slower where the lookup feeds a stage's state.
    static LanePoint<StereoLanes> locateBothInsideFirst (StereoLanes position, int lastIndex)
    {
        const __m128d last = _mm_set1_pd (static_cast<double> (lastIndex));
        if (allWithin (position, { _mm_setzero_pd() }, { last })) [[likely]]
        {
            const __m128i lower = _mm_cvttpd_epi32 (position.v);
            const long long both = _mm_cvtsi128_si64 (lower);
            const int left = static_cast<int> (both);
            const int right = static_cast<int> (both >> 32);
            return { { left, right }, { left + 1, right + 1 }, { _mm_sub_pd (position.v, _mm_cvtepi32_pd (lower)) } };
        }
        return locate (position, lastIndex);
    }

    // Lane by lane as MonoLanes::locate.
    static LanePoint<StereoLanes> locate (StereoLanes position, int lastIndex)
    {
        const auto left = MonoLanes::locate ({ _mm_cvtsd_f64 (position.v) }, lastIndex);
        const auto right = MonoLanes::locate ({ _mm_cvtsd_f64 (_mm_unpackhi_pd (position.v, position.v)) }, lastIndex);
        return { { left.lower[0], right.lower[0] },
                 { left.upper[0], right.upper[0] },
                 { _mm_unpacklo_pd (_mm_set_sd (left.fraction.v), _mm_set_sd (right.fraction.v)) } };
    }

    static bool allWithin (StereoLanes x, StereoLanes low, StereoLanes high)
    {
        return _mm_movemask_pd (_mm_and_pd (_mm_cmpge_pd (x.v, low.v), _mm_cmplt_pd (x.v, high.v))) == 3;
    }

    static StereoLanes gather (const float* table, const int* index)
    {
        return { _mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (table + index[0]), _mm_load_ss (table + index[1]))) };
    }

    // Two adjacent values per lane: table[index[lane]] and table[index[lane] + 1].
    static void gatherPair (const double* table, const int* index, StereoLanes& first, StereoLanes& second)
    {
        const __m128d l = _mm_loadu_pd (table + index[0]);
        const __m128d r = _mm_loadu_pd (table + index[1]);
        first.v = _mm_unpacklo_pd (l, r);
        second.v = _mm_unpackhi_pd (l, r);
    }
};

// For a position that moves little from one sample to the next, the grid cell of the sample
// before is tried first. The test is a branch rather than a dependency,
// so a lookup need not wait for its position to be converted to an index. Inside the cell
// the result is the one locate() gives; anywhere else locate() decides.
template <class V>
class LaneCell
{
public:
    LanePoint<V> locate (V position, int lastIndex)
    {
        if (V::allWithin (position, low, high))
        {
            LanePoint<V> point;
            for (int w = 0; w < V::width; ++w)
            {
                point.lower[w] = cell[w];
                point.upper[w] = cell[w] + 1;
            }
            point.fraction = position - low;
            return point;
        }
        const auto point = V::locate (position, lastIndex);
        alignas (16) double lows[V::width], highs[V::width];
        for (int w = 0; w < V::width; ++w)
        {
            // At the edges of the axis the cell stays empty, so the next sample locates again.
            cell[w] = point.lower[w];
            lows[w] = (double) point.lower[w];
            highs[w] = point.upper[w] > point.lower[w] ? (double) point.upper[w] : lows[w];
        }
        low = V::load (lows);
        high = V::load (highs);
        return point;
    }

private:
    // The cell of the sample before, as index and as bounds; empty at first.
    int cell[V::width] {};
    V low = V::broadcast (1.0), high = V::broadcast (0.0);
};
