#pragma once

// Suites whose code under test reads HOME while the program loads (folders built by statics)
// run themselves again as a child whose HOME and XDG folders lie in a fresh temporary folder,
// removed when the child ends. No test reads or writes a real user's files.
namespace TemporaryHome
{
// True in the child: the environment variable `marker` names its home.
bool isActive (const char* marker);

// Runs this program again with the same arguments in a fresh home; returns the child's exit
// status. A stop request (a runner's time-out, Ctrl-C) goes on to the child.
int rerun (const char* marker, char** argv);
}
