// ThreadScratch: a work list of the calling thread that a routine reuses from call to call
// instead of allocating it anew; `Tag` (any type, often a local struct) tells the lists of
// one type apart.
//
// The list is reached through a call the compiler does not look into: a thread_local used
// directly in a shared library is looked up again (a call) at many of its uses, even
// through a reference bound to it once.
#pragma once

template <typename T, typename Tag> [[gnu::noinline]] T& threadScratch()
{
    thread_local T value;
    return value;
}
