#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

// The answers of a pure function for the last few questions it was asked, kept by one
// thread. A question is compared whole, so an answer is never another question's.
// Reading or writing a sidecar asks the same questions several times: of the text read,
// then of the text made from it, which the next write reads again.
template <typename Question, typename Answer, std::size_t kept>
class RecentAnswers
{
public:
    template <typename Compute>
    Answer of(const Question &question, Compute compute)
    {
        for (const auto &entry : m_entries) {
            if (entry && entry->first == question)
                return entry->second;
        }
        return remember(question, compute(question));
    }

    // Keeps an answer found otherwise than by computing it, such as one carried over from
    // an earlier question's, for when `question` is asked.
    const Answer &remember(const Question &question, Answer answer)
    {
        auto &slot = m_entries[m_next];
        m_next = (m_next + 1) % kept;
        slot.emplace(question, std::move(answer));
        return slot->second;
    }

private:
    std::array<std::optional<std::pair<Question, Answer>>, kept> m_entries;
    std::size_t m_next = 0;
};
