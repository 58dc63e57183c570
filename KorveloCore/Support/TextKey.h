#pragma once

#include <QHash>
#include <QStringView>

#include <cstring>

// A view of text as a QHash key that hashes quickly however short the text. Qt 6.4 hashes
// a text under eight characters with a masked vector load that was measured at some 150 ns
// on AVX-512 machines, against 5 ns for a longer one; the tables of a folder scan, keyed by
// extensions and camera stems, meet that case on nearly every look-up. A short text is
// hashed as the two integers its characters fill instead.
//
// The key only views its text: the text must outlive the table.
struct TextKey
{
    TextKey(QStringView text)
        : text(text)
    {
    }

    QStringView text;

    friend bool operator==(TextKey a, TextKey b) { return a.text == b.text; }
};

inline size_t qHash(TextKey key, size_t seed)
{
    constexpr qsizetype shortLength = 8;
    if (key.text.size() >= shortLength)
        return qHash(key.text, seed);
    quint64 parts[2] = {};
    std::memcpy(parts, key.text.utf16(), size_t(key.text.size()) * sizeof(char16_t));
    return qHashMulti(seed, parts[0], parts[1], key.text.size());
}
