#pragma once

#include <ostream>
#include <string>
#include <vector>

// zbqx-host gui PLUGIN [--scale S] [--set ID=v]... [--state-in F] [--screenshot F.png]
// Opens the effect's view in a window of the host, through the effect's GUI object and a view
// container, while a host thread processes silence through the instance. With --screenshot it
// saves what the window shows once the view has settled, and closes.
class GuiCommand
{
public:
    static int run (const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};
