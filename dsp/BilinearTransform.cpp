/*
 * Turns an analog polynomial in s into z^-1 coefficients by substituting s = K(1 - z^-1)/(1 +
 * z^-1) and multiplying through by (1 + z^-1)^order. The result is not yet normalised.
 */
#include "BilinearTransform.h"

#include <algorithm>
#include <cmath>

double factorial (int n)
{
    return n <= 1 ? 1.0 : (double) n * factorial (n - 1);
}

namespace
{
// Coefficient of z^-n in (1 - z^-1)^i (1 + z^-1)^(order - i).
double binomialProductCoefficient (int order, int i, int n)
{
    double sum = 0.0;
    // j covers only the terms where every factorial argument stays non-negative: j <= i, j <= n
    // and order - i - n + j >= 0.
    for (int j = std::max (0, i + n - order); j <= std::min (i, n); ++j)
    {
        const double sign = (j % 2 == 0) ? 1.0 : -1.0;
        sum += sign * (factorial (i) * factorial (order - i))
               / (factorial (i - j) * factorial (j) * factorial (n - j) * factorial (order - i - n + j));
    }
    return sum;
}
} // namespace

double bilinearCoefficient (const double* polynomial, int order, int n, double sampleRate)
{
    const double k = 2.0 * sampleRate;
    double c = 0.0;
    for (int i = 0; i <= order; ++i)
        c += (std::pow (k, (double) i) * polynomial[i]) * binomialProductCoefficient (order, i, n);
    return c;
}
