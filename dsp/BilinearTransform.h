#pragma once

// n! in double precision.
double factorial (int n);

// Coefficient of z^-n of an analog polynomial of the given order (lowest power of s first)
// after the bilinear transform with K = 2 * sampleRate, before normalising.
double bilinearCoefficient (const double* polynomial, int order, int n, double sampleRate);
