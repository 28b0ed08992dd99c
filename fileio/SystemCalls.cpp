#include "SystemCalls.h"

#include <unistd.h>

#include <cstdio>

namespace
{
// Constant-initialised, so a signal handler may read it at any time.
SystemCalls calls { ::write, ::fsync, ::close, ::rename, ::link };
} // namespace

SystemCalls SystemCalls::system()
{
    return { ::write, ::fsync, ::close, ::rename, ::link };
}

SystemCalls& SystemCalls::current()
{
    return calls;
}
