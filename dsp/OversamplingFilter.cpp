/*
 * Holds the lowpass designs for the factors 2, 4 and 8 and the helpers that choose and load one.
 * limitOversamplingIndex caps a requested index by the host rate, and loadOversamplingCoefficients
 * fills the b and a arrays that OversamplingLowpass and its owners read, loading all zeros for
 * index 0 or any index without a design.
 */
#include "OversamplingFilter.h"

namespace
{
// Lowpass coefficients for the factors 2, 4 and 8, each polynomial from its highest power of
// z^-1 down, as designed.
const double lowpassCoefficients[3][2][oversamplingFilterTaps] = {
    // factor 2: numerator b14 .. b0, denominator a14 .. a0
    { {
          0.0028462845327064832,
          0.010886888726810586,
          0.032846026240290274,
          0.07005326193424206,
          0.12429612759295457,
          0.18209711240133664,
          0.22858661889107285,
          0.24586174381077103,
          0.22858661889107285,
          0.18209711240133666,
          0.12429612759295457,
          0.07005326193424206,
          0.03284602624029028,
          0.010886888726810586,
          0.0028462845327064832 },
      {
          0.01224324872765361,
          -0.11415132552863701,
          0.5657188700588368,
          -1.915983578719957,
          4.942072900907159,
          -10.109781367028354,
          17.09021028805063,
          -23.85694698324243,
          28.32373566233029,
          -27.742059171359163,
          23.268983350791885,
          -15.368514642542806,
          8.637634353359518,
          -3.1840752213550263,
          1.0 } },
    // factor 4: numerator b14 .. b0, denominator a14 .. a0
    { {
          0.00021791096865603215,
          -0.001130377698249129,
          0.0033124945663717486,
          -0.006495390037302026,
          0.009661145993927192,
          -0.01152352858202674,
          0.012106236912391963,
          -0.012072258839873609,
          0.012106236912391972,
          -0.011523528582026734,
          0.009661145993927195,
          -0.006495390037302025,
          0.003312494566371748,
          -0.0011303776982491286,
          0.00021791096865603215 },
      {
          0.11140404052839488,
          -1.5594949753264877,
          10.371309926711554,
          -43.421073740106515,
          127.84371802259118,
          -280.0511622546579,
          470.82046995089826,
          -617.4018375018146,
          634.9992887824305,
          -510.2008881204604,
          315.60553821166127,
          -145.98118315416983,
          47.82777499025539,
          -9.963639453133228,
          1.0 } },
    // factor 8: numerator b14 .. b0, denominator a14 .. a0
    { {
          2.7041144637563127e-05,
          -0.0002635611695505562,
          0.0012305886506587113,
          -0.003662500729112032,
          0.007826542436558538,
          -0.012859889323169725,
          0.016999600346556773,
          -0.01859562647954075,
          0.01699960034655677,
          -0.012859889323169725,
          0.007826542436558536,
          -0.003662500729112032,
          0.0012305886506587113,
          -0.00026356116955055626,
          2.7041144637563127e-05 },
      {
          0.3351964495031028,
          -4.885552597652736,
          33.24480021917602,
          -139.99272241543122,
          407.5717985779166,
          -867.8970934340031,
          1394.0895280822358,
          -1716.110051959284,
          1626.9986157920805,
          -1182.3550704286988,
          648.3978577914551,
          -260.2351045712937,
          72.27151281998046,
          -12.433714309750538,
          1.0 } },
};
} // namespace

// Caps from the highest rate down; below 68100 Hz the request passes through as given, even
// outside 0..3, where the loader gives zeros and clampFactor factor 1. For example a 96000 Hz host
// requesting 3 gets 2, so 4x and 384000 Hz.
int limitOversamplingIndex (int requestedIndex, float hostRate)
{
    // At this rate or above, 0 comes back whatever was requested, negative values included.
    if (hostRate >= 272400.0f)
        return 0;
    // The smaller of the request and 1; a 192000 Hz host requesting 3 runs at 2x, 384000 Hz.
    if (hostRate >= 136200.0f)
        return requestedIndex < 1 ? requestedIndex : 1;
    if (hostRate >= 68100.0f)
        return requestedIndex < 2 ? requestedIndex : 2;
    return requestedIndex;
}

void loadOversamplingCoefficients (int index, double* b, double* a)
{
    for (int k = 0; k < oversamplingFilterTaps; ++k)
    {
        // Also keeps the table read within its three rows, since index - 1 selects the row.
        const bool hasFilter = index >= 1 && index <= 3;
        // Reading from the end reverses each row: k = 0 takes the last entry (b0, the lowest
        // power) and k = 14 the first. So a[0] becomes the 1.0 ending each denominator row, which
        // the lowpass never reads, as its feedback starts at a[1]; and the lowpass reads only
        // b[0..7], pairing b[k] with the mirrored tap 14 - k.
        b[k] = hasFilter ? lowpassCoefficients[index - 1][0][oversamplingFilterTaps - 1 - k] : 0.0;
        a[k] = hasFilter ? lowpassCoefficients[index - 1][1][oversamplingFilterTaps - 1 - k] : 0.0;
    }
}

double runOversamplingLowpass (const double* b, const double* a, OversamplingHistory& history, double input)
{
    double* x = history.x;
    double* y = history.y;
    for (int k = oversamplingFilterTaps - 1; k > 0; --k)
    {
        x[k] = x[k - 1];
        y[k] = y[k - 1];
    }
    x[0] = input;

    // The numerator is symmetric: sum each mirrored pair first, then multiply once.
    double s = (x[0] + x[14]) * b[0];
    s += (x[1] + x[13]) * b[1];
    s += (x[2] + x[12]) * b[2];
    s += (x[3] + x[11]) * b[3];
    s += (x[4] + x[10]) * b[4];
    s += (x[5] + x[9]) * b[5];
    s += (x[6] + x[8]) * b[6];
    s += x[7] * b[7];
    for (int k = 1; k < oversamplingFilterTaps; ++k)
        s -= a[k] * y[k];

    // Far below 1e-20 the output becomes an exact zero instead of a subnormal tail.
    const double out = (s + 1e-20) - 1e-20;
    y[0] = out;
    return out;
}
