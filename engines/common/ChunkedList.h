// ChunkedList: a list kept as the lists it was made of, joined in order without a copy.
//
// The records kept from data.in are sifted into one list per chunk on several threads;
// copying them into one long list would touch as many fresh pages again, one thread
// alone. Items are reached by their index in the joined list.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

template <typename T> class ChunkedList {
public:
    // Appends the items of `part` (taken over; an empty part is dropped).
    void append(std::vector<T>&& part)
    {
        if (part.empty())
            return;
        m_starts.push_back(m_starts.back() + part.size());
        m_parts.push_back(std::move(part));
    }
    [[nodiscard]] std::size_t size() const { return m_starts.back(); }

    // Calls item(list[i]) for i in [begin, end), in order.
    template <typename Item> void forEach(std::size_t begin, std::size_t end, Item&& item) const
    {
        if (begin >= end)
            return;
        // The part holding `begin`: the last one that starts at or before it.
        std::size_t part = std::size_t(std::upper_bound(m_starts.begin(), m_starts.end(), begin)
                               - m_starts.begin())
            - 1;
        for (std::size_t i = begin; i < end; ++i) {
            while (i >= m_starts[part + 1])
                ++part;
            item(m_parts[part][i - m_starts[part]]);
        }
    }

private:
    std::vector<std::vector<T>> m_parts;
    std::vector<std::size_t> m_starts {0}; // each part's first index; then the size
};
