// A linear taper between a minimum and a maximum; real values are not rounded.
#pragma once

#include "AAX_ITaperDelegate.h"

template <typename T, int32_t RealPrecision = 0>
class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate<T>
{
public:
    explicit AAX_CLinearTaperDelegate (T minValue = 0, T maxValue = 1) : mMinValue (minValue), mMaxValue (maxValue) {}

    AAX_CLinearTaperDelegate* Clone() const override { return new AAX_CLinearTaperDelegate (*this); }
    T GetMaximumValue() const override { return mMaxValue; }
    T GetMinimumValue() const override { return mMinValue; }

    // Reversed bounds clamp as well: the clamp uses the larger and the smaller bound.
    T ConstrainRealValue (T value) const override
    {
        if (mMinValue == mMaxValue)
            return mMinValue;

        const T highest = mMaxValue > mMinValue ? mMaxValue : mMinValue;
        const T lowest = mMaxValue > mMinValue ? mMinValue : mMaxValue;

        if (value > highest)
            return highest;
        if (value < lowest)
            return lowest;
        return value;
    }

    T NormalizedToReal (double normalizedValue) const override
    {
        const double real = static_cast<double> (mMinValue)
                            + normalizedValue * (static_cast<double> (mMaxValue) - static_cast<double> (mMinValue));
        return ConstrainRealValue (static_cast<T> (real));
    }

    // The input is clamped before the division, so the result stays within 0 to 1 for either bound
    // order. For example, with bounds 0 and 10, both 20 and 10 give 1.0.
    double RealToNormalized (T realValue) const override
    {
        const T constrained = ConstrainRealValue (realValue);

        // Equal bounds would divide by zero, so the midpoint is answered for any value.
        if (mMaxValue == mMinValue)
            return 0.5;

        return (static_cast<double> (constrained) - static_cast<double> (mMinValue))
               / (static_cast<double> (mMaxValue) - static_cast<double> (mMinValue));
    }

private:
    T mMinValue;
    T mMaxValue;
};
