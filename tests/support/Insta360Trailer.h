#pragma once

// Builds files that end like an Insta360 recording: payload records, each followed by
// its 6-byte header, then the 72-byte tail with the trailer's length and signature.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace Insta360Trailer {

inline QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xff);
    return bytes;
}

// The low `bytes` bytes of `value`, least significant first.
inline QByteArray littleEndian(quint64 value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[i] = char(value >> (8 * i));
    return out;
}

inline QByteArray varint(quint64 value)
{
    QByteArray bytes;
    do {
        const char low = char(value & 0x7f);
        value >>= 7;
        bytes.append(value ? char(low | 0x80) : low);
    } while (value);
    return bytes;
}

inline QByteArray textField(quint64 number, const QByteArray &text)
{
    return varint(number << 3 | 2) + varint(quint64(text.size())) + text;
}

inline QByteArray header(quint8 id, quint32 payloadSize)
{
    return QByteArray(1, '\0') + char(id) + littleEndian32(payloadSize);
}

inline QByteArray tail(quint32 trailerLength)
{
    return QByteArray(32, '\0') + littleEndian32(trailerLength) + QByteArray(4, '\0')
           + QByteArray("8db42d694ccc418790edff439fe026bf");
}

// The record block (records then tail) for `records`, in order (the last lies nearest the end).
inline QByteArray block(const QList<std::pair<quint8, QByteArray>> &records)
{
    QByteArray bytes;
    for (const auto &[id, payload] : records)
        bytes += payload + header(id, quint32(payload.size()));
    return bytes + tail(quint32(bytes.size() + 72));
}

inline void write(const QString &path, const QList<std::pair<quint8, QByteArray>> &records,
                  const QByteArray &movie = QByteArray("....movie data...."))
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(movie + block(records));
}

// A Mei calibration of two lenses side by side on a picture `width` wide and half as
// high, each centred on its half, one looking ahead and one behind.
inline QByteArray sideBySideCalibration(int width)
{
    QStringList pieces(40, QStringLiteral("0"));
    pieces[0] = "2";
    for (int b : {0, 19}) {
        pieces[1 + b] = "1";                        // mirror parameter
        pieces[2 + b] = pieces[3 + b] = "100";      // focal lengths
        pieces[5 + b] = QString::number(width / 4); // centre row
        pieces[17 + b] = QString::number(width);
    }
    pieces[4] = QString::number(width / 4);
    pieces[23] = QString::number(width * 3 / 4);
    pieces[39] = QString::number(3 << 16); // the Mei model
    return pieces.join('_').toUtf8();
}

} // namespace Insta360Trailer
