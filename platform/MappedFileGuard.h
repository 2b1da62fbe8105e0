// MappedFileGuard: reading a memory-mapped file that may shrink underneath.
//
// A page of a shared file mapping that lies past the file's end (another
// program truncated or rewrote the file in place, a network share lost part
// of it) cannot be read: the kernel raises SIGBUS, which ends the program.
// While a Watch covers a mapping, a SIGBUS inside it is answered instead by
// putting zero-filled pages over the faulting page and the rest of the
// mapping, and the Watch remembers it; the read goes on over zeros and its
// owner, asking faulted() when done, treats what it read as a failure. A
// SIGBUS anywhere else goes to the handler that was there before (by default
// the program still ends).
//
// The handler is installed at the first Watch, once for the program. Watches
// may be made and dropped on any thread; a mapping must outlive its Watch
// (drop the Watch before unmapping). There is room for a fixed number of
// Watches at once: a Watch that found none is not active(), and its owner
// must not rely on the mapping (read the file instead).
#pragma once

#include <cstddef>

namespace MappedFileGuard {

class Watch {
public:
    Watch() = default;
    // Watches [data, data + size) of a mapping; active() tells whether there was room.
    Watch(const void* data, std::size_t size) { (void)watch(data, size); }
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Watches [data, data + size) instead of what was watched; false when
    // there is no room (the Watch is then not active()).
    [[nodiscard]] bool watch(const void* data, std::size_t size);
    // Stops watching (as the destructor does).
    void release();
    // Whether the mapping is watched.
    [[nodiscard]] bool active() const { return slot >= 0; }
    // Whether a read of the mapping went past the file's end since the Watch
    // began: some of what was read since then is zeros, not the file.
    [[nodiscard]] bool faulted() const;

private:
    int slot = -1; // the slot of the table of watched ranges; -1: none
};

} // namespace MappedFileGuard
