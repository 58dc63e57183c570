#pragma once

#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <optional>

// What the trailers after a JPEG's image data (AfcpTrailer, FotoStationTrailer) share: a
// trailer's `entries`, each a `tag` and the `offset` and `size` of its data, offsets
// counted from the start of the file. Pure; any thread.
namespace TrailerEntries {

template <typename Entry, typename Tag>
const Entry *firstWith(const QList<Entry> &entries, const Tag &tag)
{
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.tag == tag; });
    return found == entries.end() ? nullptr : &*found;
}

// Whether `is`, the trailer of an edited file, holds the entries of `was`, the original's,
// with the same tags in the same order, each with its old data but the first with the tag
// of `change` (a Change of its trailer's kind) with its data; true without `was`.
template <typename Trailer, typename Change>
bool same(QByteArrayView original, const std::optional<Trailer> &was, QByteArrayView edited, const std::optional<Trailer> &is,
          const std::optional<Change> &change)
{
    if (!was)
        return true;
    if (!is || is->entries.size() != was->entries.size())
        return false;
    const auto *changed = change ? firstWith(was->entries, change->tag) : nullptr;
    for (qsizetype i = 0; i < was->entries.size(); ++i) {
        const auto &a = was->entries[i], &b = is->entries[i];
        const QByteArrayView expected = &a == changed ? change->data : original.sliced(a.offset, a.size);
        if (a.tag != b.tag || edited.sliced(b.offset, b.size) != expected)
            return false;
    }
    return true;
}

} // namespace TrailerEntries
