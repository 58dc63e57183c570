#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

// The texts of an enumeration whose raw values are stored in settings and shown to the
// user: one table per enumeration, read both ways. A text that names no case gives no
// case, so the caller keeps its default.
template <typename Enum, std::size_t Count>
class RawValues
{
public:
    constexpr explicit RawValues(std::array<std::pair<Enum, const char16_t *>, Count> table)
        : m_table(table)
    {
    }

    QString toString(Enum value) const
    {
        for (const auto &[known, text] : m_table) {
            if (known == value)
                return QString::fromUtf16(text);
        }
        return {};
    }

    std::optional<Enum> fromString(QStringView text) const
    {
        for (const auto &[known, raw] : m_table) {
            if (text == QStringView(raw))
                return known;
        }
        return std::nullopt;
    }

    // Every case, in table order.
    std::array<Enum, Count> all() const
    {
        std::array<Enum, Count> cases{};
        for (std::size_t i = 0; i < Count; ++i)
            cases[i] = m_table[i].first;
        return cases;
    }

private:
    std::array<std::pair<Enum, const char16_t *>, Count> m_table;
};
