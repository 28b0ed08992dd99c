/*
 * Runs the host command on the arguments after the program name.
 */
#include "HostCommand.h"

#include <iostream>

int main (int argc, char* argv[])
{
    return HostCommand::run (std::vector<std::string> (argv + 1, argv + argc), std::cout, std::cerr);
}
