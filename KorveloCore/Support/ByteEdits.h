#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// A file's new content described as its old bytes with a few ranges replaced. A metadata
// edit touches some hundred bytes of a file of many megabytes: the image data is never
// copied in memory, and what changed is explicit for the checks that follow. A value
// type; any thread.
class ByteEdits
{
public:
    struct Replacement
    {
        qint64 offset = 0; // in the old bytes
        qint64 length = 0; // of the old bytes replaced; 0 inserts
        QByteArray bytes;
    };

    ByteEdits() = default;
    // Edits of one replacement.
    ByteEdits(qint64 offset, qint64 length, QByteArray bytes) : m_replacements{Replacement{offset, length, std::move(bytes)}} {}

    // Insertions at one offset keep the order they were given in. A range that overlaps one
    // already replaced is refused (false, the edits left as they were): its bytes would be
    // written twice and shift everything after them.
    [[nodiscard]] bool replace(qint64 offset, qint64 length, QByteArray bytes);
    [[nodiscard]] bool insert(qint64 offset, QByteArray bytes) { return replace(offset, 0, std::move(bytes)); }

    // In offset order.
    const QList<Replacement> &replacements() const { return m_replacements; }
    bool isEmpty() const { return m_replacements.isEmpty(); }

    qint64 newSize(qint64 oldSize) const;
    QByteArray applied(QByteArrayView old) const;
    // The pieces of the new content in order: views into `old` and into the replacements.
    QList<QByteArrayView> pieces(QByteArrayView old) const;

private:
    QList<Replacement> m_replacements;
};

// Edits that store a metadata packet, with the packet's bytes as a reader of the edited
// file will find them (padded, or joined from pieces).
struct PacketEdit
{
    ByteEdits edits;
    QByteArray readBack;
};
