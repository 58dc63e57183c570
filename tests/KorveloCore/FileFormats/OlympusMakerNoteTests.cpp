#include "KorveloCore/FileFormats/OlympusMakerNote.h"

#include <QByteArray>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

namespace {

// An older Olympus maker note lying at `at` from the TIFF header: its directory holds the
// Equipment entry, whose directory holds the serial (out of line when longer than 4
// bytes), every offset counted from the TIFF header.
struct Note
{
    bool little = true;
    qint64 at = 1002;
    QByteArray serial = QByteArray("143008611") + QByteArray(22, ' ') + '\0';
    QByteArray signature = QByteArray("OLYMP\0\x02\0", 8);
    qint64 equipmentShift = 0; // added to the Equipment directory's offset
    qint64 serialShift = 0;    // added to the serial's offset
    quint16 serialEntries = 1;

    QByteArray u16(quint16 v) const
    {
        QByteArray b(2, '\0');
        little ? qToLittleEndian(v, b.data()) : qToBigEndian(v, b.data());
        return b;
    }
    QByteArray u32(quint32 v) const
    {
        QByteArray b(4, '\0');
        little ? qToLittleEndian(v, b.data()) : qToBigEndian(v, b.data());
        return b;
    }

    QByteArray bytes() const
    {
        const qint64 equipment = 8 + 2 + 12 + 4;
        const qint64 serialAt = equipment + 2 + 12 + 4;
        const QByteArray field = serial.size() <= 4 ? serial + QByteArray(4 - serial.size(), '\0')
                                                    : u32(quint32(at + serialAt + serialShift));
        QByteArray note = signature + u16(1) + u16(0x2010) + u16(7) + u32(quint32(serialAt + serial.size() - equipment))
            + u32(quint32(at + equipment + equipmentShift)) + u32(0);
        note += u16(serialEntries) + u16(0x0101) + u16(2) + u32(quint32(serial.size())) + field + u32(0);
        return serial.size() <= 4 ? note : note + serial;
    }
};

Note with(const std::function<void(Note &)> &change)
{
    Note n;
    change(n);
    return n;
}

} // namespace

TEST(OlympusMakerNote, SerialFromTheEquipmentDirectory)
{
    const struct
    {
        const char *name;
        Note note;
        std::optional<QString> serial;
    } cases[] = {
        {"little-endian, padded with blanks", Note(), QStringLiteral("143008611")},
        {"big-endian", with([](Note &n) { n.little = false; }), QStringLiteral("143008611")},
        {"short enough to stand in its entry", with([](Note &n) { n.serial = "A12"; }), QStringLiteral("A12")},
        {"only blanks", with([](Note &n) { n.serial = QByteArray(8, ' ') + '\0'; }), std::nullopt},
        {"the newer layout", with([](Note &n) { n.signature = QByteArray("OLYMPUS\0", 8); }), std::nullopt},
        {"Equipment before the note", with([](Note &n) { n.equipmentShift = -2000; }), std::nullopt},
        {"serial past the note's end", with([](Note &n) { n.serialShift = 10; }), std::nullopt},
        {"more entries than the note holds", with([](Note &n) { n.serialEntries = 0xFFFF; }), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OlympusMakerNote::serialNumber(c.note.bytes(), c.note.at, c.note.little), c.serial);
    }
}
