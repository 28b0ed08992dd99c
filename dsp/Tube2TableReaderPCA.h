#pragma once

#include "ModuleBase.h"
#include "SampleLanes.h"

#include <memory>

// A triode stage read from tables of two inputs (the stage input and its one state
// variable) with two outputs (the stage output and the next state). The tables of the eight
// sample-rate classes come from two shared planes, a weight per plane and a constant per
// class. The arrays are borrowed and never freed here; the corner values of the active class
// are formed once per class change into a grid, so a lookup reads two adjacent pairs per row
// instead of eight plane elements. A reader wired to the process's shared tables takes the
// grid from them, formed once for every reader of the same tube and class.
class SharedTubeTables;

class Tube2TableReaderPCA : public ModuleBase
{
public:
    Tube2TableReaderPCA();
    ~Tube2TableReaderPCA() override;

    void clearState() override;
    void update() override;

    void setTableRange2D (float inputMin, float inputMax, int inputPoints,
                          float stateMin, float stateMax, int statePoints);
    void setTablePointers2D (const float* outputPlanes, const float* outputWeights,
                             const float* outputConstants, const float* statePlanes,
                             const float* stateWeights, const float* stateConstants);
    void setOversamplingIndex (int index);
    // Ranges, arrays and corner grids of a tube (0 = A, 1 = B, 2 = C) of the shared tables,
    // which the reader holds on to; readers with the same grid key share grids (see
    // SharedTubeTables). The grid is taken at the next update.
    void setSharedTables (std::shared_ptr<const SharedTubeTables> tables, int tube, int gridKey);

    // The corner values of a class: output and next state of each grid point, side by side.
    static void formCornerGrid (double* grid, const float* outputPlanes, const float* outputWeights,
                                const float* outputConstants, const float* statePlanes,
                                const float* stateWeights, const float* stateConstants, int planeSize,
                                int sampleRateClass);

    // Whether the left and the right channel's memories hold the same bits; and the right
    // made a copy of the left.
    bool channelsMatch() const { return leftMatchesRight (state); }
    void copyLeftToRight() { copyLeftIntoRight (state); }

    void processMono (double* sample) override { *sample = Run<MonoLanes> (*this) ({ *sample }).v; }
    void processStereo (double* left, double* right) override
    {
        Run<StereoLanes> (*this) (StereoLanes::fromSamples (left, right, 0)).toSamples (left, right, 0);
    }

    // Runs the stage on the lanes V for a stretch of samples, its state held in registers
    // and written back when the run ends.
    template <class V>
    class Run
    {
    public:
        explicit Run (Tube2TableReaderPCA& r)
            : reader (r), state (V::load (r.state)), inputOffset (V::broadcast ((double) r.inputOffset)),
              inputScale (V::broadcast ((double) r.inputScale)), stateOffset (V::broadcast ((double) r.stateOffset)),
              stateScale (V::broadcast ((double) r.stateScale))
        {
        }
        ~Run() { state.store (reader.state); }
        Run (const Run&) = delete;
        Run& operator= (const Run&) = delete;

        // Output for an input; the state moves on to the table's next state. Bilinear
        // between the four grid points around (input, state).
        [[gnu::always_inline]] V operator() (V x)
        {
            const auto in = V::locate ((inputOffset + x) * inputScale, reader.lastInputIndex);
            const auto st = stateCell.locate ((stateOffset + state) * stateScale, reader.lastStateIndex);

            const int rowLength = reader.numStatePoints;
            int i00[V::width], i01[V::width], i10[V::width], i11[V::width];
            for (int w = 0; w < V::width; ++w)
            {
                i00[w] = 2 * (in.lower[w] * rowLength + st.lower[w]);
                i01[w] = 2 * (in.lower[w] * rowLength + st.upper[w]);
                i10[w] = 2 * (in.upper[w] * rowLength + st.lower[w]);
                i11[w] = 2 * (in.upper[w] * rowLength + st.upper[w]);
            }
            const double* grid = reader.corners.get();
            const V fa = in.fraction;
            const V fb = st.fraction;
            const V ga = one - fa;
            const V gb = one - fb;
            if constexpr (V::width == 1)
            {
                // A lone lane blends its output and next state side by side in one register.
                const __m128d r = blendCornerPairs (grid + i00[0], grid + i01[0], grid + i10[0], grid + i11[0],
                                                    _mm_set1_pd (fa.v), _mm_set1_pd (ga.v), _mm_set1_pd (fb.v),
                                                    _mm_set1_pd (gb.v));
                state.v = _mm_cvtsd_f64 (_mm_unpackhi_pd (r, r));
                return { _mm_cvtsd_f64 (r) };
            }
            else
            {
                V out00, state00, out01, state01, out10, state10, out11, state11;
                V::gatherPair (grid, i00, out00, state00);
                V::gatherPair (grid, i01, out01, state01);
                V::gatherPair (grid, i10, out10, state10);
                V::gatherPair (grid, i11, out11, state11);

                const V out = out00 * ga * gb + out10 * fa * gb + out01 * ga * fb + out11 * fa * fb;
                state = state00 * ga * gb + state10 * fa * gb + state01 * ga * fb + state11 * fa * fb;
                return out;
            }
        }

    private:
        Tube2TableReaderPCA& reader;
        V state;
        const V inputOffset, inputScale, stateOffset, stateScale;
        const V one = V::broadcast (1.0);
        // The state moves slowly: its cell mostly stays. (The input moves too fast at the
        // lower factors for such a guess to pay.)
        LaneCell<V> stateCell;
    };

private:
    // Forms the corner grid of the current class when it is not the one already formed.
    void formCorners();

    int numInputPoints = 0;
    int numStatePoints = 0;
    int planeSize = 0;
    int lastInputIndex = 0;
    int lastStateIndex = 0;

    float inputMin = 0.0f, inputMax = 0.0f;
    float stateMin = 0.0f, stateMax = 0.0f;

    float inputSpan = 0.0f, inputOffset = 0.0f, inputScale = 0.0f;
    float stateSpan = 0.0f, stateOffset = 0.0f, stateScale = 0.0f;

    int oversamplingIndex = 0;
    int sampleRateClass = 0;

    const float* outputPlanes = nullptr;
    const float* outputWeights = nullptr;
    const float* outputConstants = nullptr;
    const float* statePlanes = nullptr;
    const float* stateWeights = nullptr;
    const float* stateConstants = nullptr;

    alignas (16) double state[2] {}; // left (or only) and right

    // Before the grid, which goes first.
    std::shared_ptr<const SharedTubeTables> sharedTables;
    int sharedTube = 0;
    int sharedGridKey = 0;

    // Output and next state of each grid point of the active class, as the float corner
    // sums, side by side. Held widened to double, which a lookup would do anyway.
    std::shared_ptr<const double[]> corners;
    int cornersClass = -1; // -1: nothing formed yet, or the tables changed
};


