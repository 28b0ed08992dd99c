/*
 * Routes calls to a GUI thread through the runner installed by SetRunner; until a runner is set,
 * RunCall invokes the call directly on the calling thread.
 */
#include "AAX_CGUIThread.h"

#include <atomic>

namespace
{
std::atomic<AAX_CGUIThread::Runner> guiRunner { nullptr };
}

void AAX_CGUIThread::SetRunner (Runner runner) noexcept
{
    guiRunner.store (runner, std::memory_order_release);
}

void AAX_CGUIThread::RunCall (void (*call) (void*), void* context)
{
    if (auto* runner = guiRunner.load (std::memory_order_acquire))
        runner (call, context);
    else
        call (context);
}
