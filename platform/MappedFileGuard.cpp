// MappedFileGuard: a SIGBUS handler that puts zero pages over the lost part of
// a watched mapping.
#include "platform/MappedFileGuard.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace MappedFileGuard {

namespace {

// The watched ranges. The handler may run on any thread at any moment, so it
// only reads atomics: a slot is claimed through `used`, then its range is
// published with `end` last; a released slot clears `end` first.
struct Range {
    std::atomic<bool> used {false};
    std::atomic<std::uintptr_t> begin {0};
    std::atomic<std::uintptr_t> end {0}; // 0: nothing watched here
    std::atomic<bool> faulted {false};
};

constexpr int SlotCount = 256;
Range ranges[SlotCount];
std::uintptr_t pageSize = 4096;
struct sigaction previous { };
std::once_flag installed;

void passOn(int signal, siginfo_t* info, void* context)
{
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction != nullptr) {
            previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (previous.sa_handler == SIG_IGN) {
        // A sent signal can be ignored; a fault would only repeat.
        if (info == nullptr || info->si_code <= 0)
            return;
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != nullptr) {
        previous.sa_handler(signal);
        return;
    }
    // The default action: with it back in place, the signal raised again (held
    // until this handler returns) ends the program as it would have without
    // this handler, whether a fault or another process sent it.
    struct sigaction fallback { };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void onBusError(int signal, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Range& range : ranges) {
        const std::uintptr_t end = range.end.load(std::memory_order_acquire);
        const std::uintptr_t begin = range.begin.load(std::memory_order_acquire);
        if (end == 0 || address < begin || address >= end)
            continue;
        // Everything from the faulting page on is taken as lost: one mapping
        // of zeros saves a fault for every further page of a file that shrank.
        const std::uintptr_t from = address & ~(pageSize - 1);
        const std::uintptr_t to = (end + pageSize - 1) & ~(pageSize - 1);
        void* zeros = mmap(reinterpret_cast<void*>(from), to - from, PROT_READ,
            MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (zeros == MAP_FAILED)
            break;
        range.faulted.store(true, std::memory_order_release);
        return;
    }
    passOn(signal, info, context);
}

void install()
{
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0)
        pageSize = std::uintptr_t(page);
    struct sigaction action { };
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previous);
}

} // namespace

bool Watch::watch(const void* data, std::size_t size)
{
    release();
    if (data == nullptr || size == 0)
        return false;
    std::call_once(installed, install);
    for (int i = 0; i < SlotCount; ++i) {
        bool expected = false;
        if (!ranges[i].used.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
            continue;
        const auto begin = reinterpret_cast<std::uintptr_t>(data);
        ranges[i].faulted.store(false, std::memory_order_relaxed);
        ranges[i].begin.store(begin, std::memory_order_release);
        ranges[i].end.store(begin + size, std::memory_order_release);
        slot = i;
        return true;
    }
    return false;
}

Watch::~Watch()
{
    release();
}

void Watch::release()
{
    if (slot < 0)
        return;
    ranges[slot].end.store(0, std::memory_order_release);
    ranges[slot].begin.store(0, std::memory_order_release);
    ranges[slot].used.store(false, std::memory_order_release);
    slot = -1;
}

bool Watch::faulted() const
{
    return slot >= 0 && ranges[slot].faulted.load(std::memory_order_acquire);
}

} // namespace MappedFileGuard
