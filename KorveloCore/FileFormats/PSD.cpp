#include "KorveloCore/FileFormats/PSD.h"

#include "KorveloCore/Support/ByteReader.h"
#include "KorveloCore/Support/PixelBudget.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <vector>

namespace PSD {

namespace {

constexpr qint64 headerSize = 26;
constexpr qint64 mostSectionLength = qint64(1) << 29;

bool isResourceSignature(QByteArrayView data, qint64 at)
{
    static const QByteArrayView signatures[] = {"8BIM", "MeSa", "AgHg", "PHUT", "DCSR"};
    return std::any_of(std::begin(signatures), std::end(signatures),
                       [&](QByteArrayView s) { return ByteReader::hasBytes(data, at, s); });
}

// ---- the header and where the sections lie --------------------------------------------

struct Header
{
    int version = 1;
    int channels = 0;
    qint64 height = 0;
    qint64 width = 0;
    int depth = 0;
    int mode = 0;
};

std::optional<Header> header(QByteArrayView head)
{
    if (!ByteReader::hasBytes(head, 0, "8BPS"))
        return std::nullopt;
    const auto version = ByteReader::be16(head, 4);
    if (!version || (*version != 1 && *version != 2) || head.size() < headerSize)
        return std::nullopt;
    return Header{*version, *ByteReader::be16(head, 12), *ByteReader::be32(head, 14), *ByteReader::be32(head, 18),
                  *ByteReader::be16(head, 22), *ByteReader::be16(head, 24)};
}

// ---- the merged picture ---------------------------------------------------------------

enum Mode { Grayscale = 1, RGB = 3, CMYK = 4 };

int channelsFor(int mode)
{
    switch (mode) {
    case Grayscale:
        return 1;
    case RGB:
        return 3;
    case CMYK:
        return 4;
    default:
        return 0;
    }
}

// PackBits: a count byte n, then n + 1 literal bytes (n 0 to 127) or one byte repeated
// 1 - n times (n -127 to -1); -128 is skipped. Writes at most `row.size()` bytes.
bool unpackBits(QByteArrayView packed, std::vector<uchar> &row)
{
    size_t out = 0;
    qsizetype in = 0;
    while (out < row.size() && in < packed.size()) {
        const int n = static_cast<signed char>(packed[in++]);
        if (n >= 0) {
            const qsizetype count = std::min<qsizetype>(n + 1, packed.size() - in);
            const size_t copied = std::min<size_t>(size_t(count), row.size() - out);
            std::copy_n(reinterpret_cast<const uchar *>(packed.data()) + in, copied, row.begin() + qsizetype(out));
            out += copied;
            in += count;
        } else if (n != -128) {
            if (in >= packed.size())
                return false;
            const size_t repeat = std::min<size_t>(size_t(1 - n), row.size() - out);
            std::fill_n(row.begin() + qsizetype(out), repeat, static_cast<uchar>(packed[in++]));
            out += repeat;
        }
    }
    return out == row.size();
}

std::optional<std::uint64_t> widened(std::optional<std::uint32_t> value)
{
    return value ? std::optional<std::uint64_t>(*value) : std::nullopt;
}

QRgb pixelFrom(const uchar *c, int mode)
{
    switch (mode) {
    case Grayscale:
        return qRgb(c[0], c[0], c[0]);
    case RGB:
        return qRgb(c[0], c[1], c[2]);
    default:
        // Photoshop stores CMYK inverted: 255 means no ink.
        return qRgb(c[0] * c[3] / 255, c[1] * c[3] / 255, c[2] * c[3] / 255);
    }
}

// Where the merged image data begins: after the colour-mode data, the resources and the
// layers.
std::optional<qint64> imageDataOffset(QByteArrayView document, const Header &h)
{
    qint64 at = headerSize;
    for (int section = 0; section < 3; ++section) {
        // A large document's layer section has a 64-bit length.
        const int fieldSize = section == 2 && h.version == 2 ? 8 : 4;
        const auto length = fieldSize == 8 ? ByteReader::be64(document, at) : widened(ByteReader::be32(document, at));
        if (!length || *length > std::uint64_t(document.size() - at - fieldSize))
            return std::nullopt;
        at += fieldSize + qint64(*length);
    }
    return at;
}

// The channels' rows follow each other, each channel top to bottom: raw rows at a fixed
// length, run-length rows after a table of their byte counts. Keeps every `step`-th row
// and column of the first `channels` channels, one plane after the other.
std::optional<std::vector<uchar>> samplePlanes(QByteArrayView document, qint64 at, const Header &h, int channels,
                                               int step, QSize sampled)
{
    const auto compression = ByteReader::be16(document, at);
    if (!compression || (*compression != 0 && *compression != 1))
        return std::nullopt;
    const bool packed = *compression == 1;
    const int bytesPerSample = h.depth / 8;
    const qint64 rowBytes = h.width * bytesPerSample;
    const int countBytes = h.version == 2 ? 4 : 2;
    const qint64 rowCount = qint64(h.channels) * h.height;
    const qint64 table = at + 2;
    qint64 data = table + (packed ? rowCount * countBytes : 0);
    if (!ByteReader::fits(document, table, data - table))
        return std::nullopt;
    // A run of 128 equal bytes costs 2 bytes, so the rows cannot hold less than this: a
    // document claiming more rows than its bytes could hold is refused before allocating.
    const qint64 leastRowBytes = packed ? 2 * ((rowBytes + 127) / 128) : rowBytes;
    if (leastRowBytes <= 0 || rowCount > (document.size() - data) / leastRowBytes)
        return std::nullopt;
    std::vector<uchar> planes(size_t(sampled.width()) * size_t(sampled.height()) * size_t(channels));
    std::vector<uchar> row(static_cast<size_t>(rowBytes));
    for (int c = 0; c < channels; ++c) {
        for (qint64 y = 0; y < h.height; ++y) {
            const qint64 entry = table + (qint64(c) * h.height + y) * countBytes;
            const qint64 length = !packed ? rowBytes
                : countBytes == 4        ? qint64(*ByteReader::be32(document, entry))
                                         : qint64(*ByteReader::be16(document, entry));
            if (!ByteReader::fits(document, data, length))
                return std::nullopt;
            if (y % step == 0) {
                const QByteArrayView bytes = document.sliced(data, length);
                if (packed && !unpackBits(bytes, row))
                    return std::nullopt;
                const uchar *source = packed ? row.data() : reinterpret_cast<const uchar *>(bytes.data());
                uchar *target = &planes[(size_t(c) * size_t(sampled.height()) + size_t(y / step)) * size_t(sampled.width())];
                for (int x = 0; x < sampled.width(); ++x)
                    target[x] = source[size_t(x) * size_t(step) * size_t(bytesPerSample)];
            }
            data += length;
        }
    }
    return planes;
}

} // namespace

QImage mergedPicture(QByteArrayView document, int step)
{
    if (step < 1)
        return {};
    const auto h = header(document);
    if (!h || (h->depth != 8 && h->depth != 16) || channelsFor(h->mode) == 0 || h->channels < channelsFor(h->mode)
        || !PixelBudget::isPlausible(h->width, h->height, document.size()))
        return {};
    const auto at = imageDataOffset(document, *h);
    if (!at)
        return {};
    const int channels = channelsFor(h->mode);
    const QSize sampled(int((h->width + step - 1) / step), int((h->height + step - 1) / step));
    const auto planes = samplePlanes(document, *at, *h, channels, step, sampled);
    if (!planes)
        return {};
    QImage image(sampled, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const size_t planeSize = size_t(sampled.width()) * size_t(sampled.height());
    uchar c[4] = {};
    for (int y = 0; y < sampled.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < sampled.width(); ++x) {
            for (int k = 0; k < channels; ++k)
                c[k] = (*planes)[size_t(k) * planeSize + size_t(y) * size_t(sampled.width()) + size_t(x)];
            line[x] = pixelFrom(c, h->mode);
        }
    }
    return image;
}

namespace {

std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

const QSet<QString> &extensions()
{
    static const QSet<QString> set{QStringLiteral("psd"), QStringLiteral("psb")};
    return set;
}

bool isPSD(const QString &path)
{
    return extensions().contains(QFileInfo(path).suffix().toLower());
}

std::optional<Block> findResource(QByteArrayView section, qint64 sectionOffset, quint16 id)
{
    std::optional<Block> found;
    qint64 at = 0;
    while (ByteReader::fits(section, at, 12) && isResourceSignature(section, at)) {
        const quint16 blockId = *ByteReader::be16(section, at + 4);
        const qint64 nameLength = (qint64(static_cast<uchar>(section[at + 6])) + 2) & ~qint64(1);
        const auto size = ByteReader::be32(section, at + 6 + nameLength);
        if (!size)
            break;
        const qint64 data = at + 10 + nameLength;
        const qint64 next = data + qint64(*size) + (*size & 1);
        if (next > section.size())
            break;
        if (blockId == id)
            found = Block{sectionOffset + data, qint64(*size), sectionOffset + at, sectionOffset + next};
        at = next;
    }
    return found;
}

std::optional<Resources> resources(QIODevice &file)
{
    if (!file.seek(0))
        return std::nullopt;
    const QByteArray head = file.read(headerSize + 4);
    if (head.size() < headerSize + 4 || !header(head))
        return std::nullopt;
    const qint64 lengthOffset = 30 + qint64(*ByteReader::be32(head, headerSize));
    if (!file.seek(lengthOffset))
        return std::nullopt;
    const auto length = ByteReader::be32(file.read(4), 0);
    // Checked against what the file holds before reading: a reader allocates the length
    // it is asked for.
    if (!length || *length >= mostSectionLength || qint64(*length) > file.size() - file.pos())
        return std::nullopt;
    const QByteArray section = file.read(*length);
    if (section.size() != qint64(*length))
        return std::nullopt;
    return Resources{lengthOffset, qint64(*length), findResource(section, lengthOffset + 4, 0x0424)};
}

std::optional<QByteArray> resourceSection(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto found = resources(file);
    if (!found || !file.seek(found->lengthOffset + 4))
        return std::nullopt;
    const QByteArray section = file.read(found->length);
    return section.size() == found->length ? std::optional<QByteArray>(section) : std::nullopt;
}

std::optional<QString> xmp(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto found = resources(file);
    if (!found || !found->xmp || !file.seek(found->xmp->dataOffset))
        return std::nullopt;
    const QByteArray packet = file.read(found->xmp->dataSize);
    if (packet.size() != found->xmp->dataSize)
        return std::nullopt;
    return strictUtf8(packet);
}

std::optional<QSize> pictureSize(QByteArrayView document)
{
    const auto h = header(document);
    if (!h || !PixelBudget::isPlausible(h->width, h->height, document.size()))
        return std::nullopt;
    return QSize(int(h->width), int(h->height));
}

} // namespace PSD
