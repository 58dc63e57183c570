/*
 * Checks the size limit on sidecars from both sides: a file of exactly SidecarFile::largest bytes
 * is still read, and one byte more gives EFBIG. Each row puts a sidecar on disk and sends it
 * through the plain reader, the XMP reader and, where the size allows, the IPTC reader. The
 * sidecar carries three stars and a headline, so a reader that got through shows them and one that
 * refused shows an empty result. Refused files then go through a rewrite, which has to throw and
 * leave the size on disk as it was.
 */
#include "KorveloCore/Metadata/SidecarFile.h"

#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Photos/Photo.h"

#include "tests/support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

// A sidecar with three stars and a headline, padded with spaces after its end to `size`
// bytes, or stretched to `size` as a sparse file with nothing written past its packet.
QString sidecarOf(const QString &path, qint64 size, bool sparse)
{
    const ColorClasses classes({}, false);
    QString packet = XMP::patch(XMP::emptyPacket(), XMP::Fields{3, 0, false}, QStringLiteral("000000"), classes);
    packet = IPTC::patch(packet, {{QStringLiteral("Headline"), IPTC::Value(QStringLiteral("First dance"))}}, false);
    QByteArray bytes = packet.toUtf8();
    // The packet has to be shorter than `size`, because the padding is the difference between the
    // two. A sparse file skips this, so the gigabyte row never holds a gigabyte in memory.
    if (!sparse)
        bytes.append(QByteArray(size - bytes.size(), ' '));
    TestFiles::put(path, bytes);
    if (sparse)
        QFile::resize(path, size);
    return path;
}

} // namespace

TEST(SidecarFile, ASidecarPastSixteenMegabytesIsRefusedByEveryReaderAndWriter)
{
    QTemporaryDir dir;
    const ColorClasses classes({}, false);
    const struct
    {
        const char *name;
        qint64 size;
        bool sparse;
        bool read;
    } rows[] = {
        {"small", 4096, false, true},
        {"exactly 16 MB", SidecarFile::largest, false, true},
        {"a byte more", SidecarFile::largest + 1, false, false},
        {"a gigabyte", 1LL << 30, true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString sidecar = sidecarOf(dir.filePath(QString::fromLatin1(row.name) + ".XMP"), row.size, row.sparse);
        const Photo photo(dir.filePath(QString::fromLatin1(row.name) + ".CR3"), sidecar);

        EXPECT_EQ(SidecarFile::read(sidecar).error, row.read ? 0 : EFBIG);
        EXPECT_EQ(XMP::readFile(sidecar, classes).rating, row.read ? 3 : 0);
        // libxml2 itself refuses megabytes of padding: the headline is asked of the small one.
        if (row.size < 1 << 20) {
            EXPECT_EQ(IPTC::read(photo).value(QStringLiteral("Headline")), "First dance");
        }
        // Rows that can be read stop here, so the rewrite below runs just on files past the limit.
        if (row.read)
            continue;
        EXPECT_TRUE(IPTC::read(photo).isEmpty());
        try {
            // The callback returns a usable packet, so a rewrite that ignored the size would
            // succeed and reach ADD_FAILURE.
            XMP::rewriteSidecar(sidecar, std::nullopt, [](const std::optional<QString> &) { return XMP::emptyPacket(); });
            ADD_FAILURE() << "written";
        } catch (const XMP::WriteError &error) {
            EXPECT_EQ(error.reason(), XMP::WriteError::Reason::NotXMP);
            EXPECT_EQ(error.error(), EFBIG);
            EXPECT_EQ(QString::fromUtf8(error.what()),
                      "Left " + QFileInfo(sidecar).fileName() + " untouched: at more than 16 MB it is far larger than any XMP.");
        }
        EXPECT_EQ(QFileInfo(sidecar).size(), row.size);
    }
}
