#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

// What a host resets a parameter to (its "default" in a generic editor, a VST3 host's reset)
// is the factory value of the parameter table, where a new instance starts.
TEST (HostDefaults, EachParameterResetsToItsFactoryValue)
{
    const struct
    {
        const char* name;
        float normalised;
    } table[] = { { "onBypass", 1.0f },   { "inputVol", 0.5f },   { "channelType", 1.0f }, { "cleanLevel", 0.5f },
                  { "driveGain", 0.176f }, { "driveLow", 0.691f }, { "driveHigh", 0.213f }, { "driveLevel", 0.333f },
                  { "dryWet", 1.0f },      { "oversampling", 0.0f } };

    ZemplarBrosnaQXAudioProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), (int) std::size (table));

    for (int i = 0; i < params.size(); ++i)
    {
        SCOPED_TRACE (table[i].name);
        ASSERT_EQ (params[i]->getName (100), juce::String (table[i].name));
        EXPECT_NEAR (params[i]->getDefaultValue(), table[i].normalised, 1.0e-6f);
        EXPECT_NEAR (params[i]->getValue(), table[i].normalised, 1.0e-6f) << "a new instance starts at its default";
    }
}
