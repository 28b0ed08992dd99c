#pragma once

#include <cstdint>

// Something whose heavy work the shared worker runs: an amp model. It says what is due;
// the worker decides when that runs.
class WorkSource
{
public:
    virtual ~WorkSource() = default;

    // On the worker: does the work that is due now. True when some was left that the worker
    // should come back for soon (the source was busy with a preparation, say).
    virtual bool runDueWork() = 0;

    // Any thread, without a lock: a count that moves on with every block processed.
    virtual uint32_t getBlocksProcessed() const = 0;
};
