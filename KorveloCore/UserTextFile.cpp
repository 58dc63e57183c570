#include "KorveloCore/UserTextFile.h"

#include <QStringDecoder>
#include <QtEndian>

namespace UserTextFile {

namespace {

// Odd lengths and unpaired surrogates are refused rather than patched with replacement
// characters: such a file is not the UTF-16 its mark claims.
std::optional<QString> decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar *unit = reinterpret_cast<const uchar *>(bytes.data()) + 2 * i;
        text[i] = QChar(bigEndian ? qFromBigEndian<quint16>(unit) : qFromLittleEndian<quint16>(unit));
    }
    if (!text.isValidUtf16())
        return std::nullopt;
    return text;
}

std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> decode(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return decodeUtf16(QByteArrayView(bytes).sliced(2), false);
    if (bytes.startsWith("\xFE\xFF"))
        return decodeUtf16(QByteArrayView(bytes).sliced(2), true);
    if (std::optional<QString> text = decodeUtf8(bytes))
        return text;
    return std::nullopt;
}

} // namespace UserTextFile
