// Builds the tube model data: for each of the three triode stages, the output and next-state
// tables of the eight sample-rate classes, each set of eight reduced to two principal planes
// with per-class weights and constants; then the output curve. Writes little-endian floats.
//
// usage: zbqx_generate_tube_models OUTPUT_FILE

#include "TriodeCircuit.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace TriodeCircuit;

    // Axis sizes for every stage table: stage inputs run along 2049 points and cathode states
    // along 129, so one plane holds 2049 × 129 = 264321 values.
    constexpr int inputPoints = 2049;
    constexpr int statePoints = 129;
    constexpr int planeSize = inputPoints * statePoints;
    constexpr int numClasses = 8;
    constexpr int curvePoints = 2049;

    // Class c of every segment is computed at classRates[c], so the order here fixes the order of
    // weights and constants in the output.
    constexpr std::array<double, numClasses> classRates { 44100.0, 48000.0, 88200.0, 96000.0,
                                                          176400.0, 192000.0, 352800.0, 384000.0 };

    struct StageModel
    {
        TriodeStage circuit;
        // Ranges sampled by buildClassTables: the input axis drives the grid, and the state axis
        // is the cathode voltage fed to each step.
        double inputMin, inputMax, stateMin, stateMax;
    };

    // Component values fitted so the tables rest, settle and saturate where the preamp's
    // voicing needs them.
    const std::array<StageModel, 3> stages {{
        // A: first stage of both channels.
        { { twelveAX7, 242.0, 220e3, 1700.0, 10e-6, 71288.16, 2000.0, 0.286516 }, -40.0, 40.0, 0.7, 1.4 },
        // B: after the gain network.
        { { twelveAX7, 242.0, 220e3, 1500.0, 1.07e-6, 512441.04, 2000.0, 0.273833 }, -150.0, 150.0, 0.5, 1.1 },
        // C: third stage, lighter plate load.
        { { twelveAX7, 250.0, 100e3, 1400.0, 10e-6, 47632.81, 2750.0, 0.298441 }, -60.0, 60.0, 1.0, 2.6 },
    }};

    // Output curve: cathode follower driven directly by the third stage.
    const CathodeFollower follower { twelveAX7, 255.18, 53504.0, 35994.4, 2000.0, 0.29 };
    constexpr double curveMin = -60.0, curveMax = 240.0;

    // Evenly spaced samples with both ends included; for stage A's input, index 0 gives -40, 1024
    // gives 0 and 2048 gives 40, in steps of 80/2048 = 0.0390625.
    double axisPoint (double minimum, double maximum, int index, int points)
    {
        return minimum + (maximum - minimum) * index / (points - 1);
    }

    struct ClassTables
    {
        std::vector<double> output, state;
    };

    // Runs one circuit step from every (input, cathode voltage) grid point at the given rate,
    // storing the plate voltage as output and the next cathode voltage as state. Index i *
    // statePoints + j puts the state axis fastest, so neighbouring state samples sit next to each
    // other.
    ClassTables buildClassTables (const StageModel& model, double rate)
    {
        ClassTables t { std::vector<double> (planeSize), std::vector<double> (planeSize) };
        for (int i = 0; i < inputPoints; ++i)
        {
            const double x = axisPoint (model.inputMin, model.inputMax, i, inputPoints);
            for (int j = 0; j < statePoints; ++j)
            {
                const double s = axisPoint (model.stateMin, model.stateMax, j, statePoints);
                model.circuit.step (x, s, rate, t.output[(size_t) (i * statePoints + j)],
                                    t.state[(size_t) (i * statePoints + j)]);
            }
        }
        return t;
    }

    // Eigen-decomposition of a symmetric matrix by cyclic Jacobi rotations. Columns of
    // vectors are the eigenvectors of values, unsorted.
    template <int N>
    void jacobiEigen (std::array<std::array<double, N>, N> a, std::array<double, N>& values,
                      std::array<std::array<double, N>, N>& vectors)
    {
        // Starting from the identity, each rotation is multiplied into vectors, so its columns end
        // up as the eigenvectors.
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c)
                vectors[r][c] = r == c ? 1.0 : 0.0;

        // Stops once the off-diagonal energy is negligible, or after 100 sweeps. An all-zero
        // matrix stops at once, returning zero values and identity vectors.
        for (int sweep = 0; sweep < 100; ++sweep)
        {
            double off = 0.0, total = 0.0;
            for (int r = 0; r < N; ++r)
                for (int c = 0; c < N; ++c)
                {
                    total += a[r][c] * a[r][c];
                    if (r != c)
                        off += a[r][c] * a[r][c];
                }
            if (off <= 1e-30 * total)
                break;

            for (int p = 0; p < N - 1; ++p)
                for (int q = p + 1; q < N; ++q)
                {
                    if (a[p][q] == 0.0)
                        continue;
                    // t is the smaller root of t² + 2θt − 1 = 0, which zeroes a[p][q] with a
                    // rotation angle of at most 45 degrees.
                    const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                    const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs (theta) + std::sqrt (theta * theta + 1.0));
                    const double c = 1.0 / std::sqrt (t * t + 1.0);
                    const double s = t * c;

                    // Column update (A·J), then row update (Jᵀ·A), applied in that order so that a
                    // stays symmetric.
                    for (int k = 0; k < N; ++k)
                    {
                        const double akp = a[k][p], akq = a[k][q];
                        a[k][p] = c * akp - s * akq;
                        a[k][q] = s * akp + c * akq;
                    }
                    for (int k = 0; k < N; ++k)
                    {
                        const double apk = a[p][k], aqk = a[q][k];
                        a[p][k] = c * apk - s * aqk;
                        a[q][k] = s * apk + c * aqk;
                    }
                    for (int k = 0; k < N; ++k)
                    {
                        const double vkp = vectors[k][p], vkq = vectors[k][q];
                        vectors[k][p] = c * vkp - s * vkq;
                        vectors[k][q] = s * vkp + c * vkq;
                    }
                }
        }
        // Unsorted; reduceSegment orders them itself.
        for (int k = 0; k < N; ++k)
            values[k] = a[k][k];
    }

    // One segment: the eight class tables as two planes, weights w1, w2 (unit norm over the
    // classes) and a constant per class, in the layout the readers expect.
    std::vector<float> reduceSegment (const std::array<const std::vector<double>*, numClasses>& tables)
    {
        // Mean of each class table; it is subtracted before the Gram matrix and stored as the
        // class constant.
        std::array<double, numClasses> mean {};
        for (int c = 0; c < numClasses; ++c)
        {
            double sum = 0.0;
            for (double v : *tables[(size_t) c])
                sum += v;
            mean[(size_t) c] = sum / planeSize;
        }

        // Unnormalised covariance between the centred class tables; it is symmetric, so only the
        // upper triangle is summed and then mirrored.
        std::array<std::array<double, numClasses>, numClasses> gram {};
        for (int a = 0; a < numClasses; ++a)
            for (int b = a; b < numClasses; ++b)
            {
                double sum = 0.0;
                const auto& ta = *tables[(size_t) a];
                const auto& tb = *tables[(size_t) b];
                for (size_t k = 0; k < (size_t) planeSize; ++k)
                    sum += (ta[k] - mean[(size_t) a]) * (tb[k] - mean[(size_t) b]);
                gram[(size_t) a][(size_t) b] = gram[(size_t) b][(size_t) a] = sum;
            }

        std::array<double, numClasses> values {};
        std::array<std::array<double, numClasses>, numClasses> vectors {};
        jacobiEigen<numClasses> (gram, values, vectors);

        std::array<int, numClasses> order {};
        for (int k = 0; k < numClasses; ++k)
            order[(size_t) k] = k;
        // Largest eigenvalue first; the stable sort keeps equal eigenvalues in index order.
        std::stable_sort (order.begin(), order.end(), [&] (int l, int r) { return values[(size_t) l] > values[(size_t) r]; });

        // Layout: plane 1, plane 2, two floats left at zero, eight w1 weights, eight w2 weights,
        // eight means. That is 2 × 264321 + 2 + 24 = 528668 floats.
        std::vector<float> segment ((size_t) (2 * planeSize + 2 + 3 * numClasses), 0.0f);
        for (int m = 0; m < 2; ++m)
        {
            // The eigenvector's entries over the classes become the weights. They have unit norm
            // because the rotations are orthogonal.
            const int col = order[(size_t) m];
            std::array<double, numClasses> w {};
            for (int c = 0; c < numClasses; ++c)
                w[(size_t) c] = vectors[(size_t) c][(size_t) col];

            // Projection of the centred tables onto the weights, so each class is approximated as
            // mean[c] + w1[c]·plane1 + w2[c]·plane2.
            std::vector<double> plane ((size_t) planeSize, 0.0);
            for (size_t k = 0; k < (size_t) planeSize; ++k)
            {
                double sum = 0.0;
                for (int c = 0; c < numClasses; ++c)
                    sum += w[(size_t) c] * ((*tables[(size_t) c])[k] - mean[(size_t) c]);
                plane[k] = sum;
            }

            // The sign of a component is free: make its largest-magnitude element positive.
            size_t peak = 0;
            // The strict comparison keeps the first element when several share the largest
            // magnitude.
            for (size_t k = 1; k < plane.size(); ++k)
                if (std::fabs (plane[k]) > std::fabs (plane[peak]))
                    peak = k;
            const double sign = plane[peak] < 0.0 ? -1.0 : 1.0;

            for (size_t k = 0; k < (size_t) planeSize; ++k)
                segment[(size_t) m * planeSize + k] = (float) (sign * plane[k]);
            // The same sign is applied to the weights as to the plane, so their product and the
            // reconstruction are unchanged.
            for (int c = 0; c < numClasses; ++c)
                segment[(size_t) (2 * planeSize + 2 + m * numClasses + c)] = (float) (sign * w[(size_t) c]);
        }
        for (int c = 0; c < numClasses; ++c)
            segment[(size_t) (2 * planeSize + 2 + 2 * numClasses + c)] = (float) mean[(size_t) c];
        return segment;
    }

    // Returns false if the file cannot be created, written, closed or renamed. After a failed
    // write, close or rename, the temporary file is removed.
    bool writeLittleEndian (const std::string& path, const std::vector<float>& data)
    {
        std::vector<unsigned char> bytes (data.size() * 4);
        for (size_t k = 0; k < data.size(); ++k)
        {
            // The bits are copied rather than cast, then emitted low byte first, so the output is
            // little-endian whatever the host byte order.
            std::uint32_t bits;
            std::memcpy (&bits, &data[k], 4);
            for (int b = 0; b < 4; ++b)
                bytes[k * 4 + (size_t) b] = (unsigned char) (bits >> (8 * b));
        }

        // Write beside the target and rename, so an interrupted run leaves no partial file.
        const std::string temporary = path + ".tmp";
        std::FILE* file = std::fopen (temporary.c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool written = std::fwrite (bytes.data(), 1, bytes.size(), file) == bytes.size();
        const bool closed = std::fclose (file) == 0;
        // The rename runs only after a complete write and a successful close.
        if (! (written && closed) || std::rename (temporary.c_str(), path.c_str()) != 0)
        {
            std::remove (temporary.c_str());
            return false;
        }
        return true;
    }
}

int main (int argc, char** argv)
{
    // Exit code 2 means a usage error and 1 means a write failure.
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT_FILE\n", argv[0]);
        return 2;
    }

    // Every (stage, class) table set is independent; each task writes only its own slot.
    constexpr int numTasks = (int) stages.size() * numClasses;
    // Slot stage × 8 + class: for example, task 13 is stage B (13 / 8 = 1) at 88200 Hz (13 % 8 = 5
    // is 176400... index 5), so read classRates[5] = 192000 Hz.
    std::vector<ClassTables> tables ((size_t) numTasks);
    std::atomic<int> nextTask { 0 };
    auto worker = [&]
    {
        // The atomic post-increment gives each task index to exactly one thread; a thread exits
        // when it draws an index past the end.
        for (int task = nextTask++; task < numTasks; task = nextTask++)
            tables[(size_t) task] = buildClassTables (stages[(size_t) (task / numClasses)],
                                                      classRates[(size_t) (task % numClasses)]);
    };
    // hardware_concurrency may report 0, so at least one thread is started; more than 24 would
    // find no work.
    const unsigned numThreads = std::max (1u, std::min (std::thread::hardware_concurrency(), (unsigned) numTasks));
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < numThreads; ++t)
        threads.emplace_back (worker);
    // All tables must be finished before the reduction below reads them.
    for (auto& t : threads)
        t.join();

    // The file holds, per stage A, B and C, the output segment then the state segment, followed by
    // the curve: 6 × 528668 + 2049 = 3174057 floats.
    std::vector<float> data;
    for (size_t s = 0; s < stages.size(); ++s)
    {
        std::array<const std::vector<double>*, numClasses> outputs {}, states {};
        for (int c = 0; c < numClasses; ++c)
        {
            outputs[(size_t) c] = &tables[s * numClasses + (size_t) c].output;
            states[(size_t) c] = &tables[s * numClasses + (size_t) c].state;
        }
        for (const auto* segmentTables : { &outputs, &states })
        {
            const auto segment = reduceSegment (*segmentTables);
            data.insert (data.end(), segment.begin(), segment.end());
        }
    }

    // The follower's cathode voltage at inputs from -60 to 240, in steps of 300/2048 =
    // 0.146484375.
    for (int i = 0; i < curvePoints; ++i)
        data.push_back ((float) follower.output (axisPoint (curveMin, curveMax, i, curvePoints)));

    if (! writeLittleEndian (argv[1], data))
    {
        std::fprintf (stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
