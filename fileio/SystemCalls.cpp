#include "SystemCalls.h"

#include <unistd.h>

#include <cstdio>

SystemCalls SystemCalls::system()
{
    return { ::write, ::fsync, ::close, std::rename };
}

SystemCalls& SystemCalls::current()
{
    static SystemCalls calls = system();
    return calls;
}
