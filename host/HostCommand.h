#pragma once

#include <ostream>
#include <string>
#include <vector>

// The zbqx-host command line:
//   describe PLUGIN
//   render PLUGIN --in IN.wav --out OUT.wav [--rate HZ] [--block N] [--set ID=normalised]...
//          [--state-in F] [--state-out F]
// Failures print one line on the error stream and give a non-zero exit code; render writes
// nothing to OUT (or the state file) when it fails.
class HostCommand
{
public:
    static int run (const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};
