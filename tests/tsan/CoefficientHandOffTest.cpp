/*
 * Three tests, each with a second thread committing values while this thread keeps processing
 * until that thread sets done, so that every commit can meet a block in progress. Each test then
 * checks where processing ends up: the glide adopts only whole sets, in the order they were
 * published; the tone stack sounds as if set straight to its last level; and the volume reaches
 * its last target gain.
 */
#include "CoefficientGlide.h"
#include "MQXToneStackStage.h"
#include "SmoothVolumeFx.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// Targets published from a committing thread while the audio thread adopts and glides.
// Every adopted set must be one whole published set, never a mix of two.
TEST (CoefficientHandOff, AdoptedTargetsAreNeverTorn)
{
    CoefficientGlide<6> glide;
    // The final check expects one prepare and one step to bring current to the adopted set's
    // values, which this length of 1 provides.
    glide.setLength (1);
    const double first[6] = { 0, 0, 0, 0, 0, 0 };
    glide.setTargets (first);

    std::atomic<bool> started { false }, done { false };
    std::thread committer ([&] {
        // The committer waits until the main thread is about to start adopting, so that publishing
        // overlaps adoption.
        while (! started.load())
            std::this_thread::yield();
        for (int i = 1; i <= 20000; ++i)
        {
            const double v = (double) i;
            const double set[6] = { v, v, v, v, v, v };
            glide.setTargets (set);
        }
        done = true;
    });

    double last = 0.0;
    started = true;
    while (! done.load())
    {
        glide.prepare();
        glide.step();
        const double* c = glide.current;
        for (int i = 1; i < 6; ++i)
            ASSERT_EQ (c[i], c[0]);
        // Published values rise with i, so a smaller value than the last one seen means sets were
        // adopted out of order.
        ASSERT_GE (c[0], last) << "sets arrive in publishing order";
        last = c[0];
    }
    committer.join();
    // After the join, the last published set, all 20000, must be adopted by one more prepare and
    // step.
    glide.prepare();
    glide.step();
    EXPECT_EQ (glide.current[0], 20000.0);
}

TEST (CoefficientHandOff, ToneStackCommitsWhileProcessing)
{
    MQXToneStackStage tone, reference;
    for (auto* t : { &tone, &reference })
    {
        t->setSampleRate (44100.0f);
        t->setLow (0.5f);
        t->setHigh (0.5f);
        t->setLevel (0.5f);
        t->update();
    }

    std::atomic<bool> done { false };
    std::thread committer ([&] {
        for (int i = 0; i <= 200; ++i)
        {
            // The level runs from 0 to 1 in 201 commits; the last one is 200 / 200 = 1.
            tone.setLevel ((float) i / 200.0f);
            tone.update();
        }
        done = true;
    });
    std::vector<double> block (64);
    while (! done.load())
    {
        tone.prepareRamp();
        for (auto& s : block)
            tone.processMono (&s);
    }
    committer.join();

    // After the last commit has glided in, the stage sounds like one set to level 1 directly.
    reference.setLevel (1.0f);
    reference.update();
    tone.prepareRamp();
    reference.prepareRamp();
    // Both filters are cleared so that the impulse responses compare coefficients only, not state
    // left over from earlier processing.
    tone.clearState();
    reference.clearState();
    for (int i = 0; i < 3000; ++i)
    {
        // The impulse comes at sample 2500. From sample 2048 on, both stages must give exactly the
        // same output.
        double a = i == 2500 ? 1.0 : 0.0, b = a;
        tone.processMono (&a);
        reference.processMono (&b);
        if (i >= 2048)
        {
            ASSERT_EQ (a, b) << i;
        }
    }
}

TEST (CoefficientHandOff, VolumeTargetSetWhileProcessing)
{
    SmoothVolumeFx volume;
    volume.setSampleRate (44100.0f);
    std::atomic<bool> done { false };
    std::thread automation ([&] {
        for (int i = 0; i <= 1000; ++i)
            volume.setTargetGain ((float) i / 1000.0f);
        done = true;
    });
    std::vector<float> block (64, 1.0f);
    while (! done.load())
        volume.processBlockMono (block.data(), 64);
    automation.join();
    std::vector<float> ones (5000, 1.0f);
    volume.processBlockMono (ones.data(), 5000);
    // After 5000 samples of ones, the output is exactly 1, so the volume has reached the last
    // target set from the other thread.
    EXPECT_EQ (ones.back(), 1.0f);
}
