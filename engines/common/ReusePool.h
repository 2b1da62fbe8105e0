// ReusePool: objects handed back after use, to be handed out again with the room they
// grew (the capacity of their strings and vectors).
//
// The first touch of each page of fresh memory costs a page fault, which on some
// machines costs more than the formatting done into the page; work items that make large
// texts or lists one after the other reuse the room of finished ones instead. Safe to use
// from several threads.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

template <typename T> class ReusePool {
public:
    // An object handed back earlier (as it was handed back: the caller clears it), or a
    // new one.
    [[nodiscard]] T take()
    {
        std::lock_guard lock(m_mutex);
        if (m_free.empty())
            return T {};
        T object = std::move(m_free.back());
        m_free.pop_back();
        return object;
    }
    void give(T&& object)
    {
        std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(object));
    }

private:
    std::mutex m_mutex;
    std::vector<T> m_free;
};
