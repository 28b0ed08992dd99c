#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>

// The files a process has in flight while it replaces files, so that a signal that ends the
// process leaves every target as it was: a new file not yet committed is removed, and an old
// file kept aside goes back in its place, never removed. A file is recorded before it is made
// and dropped once it was committed or removed, so no moment leaves a file the record does not
// know.
namespace TemporaryFiles
{
constexpr int maxSlots = 16;

// Records a new file at path that is to take the place of home; the slot, or -1 when every
// slot is taken or a path is too long. Until identify() names the file made there, nothing is
// removed for it.
int recordNew (const std::string& path, const std::string& home);

// The new file of a slot, once it exists: only this file is ever removed.
void identify (int slot, dev_t device, ino_t inode);

// A new file that takes its place where there was no file, together with other files: it is
// removed from its place too while the commit is not done.
void removeOncePlaced (int slot);

// Records an old file kept aside at kept that belongs at home; the slot, or -1 as above.
int recordKept (const std::string& kept, const std::string& home);

// Does for a slot now what a fatal signal would: a kept file goes back to its home (where it
// is still a second name of the file at home, that name goes), a new file is removed. False
// when a kept file could not go back: it stays where it was kept.
bool undo (int slot);

// Forgets a slot.
void release (int slot);

// While a step lives, the record and the files it describes change together: no signal is
// handled on this thread, and a handler on another thread waits for the step to end. Once a
// handler is putting files back, a new step waits for the process to end instead. Steps do
// not nest; they cost nothing until removeOnFatalSignals() was called.
class Step
{
public:
    Step();
    ~Step();

    Step (const Step&) = delete;
    Step& operator= (const Step&) = delete;

private:
    sigset_t saved {};
    bool active = false;
};

// From now on every signal whose default action ends the process, and that is still at that
// default, undoes every recorded slot (kept files first) and then ends the process by the same
// signal. Handlers run on whichever thread gets the signal, so no thread's mask matters. Call
// it before any file is recorded.
void removeOnFatalSignals();
} // namespace TemporaryFiles
