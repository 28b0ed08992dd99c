#pragma once

// Comparison of rendered views with reference PNG files kept in the repository. The renders
// use the embedded fonts (alert texts: the framework's default face, DejaVu Sans from
// tools/install-deps.sh) and the framework's own rasteriser, so they are alike on every machine;
// the tolerance leaves room for glyph edges rasterised a shade differently, while a changed
// colour, a moved control, another font face or a dimmed item still fails.
//
// With ZBQX_UPDATE_REFERENCES=1 in the environment a comparison rewrites its reference file
// from the render instead (for an intended change of look; review the new files before
// committing them).

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace GuiTest::References
{
// A pixel differs when one of its colour channels differs by more than this (of 255): a shade
// of anti-aliasing, not a colour change (the palette's grey moved by 11 already fails).
constexpr int channelTolerance = 8;
// A view matches when no more than this share of its pixels differ: 1 in 10,000, 34 pixels of
// the editor at 650 x 530, 8 of the smallest alert; one word in another face differs in more.
constexpr double maxDifferingShare = 0.0001;

// Compares an opaque render with the reference "<name>.png". On a mismatch the render and an
// image of the differences are written to the build tree's view-results folder and named in
// the failure message.
testing::AssertionResult matchesReference (const juce::Image& actual, const juce::String& name);
} // namespace GuiTest::References
