#pragma once

#include <string>

// The temporary files a process has open right now, so that a signal that ends the process
// removes them first. A path is recorded before the file is made, and dropped after it was
// renamed or removed, so no moment leaves a file the record does not know.
namespace TemporaryFiles
{
// Records a path; the slot, or -1 when every slot is taken or the path is too long.
int record (const std::string& path);

// Forgets a slot's path.
void release (int slot);

// From now on every signal whose default action ends the process, and that is still at that
// default, removes the recorded files and then ends the process by the same signal. Handlers
// run on whichever thread gets the signal, so no thread's mask matters.
void removeOnFatalSignals();
} // namespace TemporaryFiles
