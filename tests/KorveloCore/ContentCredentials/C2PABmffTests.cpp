/*
 * Reads whole video and HEIF files through Provenance and checks the report a user would get. The
 * files are a stored sample or ones that TestSigner signs on the spot; each is written to the
 * fixture's folder, read, then read again with a byte of its media data changed. The box helpers
 * find and overwrite lengths directly in the bytes, which lets the last test damage one box at a
 * time. Throughout, hasCredentials() has to agree with the full read that credentials are there,
 * even when they are broken.
 */
#include "KorveloCore/ContentCredentials/Provenance.h"
#include "tests/KorveloCore/ContentCredentials/FlippedByte.h"
#include "tests/KorveloCore/ContentCredentials/ReportCodes.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestSigner.h"
#include "tests/support/TestVideos.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Provenance::State;

namespace {

// Box lengths are big-endian. The casts keep bytes of 0x80 and up from being sign-extended, and
// the caller must make sure that four bytes follow "at".
quint32 be32At(const QByteArray &bytes, qsizetype at)
{
    return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16 | quint32(quint8(bytes[at + 2])) << 8
        | quint32(quint8(bytes[at + 3]));
}

// Works on its own copy of the bytes, so the original stays usable for the next case and calls can
// be nested to change two fields.
QByteArray withBe32(QByteArray bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * (3 - i)));
    return bytes;
}

// Where a top-level box of the type begins.
qsizetype topLevel(const QByteArray &file, const QByteArray &type)
{
    // A stored length of 0 or 1 isn't the box's real size, and 0 would keep the loop in place for
    // good, so each step is at least 8 bytes. The result is -1 when no box of the type is met.
    for (qsizetype at = 0; at + 8 <= file.size(); at += std::max<qsizetype>(be32At(file, at), 8)) {
        if (file.mid(at + 4, 4) == type)
            return at;
    }
    return -1;
}

// GoogleTest builds a new fixture for each test, so each has a temporary folder of its own and
// file names can repeat between tests. The folder goes away with the fixture.
class C2PABmff : public ::testing::Test
{
protected:
    // Returns the full path, so that a file can be written and read in a single expression.
    QString put(const QByteArray &bytes, const QString &name)
    {
        TestFiles::put(dir.filePath(name), bytes);
        return dir.filePath(name);
    }

    // The folder comes from a macro that the build has to define. The bytes are returned and not
    // the path, so tests change copies and leave the sample as it is.
    static QByteArray sample()
    {
        return TestFiles::contents(QDir(QStringLiteral(KORVELO_C2PA_SAMPLES)).filePath(QStringLiteral("video1.mp4")));
    }

    // The format must suit the file being signed. Make and model come back in the report joined as
    // "Apple iPhone 15 Pro", which shows that the assertions were read and not only the hash.
    static TestSigner::Options described(const QString &format)
    {
        TestSigner::Options options;
        options.format = format;
        options.assertions = {
            {QStringLiteral("c2pa.actions.v2"),
             QCborMap{{QStringLiteral("actions"), QCborArray{QCborMap{{QStringLiteral("action"), QStringLiteral("c2pa.created")}}}}}},
            {QStringLiteral("stds.exif"),
             QCborMap{{QStringLiteral("exif:Make"), QStringLiteral("Apple")}, {QStringLiteral("exif:Model"), QStringLiteral("iPhone 15 Pro")}}},
        };
        return options;
    }

    QTemporaryDir dir;
};

} // namespace

// A video signed by other software, read with no trust anchors: intact, and its hash leaves
// out more boxes than it must, which is worth saying but no fault.
TEST_F(C2PABmff, ReadsTheSampleVideoAndSeesItsPictureChange)
{
    // Without an anchor no signer can be trusted, so "untrusted" is the best state this file can
    // reach and the only failure allowed is the signer's.
    const QString settings = TestSigner::settings({});
    const QByteArray video = sample();
    const QString path = put(video, QStringLiteral("video1.mp4"));
    EXPECT_TRUE(Provenance::hasCredentials(path));
    // The same settings serve for both attempts, official and interim, so the second can't turn up
    // a trust that the first didn't find.
    const Provenance::Report report = Provenance::readWith(path, settings, settings);
    EXPECT_EQ(Provenance::toString(report.state), QStringLiteral("untrusted")) << report.json.toStdString();
    EXPECT_EQ(codes(report, "failure"), QStringList{QStringLiteral("signingCredential.untrusted")});
    EXPECT_TRUE(codes(report, "success").contains(QStringLiteral("assertion.bmffHash.match")));
    EXPECT_TRUE(codes(report, "informational").contains(QStringLiteral("assertion.bmffHash.additionalExclusionsPresent")));
    EXPECT_EQ(report.history, 2);

    const qsizetype mediaData = topLevel(video, "mdat");
    // topLevel() gives -1 for a missing box; the flip below would then hit byte 4999, somewhere
    // unrelated, and the test would prove nothing.
    ASSERT_GT(mediaData, 0);
    // 5000 bytes in is far past the box's header, so the box structure stays whole and only hashed
    // content differs.
    const Provenance::Report changed = Provenance::readWith(put(flipped(video, mediaData + 5000), QStringLiteral("changed.mp4")), settings, settings);
    EXPECT_EQ(Provenance::toString(changed.state), QStringLiteral("invalid"));
    EXPECT_TRUE(codes(changed, "failure").contains(QStringLiteral("assertion.bmffHash.mismatch"))) << changed.json.toStdString();
    EXPECT_EQ(changed.summary(), QStringLiteral("Content Credentials broken: the picture was changed after it was signed"));
}

TEST_F(C2PABmff, ReadsHeifFilesOurSignerSigned)
{
    const TestSigner signer;
    // The signer's own anchor makes its signatures trusted, so any other state in this test comes
    // from the file.
    const QString settings = TestSigner::settings(signer.anchorPem());
    const struct
    {
        const char *name;
        const char *format;
        bool av1;
    } cases[] = {{"signed.heic", "image/heic", false}, {"signed.avif", "image/avif", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixtures::HeifFields fields;
        fields.av1 = c.av1;
        const QString unsigned_ = Fixtures::writeHeic(dir.path(), QStringLiteral("plain-") + QString::fromLatin1(c.name), fields);
        EXPECT_FALSE(Provenance::hasCredentials(unsigned_));
        // Comparing the whole report, not just its state, shows that nothing else is filled in for
        // a file without credentials.
        EXPECT_EQ(Provenance::readWith(unsigned_, settings, settings), Provenance::Report(State::none));

        // The format is passed on for each case, since HEIC and AVIF share the box structure but
        // not the media type.
        const QByteArray file = signer.signBmff(TestFiles::contents(unsigned_), described(QString::fromLatin1(c.format)));
        const QString path = put(file, QString::fromLatin1(c.name));
        EXPECT_TRUE(Provenance::hasCredentials(path));
        const Provenance::Report report = Provenance::readWith(path, settings, settings);
        EXPECT_EQ(Provenance::toString(report.state), QStringLiteral("trusted")) << report.json.toStdString();
        EXPECT_EQ(report.camera, QStringLiteral("Apple iPhone 15 Pro"));
        EXPECT_TRUE(codes(report, "success").contains(QStringLiteral("assertion.bmffHash.match")));
        EXPECT_FALSE(codes(report, "informational").contains(QStringLiteral("assertion.bmffHash.additionalExclusionsPresent")))
            << "our signer excludes nothing beyond what the standard requires";

        // The picture's coded data lies in the last box, "mdat".
        const Provenance::Report changed = Provenance::readWith(put(flipped(file, file.size() - 3), QStringLiteral("changed-") + QString::fromLatin1(c.name)),
                                                                settings, settings);
        // The summary has to name the changed picture as the reason, not merely say that something
        // is broken.
        EXPECT_EQ(changed.summary(), QStringLiteral("Content Credentials broken: the picture was changed after it was signed"))
            << changed.json.toStdString();
    }
}

// An update manifest in a box of its own at the file's end: read with the manifest it
// updates, whose hash still binds the picture.
TEST_F(C2PABmff, ReadsAnUpdateBoxWithTheManifestItUpdates)
{
    const TestSigner signer;
    const QString settings = TestSigner::settings(signer.anchorPem());
    TestSigner::Options options = described(QStringLiteral("image/heic"));
    // Makes the signer add a second manifest that updates the first, hence the history of 2 below.
    options.update = true;
    const QByteArray file = signer.signBmff(TestFiles::contents(Fixtures::writeHeic(dir.path(), QStringLiteral("plain.heic"))), options);
    const QString path = put(file, QStringLiteral("updated.heic"));
    EXPECT_TRUE(Provenance::hasCredentials(path));
    const Provenance::Report report = Provenance::readWith(path, settings, settings);
    EXPECT_EQ(Provenance::toString(report.state), QStringLiteral("trusted")) << report.json.toStdString();
    EXPECT_EQ(report.history, 2);
    // The title is the test signer's own and doesn't follow the file type: it ends in .jpg
    // although this is a HEIC file.
    EXPECT_EQ(report.ingredients, QStringList{QStringLiteral("signed.jpg (parent of)")});
    const qsizetype mediaData = topLevel(file, "mdat");
    // 20 bytes from the box's start is 12 bytes into the coded data, behind the 8-byte header. The
    // update has no hash of the picture, so this change can only be found through the parent's.
    EXPECT_EQ(Provenance::readWith(put(flipped(file, mediaData + 20), QStringLiteral("changed.heic")), settings, settings).summary(),
              QStringLiteral("Content Credentials broken: the picture was changed after it was signed"));
}

// An update manifest over a signed video, with the manifests it brings in a box of their
// own: the video is checked against the parent ingredient's BMFF hash, not against a
// component's binding that lies between them in the store.
TEST_F(C2PABmff, AnUpdatedVideoIsCheckedAgainstItsParentsBinding)
{
    const TestSigner signer;
    const QString settings = TestSigner::settings(signer.anchorPem());
    const QString plain = dir.filePath(QStringLiteral("plain.mp4"));
    TestVideos::plain(plain, QStringLiteral("teal"), {32, 24}, 0.3);
    // The second round puts a component's manifest between parent and update, which raises the
    // history from 2 to 3. A reader that simply took the neighbouring manifest's binding would
    // pass the first round and fail this one.
    for (const bool component : {false, true}) {
        SCOPED_TRACE(component ? "a component's manifest between" : "the parent's manifest alone");
        TestSigner::Options options = described(QStringLiteral("video/mp4"));
        options.update = true;
        options.componentBeforeUpdate = component;
        const QByteArray file = signer.signBmff(TestFiles::contents(plain), options);
        const Provenance::Report report = Provenance::readWith(put(file, QStringLiteral("updated.mp4")), settings, settings);
        EXPECT_EQ(Provenance::toString(report.state), QStringLiteral("trusted")) << report.json.toStdString();
        EXPECT_EQ(report.history, component ? 3 : 2);
        EXPECT_TRUE(codes(report, "success").contains(QStringLiteral("assertion.bmffHash.match")));
        // The box is looked up again in each round, because the signed bytes differ with the
        // manifests they carry.
        const qsizetype mediaData = topLevel(file, "mdat");
        EXPECT_EQ(Provenance::readWith(put(flipped(file, mediaData + 20), QStringLiteral("changed.mp4")), settings, settings).summary(),
                  QStringLiteral("Content Credentials broken: the picture was changed after it was signed"));
    }
}

// Damage to the boxes never crashes the reader, and the quick check agrees with it: a file
// whose credentials are there reads as broken, not as having none.
TEST_F(C2PABmff, DamagedCopiesReadAsBroken)
{
    const TestSigner signer;
    const QString settings = TestSigner::settings(signer.anchorPem());
    const QByteArray heic = signer.signBmff(TestFiles::contents(Fixtures::writeHeic(dir.path(), QStringLiteral("plain.heic"))),
                                            described(QStringLiteral("image/heic")));
    const QByteArray video = sample();
    const qsizetype box = topLevel(video, "uuid");
    // The sum is 45 bytes and holds only for this layout of the sample's box; the checks for
    // "jumb" below stop the test if another sample is put in its place.
    const qsizetype store = box + 8 + 16 + 4 + 9 + 8; // past the box's header, type, version, purpose and offset
    // The store's first child starts 8 bytes in and gives its own length there. Adding that length
    // leads to the next child, the first manifest.
    const qsizetype firstManifest = store + 8 + be32At(video, store + 8); // past the store's description box
    ASSERT_EQ(video.mid(store + 4, 4), "jumb");
    ASSERT_EQ(video.mid(firstManifest + 4, 4), "jumb");
    // The same step inside "moov": past its header, then past its first child, which lands on the
    // first track.
    const qsizetype movieHeaderEnd = topLevel(video, "moov") + 8 + be32At(video, topLevel(video, "moov") + 8); // the first track
    ASSERT_EQ(video.mid(movieHeaderEnd + 4, 4), "trak");
    // Beyond the end of these files, yet still positive as a signed 32-bit number, so it can't be
    // rejected merely for being negative.
    const quint32 past = 0x7FFFFFF0;
    // Each case damages one thing. A child given its parent's length must run past the parent, as
    // the parent's header comes first. A length of 1 says that a 64-bit length follows the type,
    // so the value written at offset 8 fills its upper half. A "meta" length of 20 cuts the box
    // short, leaving its contents outside.
    const struct
    {
        const char *name;
        QByteArray file;
        const char *suffix;
    } cases[] = {
        {"cut inside the C2PA box", video.left(box + 300), "mp4"},
        {"cut inside the movie box", video.left(topLevel(video, "moov") + 100), "mp4"},
        {"cut inside the media data", video.left(video.size() - 1000), "mp4"},
        {"C2PA box past the end", withBe32(video, box, past), "mp4"},
        {"store past its box", withBe32(video, store, past), "mp4"},
        {"manifest as long as the store holding it", withBe32(video, firstManifest, be32At(video, store)), "mp4"},
        {"movie box past the end", withBe32(video, topLevel(video, "moov"), past), "mp4"},
        {"track as long as the movie box holding it", withBe32(video, movieHeaderEnd, be32At(video, topLevel(video, "moov"))), "mp4"},
        {"media data past the end", withBe32(video, topLevel(video, "mdat"), past), "mp4"},
        {"a 64-bit length past the end", withBe32(withBe32(video, topLevel(video, "mdat"), 1), topLevel(video, "mdat") + 8, past), "mp4"},
        {"HEIF cut inside its media data", heic.left(heic.size() - 20), "heic"},
        {"HEIF C2PA box past the end", withBe32(heic, topLevel(heic, "uuid"), past), "heic"},
        {"HEIF item information past its box", withBe32(heic, topLevel(heic, "meta"), 20), "heic"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The suffix has to follow the case, since video and HEIF copies go through the same loop;
        // each copy is read before the next is written.
        const QString path = put(c.file, QStringLiteral("damaged.") + QString::fromLatin1(c.suffix));
        const Provenance::Report report = Provenance::readWith(path, settings, settings);
        EXPECT_EQ(Provenance::toString(report.state), QStringLiteral("invalid")) << report.json.toStdString();
        EXPECT_FALSE(report.problems.isEmpty());
        // The quick check must still say yes, or a damaged file would pass for one that never had
        // credentials.
        EXPECT_TRUE(Provenance::hasCredentials(path));
    }
}
