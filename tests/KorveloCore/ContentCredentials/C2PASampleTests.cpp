#include "KorveloCore/ContentCredentials/Provenance.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "tests/KorveloCore/ContentCredentials/ReportCodes.h"
#include "tests/support/BigEndian.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestSigner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using Provenance::State;

namespace {

using BigEndian::be32;

// JUMBF superboxes labelled as a manifest store, each the only content of the one around
// it, deeper than any store nests.
QByteArray nestedStores(int depth)
{
    const QByteArray description = QByteArray("jumd") + QByteArray("c2pa\x00\x11\x00\x10\x80\x00\x00\xAA\x00\x38\x9B\x71", 16)
        + QByteArray("\x03" "c2pa", 5) + '\0';
    QByteArray box;
    for (int level = 0; level < depth; ++level)
        box = be32(quint32(8 + 4 + description.size() + box.size())) + "jumb" + be32(quint32(4 + description.size())) + description + box;
    return box;
}

// The file with its manifest store's APP11 segments replaced by one holding `store`.
QByteArray withStore(const QByteArray &jpeg, const QByteArray &store)
{
    QByteArray rebuilt = jpeg.left(2);
    qint64 at = 2;
    bool placed = false;
    for (const JpegSegments::Segment &segment : JpegSegments::walk(jpeg).segments) {
        if (segment.marker == JpegSegments::APP11) {
            if (!placed)
                rebuilt += JpegSegments::segment(JpegSegments::APP11, QByteArray("JP\x00\x01\x00\x00\x00\x01", 8) + store);
            placed = true;
        } else {
            rebuilt += jpeg.mid(segment.offset, segment.size);
        }
        at = segment.end();
    }
    return rebuilt + jpeg.mid(at);
}

// Where the manifest store's own box begins: after the first APP11 segment's header and
// its "JP", instance and sequence fields.
qint64 storeAt(const QByteArray &jpeg)
{
    for (const JpegSegments::Segment &segment : JpegSegments::walk(jpeg).segments) {
        if (segment.marker == JpegSegments::APP11)
            return segment.payloadOffset() + 8;
    }
    return -1;
}

QByteArray withLength(QByteArray jpeg, qint64 at, quint32 length)
{
    jpeg.replace(at, 4, be32(length));
    return jpeg;
}

} // namespace

// Credentials written by other signing software, with what it concludes of them; read with
// no trust anchors, so an intact file is at best untrusted.
TEST(C2PASamples, ReadAsTheirMakersConclude)
{
    const struct
    {
        const char *file;
        State state;
        QStringList successes;
        QStringList failures;
        QString signedAt;
        QString summary;
    } cases[] = {
        {"C.jpg", State::untrusted,
         {"timeStamp.validated", "claimSignature.insideValidity", "claimSignature.validated", "assertion.dataHash.match"},
         {"signingCredential.untrusted"}, QStringLiteral("2024-08-06T21:53:37+00:00"),
         QStringLiteral("Content Credentials intact, but the signer (C2PA Test Signing Cert (C2PA Signer)) isn't on a trust list")},
        {"XCA.jpg", State::invalid, {"timeStamp.validated", "claimSignature.insideValidity", "claimSignature.validated"},
         {"signingCredential.untrusted", "assertion.dataHash.mismatch"}, QStringLiteral("2024-08-06T21:53:37+00:00"),
         QStringLiteral("Content Credentials broken: the picture was changed after it was signed")},
        {"E-sig-CA.jpg", State::invalid, {"assertion.dataHash.match"}, {"claimSignature.mismatch", "signingCredential.untrusted"}, {},
         QStringLiteral("Content Credentials broken: the signature doesn't match what was signed")},
        {"ocsp.jpg", State::untrusted, {"timeStamp.validated", "claimSignature.insideValidity", "claimSignature.validated", "assertion.dataHash.match"},
         {"signingCredential.untrusted"}, QStringLiteral("2025-08-13T16:30:55+00:00"),
         QStringLiteral("Content Credentials intact, but the signer (Adobe Inc. (Adobe C2PA)) isn't on a trust list")},
    };
    QTemporaryDir dir;
    const QString settings = TestSigner::settings({});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(KORVELO_C2PA_SAMPLES)).filePath(QString::fromLatin1(c.file)), path));
        EXPECT_TRUE(Provenance::hasCredentials(path));
        const Provenance::Report report = Provenance::readWith(path, settings, settings);
        EXPECT_EQ(Provenance::toString(report.state), Provenance::toString(c.state)) << report.json.toStdString();
        const QStringList successes = codes(report, "success");
        const QStringList failures = codes(report, "failure");
        for (const QString &code : c.successes)
            EXPECT_TRUE(successes.contains(code)) << code.toStdString();
        EXPECT_FALSE(successes.contains(QStringLiteral("assertion.hashedURI.mismatch")));
        EXPECT_FALSE(failures.contains(QStringLiteral("assertion.hashedURI.mismatch")));
        EXPECT_EQ(failures.join(QLatin1Char(' ')), c.failures.join(QLatin1Char(' ')));
        EXPECT_EQ(report.signedAt, c.signedAt);
        EXPECT_EQ(report.summary(), c.summary);
    }
}

// Copies of every signed sample damaged where its manifest store lies: each is read as
// broken credentials, without a crash and without believing the length fields.
TEST(C2PASamples, DamagedCopiesReadAsDamaged)
{
    QTemporaryDir dir;
    const QString settings = TestSigner::settings({});
    const QStringList jpegs = QDir(QStringLiteral(KORVELO_C2PA_SAMPLES)).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    ASSERT_FALSE(jpegs.isEmpty());
    for (const QString &name : jpegs) {
        const QByteArray jpeg = TestFiles::contents(QDir(QStringLiteral(KORVELO_C2PA_SAMPLES)).filePath(name));
        const qint64 store = storeAt(jpeg);
        ASSERT_GT(store, 0) << name.toStdString();
        const quint32 declared = qFromBigEndian<quint32>(jpeg.constData() + store);
        const struct
        {
            const char *name;
            QByteArray file;
        } cases[] = {
            {"store cut short", withLength(jpeg, store, declared - 100)},
            {"store length past the end", withLength(jpeg, store, 0x7FFFFFF0)},
            {"description length past the store", withLength(jpeg, store + 8, declared + 1000)},
            {"a store inside itself", withStore(jpeg, nestedStores(400))},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(name.toStdString() + ": " + c.name);
            const QString path = dir.filePath(QStringLiteral("damaged-") + name);
            TestFiles::put(path, c.file);
            const Provenance::Report report = Provenance::readWith(path, settings, settings);
            EXPECT_EQ(Provenance::toString(report.state), QStringLiteral("invalid")) << report.problems.join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(report.summary().startsWith(QLatin1String("Content Credentials broken")));
        }
    }
}
