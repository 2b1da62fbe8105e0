// HugePageAllocator: a standard allocator for the large arrays that are filled
// once and then read many times (the record browser's list of a million
// records). A block of 2 MiB or more is aligned to 2 MiB and offered to the
// kernel's transparent huge pages, so that filling 16 MiB costs a handful of
// page faults instead of 4096; where a page fault is dear (under a
// hypervisor, some tens of microseconds each) those faults are most of the
// time spent filling the array. Smaller blocks come from operator new as
// usual. Where the kernel gives no huge pages the memory is ordinary memory.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include <sys/mman.h>

template <typename T> struct HugePageAllocator {
    using value_type = T;
    static constexpr std::size_t HugePage = std::size_t(2) << 20; // bytes in a huge page

    HugePageAllocator() = default;
    template <typename U> HugePageAllocator(const HugePageAllocator<U>&) noexcept { }

    [[nodiscard]] T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < HugePage)
            return static_cast<T*>(::operator new(bytes));
        const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
        void* block = std::aligned_alloc(HugePage, rounded);
        if (!block)
            throw std::bad_alloc();
        // Advice only: refused, the block stays ordinary memory.
        madvise(block, rounded, MADV_HUGEPAGE);
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t n) noexcept
    {
        if (n * sizeof(T) < HugePage)
            ::operator delete(block);
        else
            std::free(block);
    }

    template <typename U> bool operator==(const HugePageAllocator<U>&) const noexcept
    {
        return true;
    }
};

// A vector whose large buffers come in huge pages.
template <typename T> using HugePageVector = std::vector<T, HugePageAllocator<T>>;
