#pragma once

#include <array>
#include <optional>

namespace kivo {

// The last few heights a wrapping text measured, by width: a layout asks for a few widths in turn,
// over and over, and each costs a text layout.
class RecentHeights
{
public:
    std::optional<int> find(int width) const
    {
        for (const Entry &e : m_entries) {
            if (e.width == width)
                return e.height;
        }
        return std::nullopt;
    }
    void keep(int width, int height)
    {
        m_entries[std::size_t(m_next)] = { width, height };
        m_next = (m_next + 1) % int(m_entries.size());
    }
    void clear() { *this = {}; }

private:
    struct Entry
    {
        int width = -1;
        int height = 0;
    };
    std::array<Entry, 4> m_entries {};
    int m_next = 0;
};

} // namespace kivo
