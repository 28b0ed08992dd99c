#pragma once

// Length in samples of ramps, glides and crossfades at a module's own rate: 1024 below
// 34050 Hz, 2048 below 68000 Hz, 4096 below 136000 Hz, 8192 otherwise.
int transitionLength (float sampleRate);
