// A host parameter: identifier, names, steps, type, orientation, current and default value,
// with a taper delegate for real/normalized conversion and a display delegate for text.
#pragma once

#include "AAX_Assert.h"
#include "AAX_CParameterValue.h"
#include "AAX_CString.h"
#include "AAX_CStringAbbreviations.h"
#include "AAX_IAutomationDelegate.h"
#include "AAX_IDisplayDelegate.h"
#include "AAX_IParameter.h"
#include "AAX_ITaperDelegate.h"

#include <cmath>

// The stored value changes only through UpdateNormalizedValue, which SetValue reaches directly
// when no automation delegate is set. With a delegate, the value changes when the host answers a
// request.
template <typename T>
class AAX_CParameter : public AAX_IParameter
{
public:
    // Lines named by the asserts of this class.
    static constexpr int32_t kUnknownTypeLine = 699;
    static constexpr int32_t kZeroStepsLine = 834;

    // Both delegates are cloned; the caller keeps its own.
    AAX_CParameter (AAX_CParamID identifier, const AAX_IString& name, T defaultValue,
                    const AAX_ITaperDelegate<T>& taperDelegate, const AAX_IDisplayDelegate<T>& displayDelegate,
                    bool automatable = false)
        : mNames (AAX_CString (name)),
          mAutomatable (automatable),
          mTaperDelegate (taperDelegate.Clone()),
          mDisplayDelegate (displayDelegate.Clone()),
          mValue (identifier),
          mDefaultValue (defaultValue)
    {
        // mControlType still holds its default Continuous here, so every parameter starts with 128
        // steps. A later SetType does not recount them.
        InitializeNumberOfSteps();
        // No automation delegate is set yet, so SetValue takes its local branch. The stored value
        // is the default after a round trip through the taper. For example, with a linear 0 to 1
        // taper, a default of 2 is stored as 1, while mDefaultValue keeps 2.
        SetToDefaultValue();
    }

    // The automation delegate is only unregistered, not deleted; the parameter does not own it.
    ~AAX_CParameter() override
    {
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->UnregisterParameter (Identifier());

        // Both delegates are the clones made in the constructor or in the Set…Delegate calls, so
        // they are owned here.
        delete mTaperDelegate;
        delete mDisplayDelegate;
    }

    // The caller owns the returned snapshot. Later changes to this parameter do not reach it.
    AAX_IParameterValue* CloneValue() const override { return new AAX_CParameterValue<T> (Identifier(), mValue.Get()); }
    AAX_CParamID Identifier() const override { return mValue.Identifier(); }
    void SetName (const AAX_CString& name) override { mNames.SetPrimary (name); }
    const AAX_CString& Name() const override { return mNames.Primary(); }
    void AddShortenedName (const AAX_CString& name) override { mNames.Add (name); }
    const AAX_CString& ShortenedName (int32_t iNumCharacters) const override { return mNames.Get (iNumCharacters); }
    void ClearShortenedNames() override { mNames.Clear(); }
    bool Automatable() const override { return mAutomatable; }

    // The old delegate is unregistered before the new one registers. Passing null just detaches.
    // Passing the current delegate again unregisters and re-registers it.
    void SetAutomationDelegate (AAX_IAutomationDelegate* iAutomationDelegate) override
    {
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->UnregisterParameter (Identifier());

        mAutomationDelegate = iAutomationDelegate;

        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->RegisterParameter (Identifier());
    }

    void Touch() override
    {
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->PostTouchRequest (Identifier());
    }

    void Release() override
    {
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->PostReleaseRequest (Identifier());
    }

    // The normalized value goes to real through the taper and then back to normalized in SetValue.
    // A taper that clamps, such as the linear one, therefore bounds out-of-range input here.
    void SetNormalizedValue (double newNormalizedValue) override
    {
        // Not a value: nothing changes.
        if (! std::isfinite (newNormalizedValue))
            return;

        SetValue (mTaperDelegate->NormalizedToReal (newNormalizedValue));
    }

    double GetNormalizedValue() const override { return mTaperDelegate->RealToNormalized (mValue.Get()); }

    // Only the default changes; the current value stays as it is. The clamp is applied after the
    // taper's own conversion.
    void SetNormalizedDefaultValue (double normalizedDefault) override
    {
        mDefaultValue = mTaperDelegate->ConstrainRealValue (mTaperDelegate->NormalizedToReal (normalizedDefault));
    }

    double GetNormalizedDefaultValue() const override { return mTaperDelegate->RealToNormalized (mDefaultValue); }
    void SetToDefaultValue() override { SetValue (mDefaultValue); }

    // A zero count only raises the assert, and the previous count stays. A count of 1 is accepted,
    // but every step conversion then answers 0.
    void SetNumberOfSteps (uint32_t numSteps) override
    {
        if (! (0 < numSteps))
        {
            AAX_CHostServices::Assert (kAAX_ParameterHeaderPath, kZeroStepsLine, "0 < numSteps", kAAX_AssertFlags);
            return;
        }

        mNumSteps = numSteps;
    }

    uint32_t GetNumberOfSteps() const override { return mNumSteps; }
    uint32_t GetStepValue() const override { return GetStepValueFromNormalizedValue (GetNormalizedValue()); }

    // Steps spread evenly over 0 to 1 with numSteps - 1 gaps. For example, with 128 steps, step 64
    // gives 64/127, about 0.504. Steps past the last one clamp to 1.
    double GetNormalizedValueFromStep (uint32_t iStep) const override
    {
        const double numSteps = static_cast<double> (mNumSteps);

        if (numSteps < 2.0)
            return 0.0;

        const double value = static_cast<double> (iStep) * (1.0 / (numSteps - 1.0));
        return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    }

    // Adding 0.5 before the truncating cast rounds to the nearest step. For example, with 128
    // steps, 0.5 gives 63.5 + 0.5 = 64. With 2 steps, 0.49 gives 0.99, which is step 0, and 0.5
    // gives step 1.
    uint32_t GetStepValueFromNormalizedValue (double normalizedValue) const override
    {
        const double numSteps = static_cast<double> (mNumSteps);

        if (numSteps < 2.0)
            return 0;

        double step = normalizedValue / (1.0 / (numSteps - 1.0)) + 0.5;
        step = step < 0.0 ? 0.0 : (step > numSteps - 1.0 ? numSteps - 1.0 : step);
        return static_cast<uint32_t> (step);
    }

    // A parameter with fewer than two steps ignores step writes rather than collapsing to 0.
    void SetStepValue (uint32_t iStep) override
    {
        if (mNumSteps < 2)
            return;

        SetNormalizedValue (GetNormalizedValueFromStep (iStep));
    }

    // The character count is not applied: the host gets the whole text.
    bool GetValueString (int32_t, AAX_CString* valueString) const override
    {
        // Both overloads give the same full text from the current value.
        return mDisplayDelegate->ValueToString (mValue.Get(), valueString);
    }

    bool GetValueString (AAX_CString* valueString) const override
    {
        return mDisplayDelegate->ValueToString (mValue.Get(), valueString);
    }

    // Only the float conversions answer true, matching the float-only value type. The other typed
    // conversions leave their output untouched.
    bool GetNormalizedValueFromBool (bool, double*) const override { return false; }
    bool GetNormalizedValueFromInt32 (int32_t, double*) const override { return false; }

    // The float is converted through the taper without changing the stored value.
    bool GetNormalizedValueFromFloat (float value, double* normalizedValue) const override
    {
        *normalizedValue = mTaperDelegate->RealToNormalized (static_cast<T> (value));
        return true;
    }

    bool GetNormalizedValueFromDouble (double, double*) const override { return false; }

    // If the display delegate refuses the text, the output keeps whatever it held before.
    bool GetNormalizedValueFromString (const AAX_CString& valueString, double* normalizedValue) const override
    {
        T value;

        if (! mDisplayDelegate->StringToValue (valueString, &value))
            return false;

        *normalizedValue = mTaperDelegate->RealToNormalized (value);
        return true;
    }

    bool GetBoolFromNormalizedValue (double, bool*) const override { return false; }
    bool GetInt32FromNormalizedValue (double, int32_t*) const override { return false; }

    bool GetFloatFromNormalizedValue (double normalizedValue, float* value) const override
    {
        *value = static_cast<float> (mTaperDelegate->NormalizedToReal (normalizedValue));
        return true;
    }

    bool GetDoubleFromNormalizedValue (double, double*) const override { return false; }

    // The text is written even when false is returned. False then means the converted value lies
    // outside the taper's bounds.
    bool GetStringFromNormalizedValue (double normalizedValue, int32_t iMaxNumChars, AAX_CString& valueString) const override
    {
        const T real = mTaperDelegate->NormalizedToReal (normalizedValue);

        if (! mDisplayDelegate->ValueToString (real, iMaxNumChars, &valueString))
            return false;

        return IsWithinTaper (real);
    }

    bool GetStringFromNormalizedValue (double normalizedValue, AAX_CString& valueString) const override
    {
        const T real = mTaperDelegate->NormalizedToReal (normalizedValue);

        if (! mDisplayDelegate->ValueToString (real, &valueString))
            return false;

        return IsWithinTaper (real);
    }

    // True only reports that the text was read. With an automation delegate, the value itself
    // changes only when the host answers the request.
    bool SetValueFromString (const AAX_CString& newValueString) override
    {
        T value;

        if (! mDisplayDelegate->StringToValue (newValueString, &value))
            return false;

        SetValue (value);
        return true;
    }

    bool GetValueAsBool (bool* value) const override { return mValue.GetValueAsBool (value); }
    bool GetValueAsInt32 (int32_t* value) const override { return mValue.GetValueAsInt32 (value); }
    bool GetValueAsFloat (float* value) const override { return mValue.GetValueAsFloat (value); }
    bool GetValueAsDouble (double* value) const override { return mValue.GetValueAsDouble (value); }

    // A null target gives false. On failure, the target keeps its old text.
    bool GetValueAsString (AAX_IString* value) const override
    {
        if (value == nullptr)
            return false;

        AAX_CString text;
        const bool ok = GetValueString (&text);

        if (ok)
            *value = text;

        return ok;
    }

    bool SetValueWithBool (bool) override { return false; }
    bool SetValueWithInt32 (int32_t) override { return false; }

    // Returns true whatever SetValue does with the value.
    bool SetValueWithFloat (float value) override
    {
        SetValue (static_cast<T> (value));
        return true;
    }

    bool SetValueWithDouble (double) override { return false; }
    bool SetValueWithString (const AAX_IString& value) override { return SetValueFromString (AAX_CString (value)); }

    void SetType (AAX_EParameterType iControlType) override { mControlType = iControlType; }
    AAX_EParameterType GetType() const override { return mControlType; }
    void SetOrientation (AAX_EParameterOrientation iOrientation) override { mOrientation = iOrientation; }
    AAX_EParameterOrientation GetOrientation() const override { return mOrientation; }

    // A delegate for another value type fails the cast and is ignored. The new delegate is cloned
    // before the old one is deleted, so passing the parameter's own current delegate still works.
    void SetTaperDelegate (AAX_ITaperDelegateBase& inTaperDelegate, bool inPreserveValue) override
    {
        auto* const taper = dynamic_cast<AAX_ITaperDelegate<T>*> (&inTaperDelegate);

        if (taper == nullptr)
            return;

        // This is read before the swap, because afterwards the same real value would map through
        // the new taper.
        const double oldNormalizedValue = GetNormalizedValue();

        AAX_ITaperDelegate<T>* const oldTaper = mTaperDelegate;
        mTaperDelegate = taper->Clone();
        delete oldTaper;

        // Forces UpdateNormalizedValue to post even when the real value ends up unchanged.
        mNeedNotify = true;

        // For example, take a linear 0 to 10 taper holding 5 (0.5), replaced by 0 to 20.
        // Preserving keeps 5 and posts 0.25. Otherwise 0.5 is kept and the value becomes 10.
        if (inPreserveValue)
            SetValue (mValue.Get());
        else
            UpdateNormalizedValue (oldNormalizedValue);
    }

    // A delegate for another value type is ignored. The stored value is not touched.
    void SetDisplayDelegate (AAX_IDisplayDelegateBase& inDisplayDelegate) override
    {
        auto* const display = dynamic_cast<AAX_IDisplayDelegate<T>*> (&inDisplayDelegate);

        if (display == nullptr)
            return;

        AAX_IDisplayDelegate<T>* const oldDisplay = mDisplayDelegate;
        mDisplayDelegate = display->Clone();
        delete oldDisplay;

        // The host redraws the value in its new form.
        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->PostCurrentValue (Identifier(), GetNormalizedValue());
    }

    // The only road by which the stored value changes.
    void UpdateNormalizedValue (double newNormalizedValue) override
    {
        if (! std::isfinite (newNormalizedValue))
            return;

        // The posted normalized value is the incoming one, not one recomputed from newValue after
        // the taper.
        const T newValue = mTaperDelegate->NormalizedToReal (newNormalizedValue);

        // An unchanged real value is dropped silently unless a notification is pending. The host
        // then hears nothing.
        if (! mNeedNotify && newValue == mValue.Get())
            return;

        mValue.Set (newValue);

        if (mAutomationDelegate != nullptr)
            mAutomationDelegate->PostCurrentValue (Identifier(), newNormalizedValue);

        // Cleared only after a real store, so a pending notification survives calls that return
        // early.
        mNeedNotify = false;
    }

    // With an automation delegate the host decides: it answers the request through the
    // effect's UpdateParameterNormalizedValue.
    void SetValue (T newValue)
    {
        // A non-finite result from the taper ends the call here on both branches.
        const double newNormalizedValue = mTaperDelegate->RealToNormalized (newValue);

        if (! std::isfinite (newNormalizedValue))
            return;

        // The request is wrapped in a touch and a release. The stored value stays until the host
        // answers through UpdateNormalizedValue.
        if (mAutomationDelegate != nullptr)
        {
            Touch();
            mAutomationDelegate->PostSetValueRequest (Identifier(), newNormalizedValue);
            Release();
        }
        else
        {
            // A local write always reaches the store and the automation post, even if the value is
            // unchanged. With no delegate, only the store happens.
            mNeedNotify = true;
            UpdateNormalizedValue (newNormalizedValue);
        }
    }

private:
    // Steps are set only while the count is still zero, so a count already chosen survives. An
    // unknown type raises the assert and leaves the count at zero.
    void InitializeNumberOfSteps()
    {
        if (mNumSteps != 0)
            return;

        if (mControlType == AAX_eParameterType_Discrete)
            SetNumberOfSteps (2);
        else if (mControlType == AAX_eParameterType_Continuous)
            SetNumberOfSteps (128);
        else
            AAX_CHostServices::Assert (kAAX_ParameterHeaderPath, kUnknownTypeLine, "0", kAAX_AssertFlags);
    }

    // Both bounds are inclusive. A NaN fails both comparisons and so counts as within.
    bool IsWithinTaper (T real) const
    {
        return ! (real > mTaperDelegate->GetMaximumValue() || real < mTaperDelegate->GetMinimumValue());
    }

    AAX_CStringAbbreviations mNames;
    bool mAutomatable;
    // Zero until InitializeNumberOfSteps. SetNumberOfSteps keeps it at 1 or more afterwards.
    uint32_t mNumSteps = 0;
    AAX_EParameterType mControlType = AAX_eParameterType_Continuous;
    AAX_EParameterOrientation mOrientation = AAX_eParameterOrientation_Default;
    AAX_ITaperDelegate<T>* mTaperDelegate;
    AAX_IDisplayDelegate<T>* mDisplayDelegate;
    AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
    // Starts true so the first UpdateNormalizedValue always stores and posts.
    bool mNeedNotify = true;
    // Holds the identifier as well, which is why Identifier() reads it from here.
    AAX_CParameterValue<T> mValue;
    // Kept as given and not constrained. Only SetNormalizedDefaultValue clamps it.
    T mDefaultValue;

    AAX_CParameter (const AAX_CParameter&) = delete;
    AAX_CParameter& operator= (const AAX_CParameter&) = delete;
};
