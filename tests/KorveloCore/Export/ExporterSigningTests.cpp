#include "KorveloCore/ContentCredentials/Provenance.h"
#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Photos/Photo.h"
#include "Platform/Errors/Error.h"
#include "tests/support/Fixtures.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/ReferenceC2PA.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestTimeStampAuthority.h"
#include "Platform/Settings/Defaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

// Exports signed through the export writer with the run's own identity (a software key
// and a test chain made for it), read back by our reader.
namespace {

using Format = ExportSettings::Format;

class ExporterSigning : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("KV_C2PA_EPHEMERAL", ""); }
    void TearDown() override { qunsetenv("KV_C2PA_EPHEMERAL"); }

    QString exported(const Photo &photo, const ExportSettings &settings, const QString &name)
    {
        const QString target = QDir(dir.path()).filePath(name + QLatin1Char('.') + Exporter::fileExtension(settings.format));
        Exporter::write(Exporter::render(photo, settings, std::nullopt), target, photo, settings, {});
        return target;
    }

    QString exported(const Photo &photo, Format format, const QString &name = QStringLiteral("export"))
    {
        ExportSettings settings;
        settings.format = format;
        settings.contentCredentials = true;
        settings.scaling = ExportSettings::Scaling::Percent;
        settings.percent = 50;
        return exported(photo, settings, name);
    }

    QString sample(const char *name)
    {
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(name));
        QFile::copy(QDir(QStringLiteral(KORVELO_C2PA_SAMPLES)).filePath(QString::fromLatin1(name)), path);
        return path;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ExporterSigning, EachFormatReadsBackIntactAndAChangedPictureByteBreaksIt)
{
    Fixtures::JpegFields fields;
    fields.size = {320, 240};
    const Photo photo(Fixtures::writeJpeg(dir.path(), QStringLiteral("wedding.jpg"), fields));
    const struct
    {
        Format format;
        const char *pictureMarker; // a byte this far past it is picture data
        int past;
        // Its last occurrence: a JPEG's start of scan comes after the store, whose signature's
        // random bytes may hold the same two (which scan data never holds).
        bool last = false;
    } rows[] = {{Format::Jpeg, "\xFF\xDA", 40, true}, {Format::Tiff, "II*", 100}, {Format::WebP, "VP8", 40}, {Format::Heic, "mdat", 40}};
    for (const auto &row : rows) {
        SCOPED_TRACE(ExportSettings::text(row.format).toStdString());
        const QString target = exported(photo, row.format, ExportSettings::text(row.format));
        const Provenance::Report report = Provenance::read(target);
        EXPECT_EQ(report.state, Provenance::State::untrusted) << report.json.toStdString();
        EXPECT_EQ(report.failures, QStringList{QStringLiteral("signingCredential.untrusted")});
        const QStringList actions{QStringLiteral("opened (Korvelo)"), QStringLiteral("converted (Korvelo)"),
                                  QStringLiteral("resized.proportional (Korvelo)"), QStringLiteral("adjustedColor (Korvelo)")};
        EXPECT_EQ(report.actions.mid(0, 2), actions.mid(0, 2)) << report.actions.join(u',').toStdString();
        EXPECT_EQ(report.ingredients, QStringList{QStringLiteral("wedding.jpg (parent of)")});
        // Signing leaves a file other programs still read.
        // ExifTool knows no name for the TIFF tag that holds the store; nothing else may warn.
        const QStringList expectedWarnings = row.format == Format::Tiff
            ? QStringList{QStringLiteral("Validate: 1 Warning (minor)"), QStringLiteral("Warning: [minor] Unknown IFD0 tag 0xcd41")}
            : QStringList{QStringLiteral("Validate: OK")};
        EXPECT_EQ(OutsideChecks::warnings(target), expectedWarnings);
        EXPECT_TRUE(OutsideChecks::exiv2Reads(target));
        if (row.format == Format::Jpeg) {
            // ExifTool reads the manifest store of JPEGs on its own: boxes, claim and actions.
            QProcess exiftool;
            exiftool.start(QStringLiteral("exiftool"), {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-JUMBF:all"), QStringLiteral("-CBOR:all"), target});
            exiftool.waitForFinished(60000);
            const QString dump = QString::fromUtf8(exiftool.readAllStandardOutput());
            EXPECT_TRUE(dump.contains(QStringLiteral("JUMDLabel                       : c2pa.claim.v2"))) << dump.toStdString();
            EXPECT_TRUE(dump.contains(QStringLiteral("ActionsAction                   : c2pa.opened, c2pa.converted"))) << dump.toStdString();
        }
        if (row.format != Format::WebP) {
            EXPECT_EQ(OutsideChecks::pixels(target).size(), QSize(160, 120));
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".kv-write-")), QStringList());
        // The reference SDK agrees: credentials, valid but for our test signer.
        for (const ReferenceC2PA::Reading &reading : ReferenceC2PA::read({target}))
            EXPECT_EQ(reading.summary(), ReferenceC2PA::signedByTheTestSigner);

        QByteArray changed = TestFiles::contents(target);
        const qsizetype at = (row.last ? changed.lastIndexOf(row.pictureMarker) : changed.indexOf(row.pictureMarker)) + row.past;
        changed[at] = char(changed[at] ^ 0x01);
        const QString changedPath = QDir(dir.path()).filePath(QStringLiteral("changed-") + QFileInfo(target).fileName());
        TestFiles::put(changedPath, changed);
        EXPECT_EQ(Provenance::read(changedPath).summary(), QStringLiteral("Content Credentials broken: the picture was changed after it was signed"));
    }
}

TEST_F(ExporterSigning, AnAuthoritysTimeStampIsTheSigningTimeAndABadAnswerLeavesNoExport)
{
    const Photo photo(Fixtures::writeJpeg(dir.path(), QStringLiteral("wedding.jpg")));
    // Within the test chain's validity, which begins five minutes before it is made.
    const QDateTime stated = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 60, QTimeZone::utc());
    TestTimeStampAuthority authority(stated);
    Defaults::standard().setValue(QStringLiteral("c2paTimestampURL"), authority.url().toString());
    const Provenance::Report report = Provenance::read(exported(photo, Format::Jpeg));
    EXPECT_EQ(report.state, Provenance::State::untrusted) << report.json.toStdString();
    EXPECT_EQ(report.signedAt, stated.toString(Qt::ISODate).replace(u'Z', QStringLiteral("+00:00")));
    EXPECT_GE(authority.requests(), 1);

    TestTimeStampAuthority garbage(stated, TestTimeStampAuthority::Answer::garbage);
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QUrl nobody(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();
    const struct
    {
        const char *name;
        QUrl url;
        QString reason;
    } cases[] = {
        {"garbage", garbage.url(), QStringLiteral("the time-stamp authority answered with something other than a time-stamp")},
        {"nobody there", nobody, QStringLiteral("the time-stamp authority couldn't be reached")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Defaults::standard().setValue(QStringLiteral("c2paTimestampURL"), c.url.toString());
        const QString target = QDir(dir.path()).filePath(QString::fromLatin1(c.name) + QStringLiteral(".jpg"));
        try {
            exported(photo, Format::Jpeg, QString::fromLatin1(c.name));
            ADD_FAILURE() << "signed";
        } catch (const Exporter::Failure &failure) {
            EXPECT_TRUE(failure.sentence().startsWith(QString::fromLatin1(c.name)
                                                      + QStringLiteral(".jpg: not saved, because Content Credentials couldn't be added (")
                                                      + c.reason))
                << failure.sentence().toStdString();
        }
        // Never an unsigned file under the name of an export that asked to sign.
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".kv-write-")), QStringList());
    Defaults::standard().remove(QStringLiteral("c2paTimestampURL"));
}

// A WebP chunk of odd length ends in a pad byte: the reference reader takes the manifest's
// place without it. One more letter in the name (the claim carries it) changes the
// store's length by one, so one of the two has that byte.
TEST_F(ExporterSigning, AWebPReadsValidToTheReferenceReaderWithAStoreOfEitherLength)
{
    const Photo photo(Fixtures::writeJpeg(dir.path(), QStringLiteral("wedding.jpg")));
    const QStringList exports{exported(photo, Format::WebP, QStringLiteral("a")), exported(photo, Format::WebP, QStringLiteral("ab"))};
    const QList<ReferenceC2PA::Reading> readings = ReferenceC2PA::read(exports);
    for (qsizetype at = 0; at < readings.size(); ++at) {
        SCOPED_TRACE(exports[at].toStdString());
        EXPECT_EQ(readings[at].summary(), ReferenceC2PA::signedByTheTestSigner);
        EXPECT_EQ(Provenance::read(exports[at]).state, Provenance::State::untrusted);
    }
}

// Every signed format the exporter writes, as the reference SDK reads it: the manifest
// found, its claim signature valid and its hard binding matching, no failure but the
// test signer's; plain, time-stamped, and edited from a photo whose own credentials
// travel in its ingredient.
TEST_F(ExporterSigning, TheReferenceReaderFindsEverySignedFormatIntact)
{
    const Photo plain(Fixtures::writeJpeg(dir.path(), QStringLiteral("wedding.jpg")));
    const Photo credited(sample("C.jpg"));
    TestTimeStampAuthority authority(QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 60, QTimeZone::utc()));
    ExportSettings edits;
    edits.sharpening = ExportSettings::Sharpening{};
    edits.colorSpace = ExportSettings::ColorSpace::DisplayP3;
    edits.watermark = Watermark{};
    edits.watermark->text = QStringLiteral("Maya Ross Photography");
    const struct Kind
    {
        const char *name;
        const Photo &photo;
        bool timeStamped;
        bool edited;
        QString ingredient;
    } kinds[] = {
        {"plain", plain, false, false, QStringLiteral("wedding.jpg (parentOf)")},
        {"time-stamped", plain, true, false, QStringLiteral("wedding.jpg (parentOf)")},
        {"edited", credited, false, true, QStringLiteral("C.jpg (parentOf, with its credentials)")},
    };
    QStringList exports;
    QList<std::pair<Format, const Kind *>> made;
    for (const Format format : {Format::Jpeg, Format::Tiff, Format::Heic, Format::WebP}) {
        for (const Kind &kind : kinds) {
            ExportSettings settings = kind.edited ? edits : ExportSettings{};
            settings.format = format;
            settings.contentCredentials = true;
            if (kind.timeStamped)
                Defaults::standard().setValue(QStringLiteral("c2paTimestampURL"), authority.url().toString());
            exports.append(exported(kind.photo, settings, ExportSettings::text(format) + QLatin1Char('-') + QLatin1String(kind.name)));
            Defaults::standard().remove(QStringLiteral("c2paTimestampURL"));
            made.append({format, &kind});
        }
    }
    const QList<ReferenceC2PA::Reading> readings = ReferenceC2PA::read(exports);
    ASSERT_EQ(readings.size(), made.size());
    for (qsizetype at = 0; at < readings.size(); ++at) {
        const auto &[format, kind] = made[at];
        SCOPED_TRACE(exports[at].toStdString());
        const ReferenceC2PA::Reading &reading = readings[at];
        const std::string found = reading.successes.join(u' ').toStdString();
        EXPECT_EQ(reading.summary(), ReferenceC2PA::signedByTheTestSigner);
        EXPECT_TRUE(reading.successes.contains(QStringLiteral("claimSignature.validated"))) << found;
        EXPECT_TRUE(reading.successes.contains(format == Format::Heic ? QStringLiteral("assertion.bmffHash.match")
                                                                      : QStringLiteral("assertion.dataHash.match")))
            << found;
        EXPECT_EQ(reading.successes.contains(QStringLiteral("timeStamp.validated")), kind->timeStamped) << found;
        EXPECT_EQ(reading.ingredients, QStringList{kind->ingredient});
    }
    EXPECT_GE(authority.requests(), 4);
}
