#pragma once

#include <juce_core/juce_core.h>

// How one parameter's value is normalised, written to and read from a document.
struct ParamInfo
{
    int paramIndex = 0;
    juce::String paramID;
    int numSteps = 1;     // 0 boolean, 1 continuous, choices - 1 for a choice
    bool isChoice = false;
    float defaultValue = 0.0f;

    float getNormalisedDefault() const
    {
        if (numSteps == 0)
            return defaultValue;
        if (numSteps < 0)
            return 0.0f;
        if (isChoice)
            return (float) (defaultValue / (numSteps + 0.000001));
        return defaultValue / (float) numSteps;
    }
};
