#pragma once

#include <cstddef>

// The editor's images as PNG data built into the library. Filmstrips are vertical: equal
// frames stacked top to bottom, frame 0 at the top.
namespace Artwork
{
struct Data
{
    const void* data;
    size_t size;
};

Data background();    // 1300 x 1060
Data onOffSwitch();   // 4 frames of 156 x 224: off, off pressed, on, on pressed
Data channelSwitch(); // 4 frames of 144 x 144: Clean, Clean pressed, Drive, Drive pressed
Data knob();          // 101 frames of 200 x 200: frame i shows the value i / 100
Data cleanLed();      // 2 frames of 56 x 56: lit, dark
Data driveLed();      // 2 frames of 56 x 56: lit, dark
Data logoStrip();     // 37 frames of 240 x 240: the maker's logo building up
} // namespace Artwork
