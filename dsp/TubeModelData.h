#pragma once

// The tabulated tube models, generated at build time and linked in as read-only data:
// six segments (output and state tables of tube stages A, B and C), then the output curve.
namespace TubeModelLayout
{
    constexpr int inputPoints = 2049;
    constexpr int statePoints = 129;
    constexpr int planeSize = inputPoints * statePoints;     // 264321
    constexpr int numClasses = 8;

    // Offsets inside one segment.
    constexpr int pc1Offset = 0;
    constexpr int pc2Offset = planeSize;
    constexpr int reservedOffset = 2 * planeSize;            // two zeros
    constexpr int w1Offset = reservedOffset + 2;
    constexpr int w2Offset = w1Offset + numClasses;
    constexpr int meanOffset = w2Offset + numClasses;
    constexpr int segmentLength = meanOffset + numClasses;   // 528668

    constexpr int planesLength = 2 * planeSize;              // PC1 followed by PC2
    constexpr int weightsLength = 2 * numClasses;            // w1 then w2
    constexpr int constantsLength = numClasses;

    constexpr int numSegments = 6;
    constexpr int curvePoints = 2049;
    constexpr int curveOffset = numSegments * segmentLength; // 3172008
    constexpr int totalLength = curveOffset + curvePoints;   // 3174057

    // First float of the output (or state) segment of model 0 = A, 1 = B, 2 = C.
    constexpr int outputSegment (int model) { return (2 * model) * segmentLength; }
    constexpr int stateSegment (int model) { return (2 * model + 1) * segmentLength; }
}

extern "C" const float tubeModelData[TubeModelLayout::totalLength];
