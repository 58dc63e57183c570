/*
 * Checks Content Credentials in both directions: prints what the scan found in the opened photos,
 * then exports each photo in four formats and reads the credentials back from the written files.
 * credentialsTest drives it from a single timer callback, and exportOne does the work for one
 * photo and one format. A failed export becomes a finding and the loop goes on, so one bad format
 * doesn't hide the results of the others.
 */
#include "Korvelo/Autotest/CommandTests.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "KorveloCore/ContentCredentials/Provenance.h"
#include "KorveloCore/ContentCredentials/ProvenanceReport.h"
#include "KorveloCore/Export/Exporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// Each photo goes through the whole list, so 10 photos make 40 exports.
const QList<ExportSettings::Format> formats{ExportSettings::Format::Jpeg, ExportSettings::Format::Tiff,
                                            ExportSettings::Format::Heic, ExportSettings::Format::WebP};

// A signed export must carry credentials that read back whole; a signer missing from the
// shipped trust list (it holds no anchors) is expected.
bool readsBack(Provenance::State state)
{
    return state != Provenance::State::none && state != Provenance::State::invalid
           && state != Provenance::State::unreadable;
}

// Apart from the format the settings are the same, so the lines for one photo can be compared.
ExportSettings signedSettings(ExportSettings::Format format)
{
    ExportSettings settings;
    settings.format = format;
    settings.scaling = ExportSettings::Scaling::Fit;
    settings.fitBox = 2048;
    settings.contentCredentials = true;
    return settings;
}

// Exports photo `index` of `library` as `format` into `out` and reads its credentials
// back: one line, a finding unless they read back whole.
void exportOne(Autotest &test, Library &library, int index, ExportSettings::Format format, const QString &out)
{
    const Photo &photo = library.photos().at(index);
    const ExportSettings settings = signedSettings(format);
    const QString extension = Exporter::fileExtension(format);
    // The extension is also part of the name: with "tif", DSC_1.NEF becomes DSC_1-tif.tif. Only
    // the last suffix is dropped, so a.b.NEF keeps "a.b".
    const QString target = QDir(out).filePath(QFileInfo(photo.url()).completeBaseName() + u'-' + extension + u'.' + extension);
    // Clears the file of an earlier run, whose credentials could otherwise be read back as this
    // export's.
    QFile::remove(target);
    // The time printed covers rendering, reading the metadata, writing and reading back.
    const Autotest::Clock::time_point start = Autotest::Clock::now();
    const QString name = photo.name() + QStringLiteral(" → ") + extension;
    try {
        const QImage picture = Exporter::render(photo, settings, std::nullopt, FramePlacement::centre());
        IPTC::Values iptc = library.readMetadata(index);
        // Changes only this local set of values, which goes into the exported file.
        iptc.insert(QStringLiteral("Description/Caption"), QStringLiteral("C2PA test"));
        iptc.insert(QStringLiteral("Creator/Photographer"), QStringLiteral("Ines Korval"));
        Exporter::write(picture, target, photo, settings, iptc);
    } catch (const std::exception &error) {
        test.finding(QStringLiteral("export ") + name + QStringLiteral(": FAILED ") + QString::fromUtf8(error.what()));
        return;
    }
    const Provenance::Report report = Provenance::read(target);
    const double milliseconds = std::chrono::duration<double, std::milli>(Autotest::Clock::now() - start).count();
    const QString line = QStringLiteral("export ") + name + QStringLiteral(": ") + Provenance::toString(report.state)
                         + QStringLiteral(" | from ") + report.ingredients.join(QStringLiteral(", ")) + QStringLiteral(" | ")
                         + report.actions.join(QStringLiteral(", "))
                         + QString::asprintf(" | history %lld (%.0f ms)", qlonglong(report.history), milliseconds);
    if (readsBack(report.state))
        Autotest::print(line);
    else
        test.finding(line);
}

} // namespace

namespace CommandTests {

void credentialsTest(Autotest &test, const QString &out)
{
    open(test);
    // The test is also the timer's context object, so the callback is dropped if the test is
    // destroyed and the captured reference can't dangle. The pause gives the scan time: a photo
    // with no entry yet prints "none", just like one without credentials.
    QTimer::singleShot(4s, &test, [&test, out] {
        if (test.isFinished())
            return;
        // A copy of the pointer rather than a reference, so the library lasts through all the
        // exports even if the tab lets go of it.
        const std::shared_ptr<Library> library = test.main.library();
        if (!library) {
            test.finding(QStringLiteral("no library"));
            test.finish();
            return;
        }
        for (const Photo &photo : library->photos()) {
            const auto report = library->credentials().constFind(photo.url());
            Autotest::print(QStringLiteral("scan ") + photo.name() + QStringLiteral(": ")
                            + (report == library->credentials().constEnd() ? QStringLiteral("none") : report->summary()));
        }
        QDir().mkpath(out);
        // The exports run one after another inside this callback, so finish() comes after the last
        // file has been read back.
        for (int index = 0; index < library->photos().size(); ++index)
            for (const ExportSettings::Format format : formats)
                exportOne(test, *library, index, format, out);
        test.finish();
    });
}

} // namespace CommandTests
