#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

// The answers of a pure function of a packet's text for the last few texts it was given,
// kept by one thread. A text is compared whole, so an answer is never another text's.
// Reading or writing a sidecar asks the same questions of the same text several times: the
// text read, then the text made from it, which the next write reads again.
template <typename Answer, std::size_t kept>
class TextMemo
{
public:
    template <typename Compute>
    Answer of(const QString &text, Compute compute)
    {
        for (const auto &entry : m_entries) {
            if (entry && entry->first == text)
                return entry->second;
        }
        auto &slot = m_entries[m_next];
        m_next = (m_next + 1) % kept;
        slot.emplace(text, compute(text));
        return slot->second;
    }

private:
    std::array<std::optional<std::pair<QString, Answer>>, kept> m_entries;
    std::size_t m_next = 0;
};
