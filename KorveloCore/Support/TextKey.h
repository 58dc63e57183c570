#pragma once

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <cstring>

// A view of text as a QHash key, hashed and compared without Qt's vectorised string
// routines. Those (Qt 6.4's AES-based qHash and its equalStrings) were measured at 100 to
// 170 ns a call amid a folder scan's other work on the AVX-512 machines the scan was tuned
// on, against a few ns in a loop of their own; a scan of thousands of files makes some ten
// thousand look-ups. The characters are hashed four at a time with Qt's integer hash instead.
//
// The key only views its text: the text must outlive the table.
struct TextKey
{
    TextKey(QStringView text)
        : text(text)
    {
    }

    QStringView text;

    friend bool operator==(TextKey a, TextKey b)
    {
        return std::equal(a.text.utf16(), a.text.utf16() + a.text.size(), b.text.utf16(), b.text.utf16() + b.text.size());
    }
};

inline size_t qHash(TextKey key, size_t seed)
{
    constexpr qsizetype unitsPerChunk = sizeof(quint64) / sizeof(char16_t);
    size_t hash = qHash(quint64(key.text.size()), seed);
    for (qsizetype at = 0; at < key.text.size(); at += unitsPerChunk) {
        quint64 chunk = 0;
        const qsizetype units = std::min(unitsPerChunk, key.text.size() - at);
        std::memcpy(&chunk, key.text.utf16() + at, size_t(units) * sizeof(char16_t));
        hash = qHash(chunk, hash);
    }
    return hash;
}
