/*
 * Reads signed JPEG, PNG, WebP and TIFF files through Provenance and compares state, problems,
 * summary and details with what the signing options call for. TestSigner makes each file in
 * memory, put() writes it out, and readWith() reads it with two sets of settings: the official one
 * first, then the interim one if the signer is untrusted. Many tests change one byte of a good
 * file, so the position must be outside the manifest store for the picture to be blamed. Two tests
 * also run a reference reader over the same files and compare its status codes with ours.
 */
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/ContentCredentials/Provenance.h"
#include "tests/support/Fixtures.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/ReferenceC2PA.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestSigner.h"
#include "tests/support/TiffIfd.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QTimeZone>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>
#include <gtest/gtest.h>

using Provenance::State;

namespace {

// Holds the unsigned pictures, the signing options and a temporary folder that lasts for one test.
class C2PAReader : public ::testing::Test
{
protected:
    // Cases that keep the default name share one path, one after another, so each file must be
    // read before the next is put there.
    QString put(const QByteArray &bytes, const QString &name = QStringLiteral("signed.jpg"))
    {
        TestFiles::put(dir.filePath(name), bytes);
        return dir.filePath(name);
    }

    // A small picture keeps the store the larger part of the signed file, which the test that cuts
    // a file in half relies on.
    static QByteArray picture() { return Fixtures::encodeJpeg({32, 24}, Qt::darkCyan); }

    // Encoded in memory through a QBuffer, which writes straight into the returned array. The
    // tests need only a well-formed chunk layout, not any particular picture.
    static QByteArray png()
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(16, 16, QImage::Format_RGB32).save(&buffer, "PNG");
        return png;
    }

    // Each value comes back in the report: make and model as the camera, the agent behind its
    // action, the title as an ingredient. Only the first action names an agent, so both forms are
    // covered. The ingredient refers to no manifest of its own and so adds nothing to the history.
    static TestSigner::Options described()
    {
        TestSigner::Options options;
        const QCborMap agent{{QStringLiteral("name"), QStringLiteral("Korvelo")}, {QStringLiteral("version"), QStringLiteral("0.1")}};
        options.assertions = {
            {QStringLiteral("c2pa.actions.v2"),
             QCborMap{{QStringLiteral("actions"),
                       QCborArray{QCborMap{{QStringLiteral("action"), QStringLiteral("c2pa.cropped")}, {QStringLiteral("softwareAgent"), agent}},
                                  QCborMap{{QStringLiteral("action"), QStringLiteral("c2pa.resized.proportional")}}}}}},
            {QStringLiteral("stds.exif"),
             QCborMap{{QStringLiteral("exif:Make"), QStringLiteral("Canon")}, {QStringLiteral("exif:Model"), QStringLiteral("EOS R5")}}},
            {QStringLiteral("c2pa.ingredient.v3"),
             QCborMap{{QStringLiteral("dc:title"), QStringLiteral("IMG_0001.CR3")}, {QStringLiteral("relationship"), QStringLiteral("parentOf")}}},
        };
        return options;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(C2PAReader, TrustsEachSignatureAlgorithmFromAnAnchor)
{
    // One key for each signature algorithm, with RSA twice: once as a general key and once as a
    // key limited to PSS, which certificates mark differently.
    const struct
    {
        const char *name;
        TestSigner::Key key;
    } cases[] = {
        {"ES256", TestSigner::Key::p256}, {"ES384", TestSigner::Key::p384}, {"ES512", TestSigner::Key::p521},
        {"PS256", TestSigner::Key::rsaPss}, {"PS256, key for PSS only", TestSigner::Key::rsaPssOnly},
        {"Ed25519", TestSigner::Key::ed25519},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first name is the organisation and the second the person; the summary shows the
        // second in brackets.
        const TestSigner signer(c.key, QStringLiteral("Studio Nord"), QStringLiteral("Anna Berg"));
        const QString settings = TestSigner::settings(signer.anchorPem());
        TestSigner::Options options = described();
        // Given in UTC, so the expected text ends in +00:00 wherever the test runs. The odd seven
        // seconds show that the time is carried over to the second.
        options.timeStamp = QDateTime(QDate(2026, 5, 1), QTime(10, 0, 7), QTimeZone::utc());
        const QString path = put(signer.signJpeg(picture(), options));
        EXPECT_TRUE(Provenance::hasCredentials(path));
        // The JPEG check and the general one are separate entry points and have to agree on the
        // same file.
        EXPECT_TRUE(Provenance::jpegHasJUMBFPublic(path));
        const Provenance::Report report = Provenance::readWith(path, settings, settings);
        EXPECT_EQ(report.state, State::trusted) << report.json.toStdString();
        EXPECT_EQ(report.summary(), QStringLiteral("Content Credentials: signed by Studio Nord (Anna Berg)"));
        EXPECT_EQ(report.signedAt, QStringLiteral("2026-05-01T10:00:07+00:00"));
        EXPECT_EQ(report.generator, QStringLiteral("Korvelo 0.1"));
        EXPECT_EQ(report.camera, QStringLiteral("Canon EOS R5"));
        // Actions lose their "c2pa." prefix, and the agent's name follows in brackets only where
        // the action has one.
        EXPECT_EQ(report.actions, (QStringList{QStringLiteral("cropped (Korvelo)"), QStringLiteral("resized.proportional")}));
        EXPECT_EQ(report.ingredients, QStringList{QStringLiteral("IMG_0001.CR3 (parent of)")});
        EXPECT_EQ(report.history, 1);
        EXPECT_TRUE(report.problems.isEmpty());
    }
}

// Puts one fault at a time into a JPEG and checks what the user is told. The good files among the
// cases show that an unusual form, such as a store split into many segments, isn't taken for a
// fault.
TEST_F(C2PAReader, FindsWhatIsWrong)
{
    const TestSigner signer;
    // Made with the same default names as the first signer but with keys of its own, so only the
    // anchor can tell the two apart.
    const TestSigner stranger;
    const QString trusting = TestSigner::settings(signer.anchorPem());
    const QString strange = TestSigner::settings(stranger.anchorPem());
    const QByteArray signed_ = signer.signJpeg(picture());
    QByteArray changed = signed_;
    // The last two bytes of a JPEG are its end marker, so ten from the end avoids it. Flipping one
    // bit guarantees a different byte, which writing a fixed value would not.
    changed[changed.size() - 10] = char(changed[changed.size() - 10] ^ 0x01); // in the image data
    TestSigner::Options brokenSignature;
    brokenSignature.brokenSignature = true;
    TestSigner::Options alteredAssertion = described();
    alteredAssertion.wrongAssertionHash = true;
    TestSigner::Options split = described();
    // So small a payload spreads the store over many APP11 segments, and the reader must join them
    // in order before it can decode anything.
    split.segmentPayload = 120;
    QByteArray damagedStore = signed_;
    // The first "jumb" is the outer box's type, and the inner box's 4-byte length starts right
    // after it, at +4. Its third byte is at +6, so 0x7F there makes the length at least 32512.
    damagedStore[signed_.indexOf("jumb") + 6] = char(0x7F); // the description box's length

    // An empty firstProblem means that no problem is expected. In the two cases about the
    // certificate's use, the settings' last argument lists the permitted uses: document signing
    // alone rules out the e-mail certificate, while adding e-mail protection lets it through.
    // Lines starting with # are comments there.
    const struct
    {
        const char *name;
        QByteArray file;
        QString settings;
        State state;
        QString firstProblem;
        QString summary;
    } cases[] = {
        {"signed by an authority not on the list", signed_, strange, State::untrusted,
         QStringLiteral("signingCredential.untrusted: signing certificate untrusted"),
         QStringLiteral("Content Credentials intact, but the signer (Korvelo Test (Test Signer)) isn't on a trust list")},
        {"picture changed after signing", changed, trusting, State::invalid,
         QStringLiteral("assertion.dataHash.mismatch: asset hash does not match"),
         QStringLiteral("Content Credentials broken: the picture was changed after it was signed")},
        {"broken signature", signer.signJpeg(picture(), brokenSignature), trusting, State::invalid,
         QStringLiteral("claimSignature.mismatch: claim signature is not valid"),
         QStringLiteral("Content Credentials broken: the signature doesn't match what was signed")},
        {"assertion changed after signing", signer.signJpeg(picture(), alteredAssertion), trusting, State::invalid,
         QStringLiteral("assertion.hashedURI.mismatch: hash does not match assertion data"),
         QStringLiteral("Content Credentials broken: part of the record was changed after it was signed")},
        {"store split over many segments", signer.signJpeg(picture(), split), trusting, State::trusted, {},
         QStringLiteral("Content Credentials: signed by Korvelo Test (Test Signer)")},
        {"signing certificate for another use", signed_,
         TestSigner::settings(signer.anchorPem(), {}, "# document signing\n1.3.6.1.5.5.7.3.36\n"), State::invalid,
         QStringLiteral("signingCredential.invalid: signing certificate invalid"),
         QStringLiteral("Content Credentials broken: signingCredential.invalid")},
        {"signing certificate for e-mail", signed_, TestSigner::settings(signer.anchorPem(), {}, "1.3.6.1.5.5.7.3.36\n1.3.6.1.5.5.7.3.4"),
         State::trusted, {}, QStringLiteral("Content Credentials: signed by Korvelo Test (Test Signer)")},
        {"no manifest store", picture(), trusting, State::none, {}, QStringLiteral("No Content Credentials")},
        {"undecodable store", damagedStore, trusting, State::invalid,
         QStringLiteral("InvalidClaim: the manifest store can't be decoded"),
         QStringLiteral("Content Credentials broken: InvalidClaim")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both attempts get the same settings, so the interim list can't lift an untrusted signer
        // to another state.
        const Provenance::Report report = Provenance::readWith(put(c.file), c.settings, c.settings);
        EXPECT_EQ(report.state, c.state) << report.json.toStdString();
        // value(0) gives an empty string for an empty list, so cases without problems need no
        // branch of their own.
        EXPECT_EQ(report.problems.value(0), c.firstProblem);
        EXPECT_EQ(report.summary(), c.summary);
    }
}

TEST_F(C2PAReader, JudgesTheCertificateWhenTheTimeStampSaysItSigned)
{
    // Taken once, so that the certificate's end and all the stamps are measured from the same
    // moment and the test doesn't depend on the calendar.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The certificate ran out 30 days ago. Judged today it has expired; only proof of an earlier
    // signature can save it.
    const TestSigner lapsed(TestSigner::Key::p256, QStringLiteral("Korvelo Test"), QStringLiteral("Test Signer"), now.addDays(-30));
    const QString settings = TestSigner::settings(lapsed.anchorPem());
    // "elsewhere" makes a stamp that belongs to other content, and the last flag chooses the newer
    // of the two stamp forms.
    const auto stamped = [](const QDateTime &time, bool elsewhere, bool secondGeneration = false) {
        TestSigner::Options options;
        options.timeStamp = time;
        options.timeStampElsewhere = elsewhere;
        options.timeStampV2 = secondGeneration;
        return options;
    };
    // With the end at day -30, a stamp from day -60 falls within the certificate's life and one
    // from day -10 after it. The late stamp still dates the signature, because the stamp itself is
    // sound; a stamp of something else gives no date at all.
    const struct
    {
        const char *name;
        TestSigner::Options options;
        State state;
        QString firstProblem;
        bool dated;
    } cases[] = {
        {"stamped while valid", stamped(now.addDays(-60), false), State::trusted, {}, true},
        {"not stamped", TestSigner::Options(), State::invalid, QStringLiteral("signingCredential.expired: signing certificate expired"), false},
        {"stamped after it lapsed", stamped(now.addDays(-10), false), State::invalid,
         QStringLiteral("signingCredential.expired: signing certificate expired"), true},
        {"second-generation stamp while valid", stamped(now.addDays(-60), false, true), State::trusted, {}, true},
        // A stamp that proves nothing is only noted: the certificate is then judged today.
        {"stamp of another claim", stamped(now.addDays(-60), true), State::invalid,
         QStringLiteral("signingCredential.expired: signing certificate expired"), false},
        {"second-generation stamp of another signature", stamped(now.addDays(-60), true, true), State::invalid,
         QStringLiteral("signingCredential.expired: signing certificate expired"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Provenance::Report report = Provenance::readWith(put(lapsed.signJpeg(picture(), c.options)), settings, settings);
        // Compared as text, so that a failure prints the states' names.
        EXPECT_EQ(Provenance::toString(report.state), Provenance::toString(c.state)) << report.json.toStdString();
        EXPECT_EQ(report.problems.value(0), c.firstProblem);
        // signedAt is filled from a stamp that holds, whatever the verdict on the certificate.
        EXPECT_EQ(!report.signedAt.isEmpty(), c.dated);
    }
}

TEST_F(C2PAReader, ATimeStampThatProvesNothingIsOnlyNoted)
{
    const TestSigner signer;
    const QString settings = TestSigner::settings(signer.anchorPem());
    // Both forms of the stamp have to be treated alike; the trace shows the name of the header
    // each one is kept in.
    for (const bool secondGeneration : {false, true}) {
        SCOPED_TRACE(secondGeneration ? "sigTst2" : "sigTst");
        TestSigner::Options options;
        options.timeStamp = QDateTime(QDate(2026, 5, 1), QTime(10, 0), QTimeZone::utc());
        options.timeStampV2 = secondGeneration;
        options.timeStampMalformed = true;
        const Provenance::Report report = Provenance::readWith(put(signer.signJpeg(picture(), options)), settings, settings);
        // The signer's certificate is valid today, so it needs no stamp to be trusted. The
        // malformed one is listed among the notes, leaves the failures empty and gives no signing
        // time.
        EXPECT_EQ(Provenance::toString(report.state), QStringLiteral("trusted")) << report.json.toStdString();
        EXPECT_TRUE(report.failures.isEmpty()) << report.failures.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(report.informational.contains(QStringLiteral("timeStamp.malformed")));
        EXPECT_TRUE(report.signedAt.isEmpty());
    }
}

// No digest is assumed: hashes whose algorithm nothing names can't be checked.
TEST_F(C2PAReader, HashAlgorithmNamedNowhereIsUnsupported)
{
    const TestSigner signer;
    const QString settings = TestSigner::settings(signer.anchorPem());
    TestSigner::Options options;
    // Leaves the hash algorithm unstated throughout the manifest, so there is nothing the reader
    // could fall back on.
    options.unnamedHashAlgorithm = true;
    const Provenance::Report report = Provenance::readWith(put(signer.signJpeg(picture(), options)), settings, settings);
    EXPECT_EQ(Provenance::toString(report.state), QStringLiteral("invalid")) << report.json.toStdString();
    EXPECT_TRUE(report.failures.contains(QStringLiteral("algorithm.unsupported")));
    // A hash that couldn't be computed must not be reported as one that differs: that would accuse
    // the file of having been changed.
    for (const QString &code : report.failures)
        EXPECT_FALSE(code.contains(QLatin1String("mismatch"))) << code.toStdString();
}

TEST_F(C2PAReader, SaysAPreReleaseManifestCantBeChecked)
{
    const TestSigner signer;
    const QString settings = TestSigner::settings(signer.anchorPem());
    TestSigner::Options draft;
    draft.manifestLabel = QStringLiteral("cb.adobe_1"); // labelled as the drafts before the standard did
    const QString path = put(signer.signJpeg(picture(), draft));
    const Provenance::Report report = Provenance::readWith(path, settings, settings);
    // The state is "none" because nothing was judged, neither good nor bad. The prerelease flag
    // sets this apart from a file with no manifest, and hasCredentials() still says yes.
    EXPECT_EQ(Provenance::toString(report.state), QStringLiteral("none")) << report.json.toStdString();
    EXPECT_TRUE(report.prerelease);
    EXPECT_EQ(report.summary(), QStringLiteral("No Content Credentials that can be checked: the file carries a pre-release manifest"));
    EXPECT_TRUE(Provenance::hasCredentials(path)) << "still kept from rewrites";
}

// Covers which data hash counts: the one listed by the claim or, for an update manifest, the one
// listed by its parent's claim. Each case has a hash in the file; what differs is whether the
// reader may use it.
TEST_F(C2PAReader, ChecksTheFileAgainstTheDataHashTheClaimLists)
{
    const TestSigner signer;
    const QString settings = TestSigner::settings(signer.anchorPem());
    TestSigner::Options update;
    // The update comes on top of an ordinary signed manifest, so the history of such a file is 2.
    update.update = true;
    QByteArray updatedThenChanged = signer.signJpeg(picture(), update);
    // The change comes after both signatures, so the two manifests themselves stay whole and only
    // the comparison with the picture can fail.
    updatedThenChanged[updatedThenChanged.size() - 10] = char(updatedThenChanged[updatedThenChanged.size() - 10] ^ 0x01);
    TestSigner::Options unlisted;
    // The data hash is in the store but the claim doesn't name it. It isn't covered by the
    // signature, so the reader must treat it as missing.
    unlisted.unlistedBinding = true;
    TestSigner::Options overlapping;
    // Stretches an excluded range by two bytes so that it runs into another one; ranges that
    // overlap are refused before anything is compared.
    overlapping.exclusionOverhang = 2;
    const struct
    {
        const char *name;
        QByteArray file;
        State state;
        QString firstProblem;
        qint64 history;
    } cases[] = {
        {"update manifest", signer.signJpeg(picture(), update), State::trusted, {}, 2},
        {"update manifest, picture changed since", updatedThenChanged, State::invalid,
         QStringLiteral("assertion.dataHash.mismatch: asset hash does not match"), 2},
        {"data hash the claim doesn't list", signer.signJpeg(picture(), unlisted), State::invalid,
         QStringLiteral("claim.hardBindings.missing: no data hash of the file"), 1},
        {"overlapping exclusions", signer.signJpeg(picture(), overlapping), State::invalid,
         QStringLiteral("assertion.dataHash.malformed: exclusions out of range"), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Provenance::Report report = Provenance::readWith(put(c.file), settings, settings);
        EXPECT_EQ(Provenance::toString(report.state), Provenance::toString(c.state)) << report.json.toStdString();
        EXPECT_EQ(report.problems.value(0), c.firstProblem);
        EXPECT_EQ(report.history, c.history);
    }
}

// An update manifest, added after the file was signed, has no binding of its own: the file
// is checked against its parent ingredient's binding, though the store has grown where it
// lies since, and never against another manifest of the store (a component's binds
// another file).
TEST_F(C2PAReader, AnUpdateManifestIsCheckedAgainstItsParentsBinding)
{
    const TestSigner signer;
    const QString settings = TestSigner::settings(signer.anchorPem());
    // With a component, the store holds a third manifest between parent and update, the one a
    // reader would wrongly pick if it went by position.
    const auto updated = [](bool component) {
        TestSigner::Options options;
        options.update = true;
        options.componentBeforeUpdate = component;
        return options;
    };
    // Counting from the end keeps the changed byte clear of the store, whose size differs from
    // case to case. In the JPEG, 10 avoids the end marker; in the PNG, 1 is the last byte of the
    // file, part of the final chunk's checksum and covered by the hash.
    const struct
    {
        const char *name;
        QByteArray file;
        qint64 history;
        qsizetype pictureByte; // counted from the end, outside the store
    } cases[] = {
        {"updated.jpg", signer.signJpeg(picture(), updated(false)), 2, 10},
        {"updated-with-component.jpg", signer.signJpeg(picture(), updated(true)), 3, 10},
        {"updated.png", signer.signPng(png(), updated(false)), 2, 1},
        {"updated-with-component.png", signer.signPng(png(), updated(true)), 3, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Provenance::Report report = Provenance::readWith(put(c.file, QString::fromLatin1(c.name)), settings, settings);
        EXPECT_EQ(Provenance::toString(report.state), QStringLiteral("trusted")) << report.json.toStdString();
        EXPECT_EQ(report.history, c.history);
        // The title is the same for the PNG files: it comes from the signer and not from the
        // file's name.
        EXPECT_TRUE(report.ingredients.contains(QStringLiteral("signed.jpg (parent of)")));
        QByteArray changed = c.file;
        changed[changed.size() - c.pictureByte] = char(changed[changed.size() - c.pictureByte] ^ 0x01);
        // The reason given must be the changed picture. A complaint about the update or its parent
        // would mean that the wrong binding had been used.
        EXPECT_EQ(Provenance::readWith(put(changed, QStringLiteral("changed-") + QString::fromLatin1(c.name)), settings, settings).summary(),
                  QStringLiteral("Content Credentials broken: the picture was changed after it was signed"));
    }
}

// An update manifest has no binding of its own, whatever the file type: the reader checks
// the file against the parent's binding over the store as the file now carries it, and
// finds the same as the reference reader. A WebP's RIFF size and a TIFF's directory (its
// place and the store tag's count) lie outside the store and change as the store grows, so
// in those two the parent's hash no longer matches, to either reader; a picture byte
// changed since breaks it in every type.
TEST_F(C2PAReader, AnUpdateIsCheckedAgainstItsParentsBindingInEveryTypeAsTheReferenceReaderChecksIt)
{
    const TestSigner signer;
    const QString settings = TestSigner::settings(signer.anchorPem());
    // Only the TIFF needs a copy with a format of its own; the other three share these options.
    TestSigner::Options update;
    update.update = true;
    TestSigner::Options tiffUpdate = update;
    tiffUpdate.format = QStringLiteral("image/tiff");
    const QByteArray vp8l = QByteArray("VP8L\x08\x00\x00\x00", 8) + QByteArray(8, '\x2F');
    // The RIFF size is little-endian, 0x14 = 20: 4 bytes for "WEBP" and 16 for the one chunk,
    // which has an 8-byte header and 8 bytes of data. That data begins at offset 12 + 8 = 20, the
    // position the WebP case changes.
    const QByteArray webp = "RIFF" + QByteArray("\x14\x00\x00\x00", 4) + "WEBP" + vp8l;
    // parentHashHolds speaks of the file as signed. A changed copy is expected to fail whichever
    // value stands here.
    const struct
    {
        const char *name;
        QByteArray file;
        // One outside the store, from the start (or the end when negative); none for the PNG,
        // whose chunks' checksums the reference reader checks before anything else.
        std::optional<qsizetype> pictureByte;
        bool parentHashHolds;
    } cases[] = {
        {"updated.jpg", signer.signJpeg(picture(), update), -10, true},
        {"updated.png", signer.signPng(png(), update), std::nullopt, true},
        {"updated.webp", signer.signWebp(webp, update), 20, false},
        {"updated.tif", signer.signTiff(tiffUpdate), 150, false},
    };
    // paths, holds and later readings run in parallel: entry i of each is about the same file, so
    // a path must never be added without its expectation.
    QStringList paths;
    QList<bool> holds;
    for (const auto &c : cases) {
        paths << put(c.file, QString::fromLatin1(c.name));
        holds << c.parentHashHolds;
        if (!c.pictureByte)
            continue;
        QByteArray changed = c.file;
        // Turns a position counted from the end into an index: -10 becomes size - 10.
        const qsizetype at = *c.pictureByte < 0 ? changed.size() + *c.pictureByte : *c.pictureByte;
        changed[at] = char(changed[at] ^ 0x01);
        paths << put(changed, QStringLiteral("changed-") + QString::fromLatin1(c.name));
        holds << false;
    }
    // The reference reader is given all files in one call, after the loop has written them, so
    // each needs a name of its own.
    const QList<ReferenceC2PA::Reading> readings = ReferenceC2PA::read(paths);
    // The loop below indexes readings by the position in paths, so a shorter list has to end the
    // test here.
    ASSERT_EQ(readings.size(), paths.size());
    const QString mismatch = QStringLiteral("assertion.dataHash.mismatch");
    for (qsizetype i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i].toStdString());
        const Provenance::Report report = Provenance::readWith(paths[i], settings, settings);
        EXPECT_EQ(report.history, 2);
        // Shows that the reference reader accepts the update's link to its parent, so a mismatch
        // it reports comes from the hash.
        EXPECT_FALSE(readings[i].codes.contains(QStringLiteral("manifest.update.wrongParents"))) << readings[i].summary();
        // Mismatch must be reported exactly when the hash doesn't hold, first by the reference
        // reader and then by ours. Both directions matter: a reader that always or never
        // complained would fail on some file.
        EXPECT_EQ(readings[i].codes.contains(mismatch), !holds[i]) << readings[i].summary();
        EXPECT_EQ(report.failures.contains(mismatch), !holds[i]) << report.json.toStdString();
        // Looks for the success code in the report's JSON text, so a hash that was never checked
        // doesn't count as one that holds.
        EXPECT_EQ(report.json.contains("assertion.dataHash.match"), holds[i]) << report.json.toStdString();
        EXPECT_EQ(Provenance::toString(report.state), holds[i] ? QStringLiteral("trusted") : QStringLiteral("invalid"));
    }
}

// A file cut off inside its manifest store carries credentials, damaged: the quick checks
// find them and the reader says they are broken, for one APP11 segment or many.
TEST_F(C2PAReader, AStoreCutOffPartWayIsDamaged)
{
    const TestSigner signer;
    const QString settings = TestSigner::settings(signer.anchorPem());
    TestSigner::Options split;
    // At 400 bytes a segment the store needs several of them, so the cut can fall between whole
    // segments and not only inside one.
    split.segmentPayload = 400;
    const QByteArray whole = signer.signJpeg(picture());
    const QByteArray many = signer.signJpeg(picture(), split);
    // The position of the outer box's type. Cutting 200 bytes further on leaves the start of the
    // store readable and its end gone.
    const qsizetype store = whole.indexOf("jumb");
    QList<qint64> segments; // of the store
    // Takes the offsets from a walk over the segments, not from a search for the marker's bytes,
    // which might also occur inside the store.
    for (const JpegSegments::Segment &segment : JpegSegments::walk(many).segments) {
        if (segment.marker == JpegSegments::APP11)
            segments.append(segment.offset);
    }
    // With at least three segments, a cut inside the second loses the rest of that one and the
    // whole of the third. It also keeps the index 1 below within the list.
    ASSERT_GT(segments.size(), 2);
    const struct
    {
        const char *name;
        QByteArray file;
    } cases[] = {
        {"inside its only segment", whole.left(store + 200)},
        {"half the file", whole.left(whole.size() / 2)},
        {"inside its second segment", many.left(segments[1] + 100)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = put(c.file, QStringLiteral("cut.jpg"));
        EXPECT_TRUE(Provenance::jpegHasJUMBFPublic(path));
        EXPECT_TRUE(Provenance::hasCredentials(path));
        const Provenance::Report report = Provenance::readWith(path, settings, settings);
        EXPECT_EQ(Provenance::toString(report.state), QStringLiteral("invalid")) << report.json.toStdString();
        // The complete list is compared: a store known to be cut off must not draw further
        // complaints about the parts that are gone.
        EXPECT_EQ(report.problems, QStringList{QStringLiteral("InvalidAsset: the manifest store is cut off part way")});
        EXPECT_EQ(report.summary(), QStringLiteral("Content Credentials broken: InvalidAsset"));
    }
}

// Follows the two attempts of readWith(). The first uses the official settings; the second follows
// when the signer turned out untrusted and can only improve the result.
TEST_F(C2PAReader, InterimListIsTriedOnlyForUntrustedSigners)
{
    const TestSigner signer;
    const TestSigner other;
    const QString path = put(signer.signJpeg(picture()));
    // Trusts only the other signer, so the first attempt on this file comes back untrusted and the
    // interim settings get their turn.
    const QString official = TestSigner::settings(other.anchorPem());

    // The interim settings have no anchor and name the signer's certificate by its hash instead.
    // That is enough for trust, but the state stays distinct from "trusted" and the summary names
    // the older list.
    const Provenance::Report interim = Provenance::readWith(path, official, TestSigner::settings({}, "# allowed\n" + signer.leafHash()));
    EXPECT_EQ(interim.state, State::interim);
    EXPECT_EQ(interim.summary(), QStringLiteral("Content Credentials: signed by Korvelo Test (Test Signer), on C2PA's older interim list"));

    const Provenance::Report first = Provenance::readWith(path, official, official);
    EXPECT_EQ(first.state, State::untrusted);
    // A failing first attempt ends the read with its description.
    const Provenance::Report failed = Provenance::readWith(path, QStringLiteral("[]"), official);
    // An empty JSON array isn't a settings object, so the attempt fails before it has a report to
    // give. This is why json is empty and there is a single problem.
    EXPECT_EQ(failed.state, State::invalid);
    EXPECT_EQ(failed.problems.size(), 1);
    EXPECT_TRUE(failed.json.isEmpty());
    // A failing interim attempt keeps the first, complete report.
    const Provenance::Report kept = Provenance::readWith(path, official, QStringLiteral("[]"));
    // The same unusable settings in second place change nothing: state, JSON and problems are
    // those of the first attempt.
    EXPECT_EQ(kept.state, State::untrusted);
    EXPECT_EQ(kept.json, first.json);
    EXPECT_EQ(kept.problems, first.problems);
}

TEST_F(C2PAReader, OnlyTheReadersOwnCodesMeanNoCredentials)
{
    const QString settings = TestSigner::settings({});
    EXPECT_EQ(Provenance::readWith(put(picture(), QStringLiteral("plain.jpg")), settings, settings).state, State::none);
    // A failure whose words happen to say "not found" is still a failure.
    const QString unreadable = dir.filePath(QStringLiteral("original not found.jpg"));
    // A directory stands where a file is expected, so reading its contents fails without any need
    // to change permissions.
    QDir().mkpath(unreadable);
    const Provenance::Report report = Provenance::readWith(unreadable, settings, settings);
    EXPECT_EQ(report.state, State::invalid);
    // The problem quotes the file name without its folder, which puts "not found" into the
    // message; a reader that searched the wording would report "none" here.
    EXPECT_EQ(report.problems, QStringList{QStringLiteral("couldn't read original not found.jpg")});
}

TEST_F(C2PAReader, ShippedSettingsCheckEverythingButKnowNoTestSigner)
{
    const TestSigner signer;
    // read() uses the shipped settings. The test signer is on neither list, so the file counts as
    // intact but untrusted, not as invalid.
    EXPECT_EQ(Provenance::read(put(signer.signJpeg(picture()))).state, State::untrusted);

    const QJsonObject official = QJsonDocument::fromJson(Provenance::officialJSON().toUtf8()).object();
    const QJsonObject interim = QJsonDocument::fromJson(Provenance::settingsJSON().toUtf8()).object();
    // What both sets must share: trust is checked, the file is verified on reading, and no
    // manifest is fetched over the network.
    for (const QJsonObject &settings : {official, interim}) {
        EXPECT_EQ(settings[QLatin1String("version")], 1);
        EXPECT_EQ(settings[QLatin1String("trust")][QLatin1String("verify_trust_list")], true);
        EXPECT_EQ(settings[QLatin1String("verify")][QLatin1String("verify_after_reading")], true);
        EXPECT_EQ(settings[QLatin1String("verify")][QLatin1String("remote_manifest_fetch")], false);
    }
    // The list of single permitted certificates belongs to the interim set alone; in the official
    // one it would make those signers fully trusted.
    EXPECT_FALSE(official[QLatin1String("trust")].toObject().contains(QLatin1String("allowed_list")));
    EXPECT_TRUE(interim[QLatin1String("trust")].toObject().contains(QLatin1String("allowed_list")));
}

// The store of a TIFF is found through its directory, not in segments, so files whose directory or
// store can't be followed read as having none.
TEST_F(C2PAReader, ReadsTiffs)
{
    const TestSigner signer;
    const QString settings = TestSigner::settings(signer.anchorPem());
    TestSigner::Options options = described();
    options.format = QStringLiteral("image/tiff");
    // signTiff() takes no picture: the signer builds the whole file itself.
    const QByteArray tiff = signer.signTiff(options);
    QByteArray changed = tiff;
    // The file ends in picture data. This sets a fixed value and flips nothing, so it counts as a
    // change only while the signer's last byte is something other than 0x81.
    changed[changed.size() - 1] = char(0x81);

    const Provenance::Report report = Provenance::readWith(put(tiff, QStringLiteral("signed.tif")), settings, settings);
    EXPECT_EQ(report.state, State::trusted) << report.json.toStdString();
    EXPECT_EQ(report.camera, QStringLiteral("Canon EOS R5"));
    EXPECT_TRUE(Provenance::hasCredentials(put(tiff, QStringLiteral("signed.tif"))));
    EXPECT_EQ(Provenance::readWith(put(changed, QStringLiteral("changed.tiff")), settings, settings).summary(),
              QStringLiteral("Content Credentials broken: the picture was changed after it was signed"));
    // Empty, cut short inside the store, a store length of 2 GB.
    for (const QByteArray &damaged : {QByteArray(), tiff.left(200), TiffIfd::header() + QByteArray("\x01\x00\x41\xCD\x07\x00\xFF\xFF\xFF\x7F\x00\x00\x00\x00", 14)})
        EXPECT_EQ(Provenance::readWith(put(damaged, QStringLiteral("damaged.tif")), settings, settings), Provenance::Report(State::none));
}

TEST_F(C2PAReader, ReadsEachFileTypeThatKeepsAStore)
{
    const TestSigner signer;
    const QString settings = TestSigner::settings(signer.anchorPem());
    // Only the chunks matter here, not the picture's coding.
    const QByteArray vp8l = QByteArray("VP8L\x08\x00\x00\x00", 8) + QByteArray(8, '\x2F');
    // The size 20 counts "WEBP" and the 16-byte chunk, but not the 8 bytes before them.
    const QByteArray webp = "RIFF" + QByteArray("\x14\x00\x00\x00", 4) + "WEBP" + vp8l;
    // A negative position counts from the end. For the WebP, 20 is the first byte of picture data,
    // behind the 12-byte file header and the 8-byte chunk header. The DNG goes through the TIFF
    // signer, without a format set for it here.
    const struct
    {
        const char *name;
        QByteArray file;
        qsizetype pictureByte; // one outside the store
    } cases[] = {
        {"signed.png", signer.signPng(png(), described()), -1},
        {"signed.webp", signer.signWebp(webp, described()), 20},
        {"signed.dng", signer.signTiff(described()), -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = put(c.file, QString::fromLatin1(c.name));
        // The quick check is asked before the full read, once for each container, as a store lies
        // in a different place in each.
        EXPECT_TRUE(Provenance::hasCredentials(path));
        const Provenance::Report report = Provenance::readWith(path, settings, settings);
        EXPECT_EQ(Provenance::toString(report.state), QStringLiteral("trusted")) << report.json.toStdString();
        EXPECT_EQ(report.camera, QStringLiteral("Canon EOS R5"));
        QByteArray changed = c.file;
        // Works out the index on the signed bytes, whose size includes the store.
        const qsizetype at = c.pictureByte < 0 ? changed.size() + c.pictureByte : c.pictureByte;
        changed[at] = char(changed[at] ^ 0x01);
        EXPECT_EQ(Provenance::readWith(put(changed, QStringLiteral("changed-") + QString::fromLatin1(c.name)), settings, settings).summary(),
                  QStringLiteral("Content Credentials broken: the picture was changed after it was signed"));
    }
}

TEST_F(C2PAReader, ReadsFromManyThreadsAtOnce)
{
    const TestSigner signer;
    const QString settings = TestSigner::settings(signer.anchorPem());
    // Both files are written before the threads start; from then on they are only read.
    const QStringList paths{put(signer.signJpeg(picture()), QStringLiteral("a.jpg")), put(picture(), QStringLiteral("b.jpg"))};
    QList<QString> jobs;
    // Even jobs get the signed file and odd ones the plain file, so the two kinds of work overlap.
    for (int i = 0; i < 32; ++i)
        jobs.append(paths[i % 2]);
    // The signed file goes through readWith() with the test's settings and the plain one through
    // read() with the shipped ones, so a mix-up of settings between threads would show. The call
    // blocks until all jobs are done, which keeps the variables captured by reference alive.
    const QList<State> states = QtConcurrent::blockingMapped(jobs, [&](const QString &path) {
        return (path.endsWith(QLatin1String("a.jpg")) ? Provenance::readWith(path, settings, settings) : Provenance::read(path)).state;
    });
    // blockingMapped() returns results in the order of the jobs, whichever thread finished first,
    // so the index still tells which file was read.
    for (qsizetype i = 0; i < states.size(); ++i)
        EXPECT_EQ(states[i], i % 2 ? State::none : State::trusted);
}

// Each fault is named as the reference reader names it, not only judged as it judges it:
// both list the fault's own status codes, every code ours lists is one of the reference
// reader's (it finds more: it holds the test signer's manifests to rules of its own), and
// the summary gives the fault's reason.
TEST_F(C2PAReader, NamesEachFaultAsTheReferenceReaderDoes)
{
    const TestSigner signer;
    // Without anchors a sound file is merely untrusted, which the comparison below counts as
    // "Valid"; "Invalid" is then left for the faults under test.
    const QString trustingNobody = TestSigner::settings({});
    // Sets what the signature claims as its algorithm: nothing, an unknown number or a text. All
    // three must give the same two codes, as a signature that can't be checked also counts as not
    // matching.
    const auto stating = [](const QCborValue &algorithm) {
        TestSigner::Options options;
        options.statedAlgorithm = algorithm;
        return options;
    };
    // The ingredient points to a manifest that was never put into the store, and the hash is made
    // from unrelated text. The reader has to stop at the missing manifest, so no hash is compared.
    TestSigner::Options lostIngredient;
    lostIngredient.assertions = {
        {QStringLiteral("c2pa.ingredient.v3"),
         QCborMap{{QStringLiteral("dc:title"), QStringLiteral("earlier.jpg")},
                  {QStringLiteral("relationship"), QStringLiteral("parentOf")},
                  {QStringLiteral("activeManifest"),
                   C2PA::hashedUri(QStringLiteral("self#jumbf=/c2pa/urn:uuid:0d6c1f0e-5b8a-4c57-9a7e-3f1b2c4d5e6f"),
                                   "a manifest the store doesn't hold")}}},
    };
    // The identifier has 28 characters, and the length 29 adds the zero byte that separates it
    // from the XMP text in an APP1 segment.
    const QByteArray selfReference = QByteArray("http://ns.adobe.com/xap/1.0/", 29)
        + R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
          R"(<rdf:Description xmlns:dcterms="http://purl.org/dc/terms/")"
          R"( dcterms:provenance="self#jumbf=/c2pa/urn:uuid:6b5f9f38-95b6-4c1a-a4f5-08c2c7a9e001"/></rdf:RDF></x:xmpmeta>)";
    const QByteArray unsigned_ = picture();
    // The XMP case goes in after the first two bytes, the start marker with which a JPEG must
    // begin. It expects no codes, since a pointer into the file's own store says nothing when
    // there is no store.
    const struct
    {
        const char *name;
        QByteArray file;
        QStringList codes; // the fault's own
        QString summary;
    } cases[] = {
        {"no signature algorithm", signer.signJpeg(picture(), stating(QCborValue(nullptr))),
         {QStringLiteral("algorithm.unsupported"), QStringLiteral("claimSignature.mismatch")},
         QStringLiteral("Content Credentials broken: algorithm.unsupported")},
        {"unknown signature algorithm", signer.signJpeg(picture(), stating(-65535)),
         {QStringLiteral("algorithm.unsupported"), QStringLiteral("claimSignature.mismatch")},
         QStringLiteral("Content Credentials broken: algorithm.unsupported")},
        {"signature algorithm named in words", signer.signJpeg(picture(), stating(QStringLiteral("ES256"))),
         {QStringLiteral("algorithm.unsupported"), QStringLiteral("claimSignature.mismatch")},
         QStringLiteral("Content Credentials broken: algorithm.unsupported")},
        {"ingredient whose manifest is missing", signer.signJpeg(picture(), lostIngredient),
         {QStringLiteral("ingredient.manifest.missing")}, QStringLiteral("Content Credentials broken: part of the record is missing")},
        // Where the file's own store is, not credentials kept elsewhere: there is none.
        {"XMP naming a store of the file's own", unsigned_.left(2) + JpegSegments::segment(JpegSegments::APP1, selfReference) + unsigned_.mid(2),
         {}, QStringLiteral("No Content Credentials")},
    };
    QStringList paths;
    for (const auto &c : cases)
        paths.append(put(c.file, QString::fromLatin1(c.name) + QStringLiteral(".jpg")));
    const QList<ReferenceC2PA::Reading> readings = ReferenceC2PA::read(paths);
    // cases, paths and readings share one index below.
    ASSERT_EQ(readings.size(), paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Provenance::Report report = Provenance::readWith(paths[i], trustingNobody, trustingNobody);
        const ReferenceC2PA::Reading &reading = readings[i];
        EXPECT_EQ(report.summary().toStdString(), cases[i].summary.toStdString());
        // The reference reader gives an error in place of a report when it finds no store; our
        // counterpart is the state "none". There is no state or code list to compare then, so the
        // loop moves on.
        if (!reading.error.isEmpty()) {
            EXPECT_TRUE(reading.error.contains(QLatin1String("JumbfNotFound"))) << reading.summary();
            EXPECT_EQ(report.state, State::none) << report.json.toStdString();
            continue;
        }
        // Our reader has more states than the two compared here, so everything but invalid is
        // taken as "Valid", untrusted included.
        EXPECT_EQ(report.state == State::invalid ? "Invalid" : "Valid", reading.state.toStdString()) << report.json.toStdString();
        // The fault's own codes must be found by both readers, which also proves that the signer
        // really produced the fault.
        for (const QString &code : cases[i].codes) {
            EXPECT_TRUE(reading.codes.contains(code)) << reading.summary() << " lacks " << code.toStdString();
            EXPECT_TRUE(report.failures.contains(code)) << report.json.toStdString();
        }
        // Checked in one direction only: a failure that ours alone reports is wrong, while extra
        // codes of the reference reader are allowed.
        for (const QString &code : report.failures)
            EXPECT_TRUE(reading.codes.contains(code)) << code.toStdString() << " is not the reference reader's: " << reading.summary();
    }
}

