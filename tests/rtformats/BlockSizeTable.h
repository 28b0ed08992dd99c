#pragma once

#include <ostream>

// The block sizes a format's audio thread is counted at, for every format side of this suite:
// the maximum a host announces when it sets the plug-in up, and the size of each block it then
// plays (never more than announced).
struct BlockSizeCase
{
    const char* name;
    int announced;
    int (*size) (int block);
};

inline const BlockSizeCase blockSizeCases[] = {
    { "b32", 32, [] (int) { return 32; } },
    { "b64", 64, [] (int) { return 64; } },
    { "b500", 500, [] (int) { return 500; } },
    { "b4096", 4096, [] (int) { return 4096; } },
    // A new size at every block, from 1 up to the announced maximum.
    { "varying", 4096, [] (int block) { return 1 + (int) ((((unsigned) block * 2654435761u) >> 8) % 4096u); } },
};

inline std::ostream& operator<< (std::ostream& out, const BlockSizeCase& c) { return out << c.name; }
