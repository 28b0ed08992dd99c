/*
 * Tests FxBase's accessors through the smallest subclass that attaches a caller-owned parameter
 * array. It also checks that DspBase::reset runs clearState then initCoefficients, and that
 * softReset runs clearState alone.
 */
#include "FxBase.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Smallest concrete block module with parameters, to exercise the base's accessors.
struct TwoParameterFx : FxBase
{
    void setParameter (int index, float value) override
    {
        // Writes only through an attached array and only within its bounds; any other call does
        // nothing.
        if (parameters != nullptr && index >= 0 && index < numParameters)
            parameters[index] = value;
    }
    void commitParameter (int) override {}
    float getDefaultParameter (int) override { return 0.5f; }
    const char* getParameterName (int) override { return "p"; }
    void setBlockSize (int numSamples, bool reallocate) override
    {
        blockSize = numSamples;
        allocateBuffers (numSamples, reallocate);
    }
    void allocateBuffers (int, bool) override {}
    void applyAllParameters() override {}
    void processBlockStereo (float*, float*, int) override {}
    void processBlockMono (float*, int) override {}

    // Points the base at the test's stack array, which outlives fx inside this test.
    void attach (float* values, int count)
    {
        parameters = values;
        numParameters = count;
    }
};
} // namespace

TEST (FxBase, AccessorsBeforeAndAfterTheArrayExists)
{
    TwoParameterFx fx;
    EXPECT_EQ (std::string (fx.getName()), "FxModuleBase");
    EXPECT_EQ (fx.getNumParameters(), 0);
    EXPECT_EQ (fx.getParameters(), nullptr);
    // With no array attached, getParameter must answer 0.
    EXPECT_EQ (fx.getParameter (0), 0.0f);
    EXPECT_EQ (fx.getBlockSize(), 0);

    float values[2] = { 0.25f, 0.75f };
    fx.attach (values, 2);
    fx.setParameter (1, 0.125f);
    EXPECT_EQ (fx.getNumParameters(), 2);
    EXPECT_EQ (fx.getParameters(), values);
    EXPECT_EQ (fx.getParameter (0), 0.25f);
    EXPECT_EQ (fx.getParameter (1), 0.125f);

    // Routed through allocateBuffers, which does nothing here, so only blockSize changes.
    fx.setBlockSize (512, true);
    EXPECT_EQ (fx.getBlockSize(), 512);
}

TEST (DspBase, ResetClearsStateThenInitialisesCoefficients)
{
    struct Recorder : DspBase
    {
        std::string calls;
        void clearState() override { calls += "c"; }
        void initCoefficients() override { calls += "i"; }
    } module;
    module.reset();
    module.softReset();
    // "cic": reset gives c then i, and softReset gives c only.
    EXPECT_EQ (module.calls, "cic");
}
