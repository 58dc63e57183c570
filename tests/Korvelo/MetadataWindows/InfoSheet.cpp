/*
 * Builds the three-photo library and the Info model that the tests work on, and clears what they
 * share. SetUp and TearDown remove the same settings, clipboard contents and beep listener around
 * each test. makePhotos writes the sidecars before it opens the library; openModel then needs that
 * library and wires the model's callbacks to it through weak pointers. valuesOf and cullOf close
 * the circle by reading the sidecars once the queued writes are done.
 */
#include "tests/Korvelo/MetadataWindows/InfoSheet.h"

#include "tests/support/TestFiles.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "Platform/Settings/Defaults.h"

// Removed before and after each test; a setting that a test stores and that is not listed here
// stays for the next one.
const QStringList InfoSheetTest::settingsKeys = {"fillDateCreated", "infoPhotoPlacement", "infoPhotoWidth",
                                                 "fieldTextSize",   "fieldLayout.info",   "fieldLayout.template",
                                                 "fieldMemory",     "KVInfo",             "snapshots.metadataTemplate"};

void InfoSheetTest::SetUp()
{
    LibraryWritesTest::SetUp();
    for (const QString &key : settingsKeys)
        Defaults::standard().remove(key);
    InfoModel::clipboard().reset();
    // The listener is global and points at this fixture, so TearDown must take it away before the
    // fixture is gone.
    Beep::setListener([this] { ++beeps; });
}

void InfoSheetTest::TearDown()
{
    Beep::setListener({});
    // Null when a test made no photos. Queued writes are finished before the library is let go and
    // the base class ends its own work.
    if (library)
        library->waitForWrites();
    library.reset();
    for (const QString &key : settingsKeys)
        Defaults::standard().remove(key);
    InfoModel::clipboard().reset();
    LibraryWritesTest::TearDown();
}

void InfoSheetTest::makePhotos(const QMap<QString, IPTC::Values> &extra)
{
    const QList<XMP::Fields> culls = {{3, 2, true}, {1, 4, false}, {2, 0, true}};
    for (int at = 0; at < 3; ++at) {
        const QString stem = QStringLiteral("IMG_%1").arg(at + 1);
        raw(stem, culls[at], QStringLiteral("2024-06-15T10:00:0%1").arg(at + 1));
        IPTC::Changes values;
        const IPTC::Values wanted = extra.value(stem);
        for (auto value = wanted.constBegin(); value != wanted.constEnd(); ++value)
            values.insert(value.key(), IPTC::Value(value.value()));
        // Patches the sidecar raw() has just written, which keeps its cull fields. This happens
        // before the library opens, so the library finds the values as if they had been there all
        // along.
        if (!values.isEmpty())
            TestFiles::put(xmpOf(stem), IPTC::patch(sidecarText(xmpOf(stem)), values, false).toUtf8());
    }
    library = openWatched();
}

std::unique_ptr<InfoModel> InfoSheetTest::openModel(QList<int> positions, int start)
{
    // Goes by file name, so position 0 is IMG_1 whatever order the library holds the photos in.
    if (positions.isEmpty())
        for (int at = 0; at < library->photos().size(); ++at)
            positions.append(indexOf(*library, QStringLiteral("IMG_%1.CR3").arg(at + 1)));
    QList<InfoModel::Item> items;
    for (int index : positions)
        items.append({index, library->photos().at(index)});

    // The callbacks hold the library weakly, so a model that is still alive does not keep it open.
    // Each one locks it first and does nothing, or returns empty data, once it is gone.
    std::weak_ptr<Library> sheet = library;
    auto read = [sheet](int index) {
        const std::shared_ptr<Library> open = sheet.lock();
        if (!open)
            return InfoModel::Read{{}, Photo(QString())};
        return InfoModel::Read{open->readMetadata(index), open->photos().at(index)};
    };
    auto save = [sheet, this](int index, const InfoModel::Changes &changes, const CullChoice &cull) {
        const std::shared_ptr<Library> open = sheet.lock();
        if (!open)
            return;
        if (!changes.isEmpty()) {
            IPTC::Changes written;
            // A change without a value stays without one, which asks the writer to remove the
            // field.
            for (auto change = changes.constBegin(); change != changes.constEnd(); ++change)
                written.insert(change.key(), change.value() ? std::optional(IPTC::Value(*change.value())) : std::nullopt);
            open->writeMetadata({index}, [written](int) { return written; },
                                [reported = reported](const QStringList &lines) { *reported += lines; });
        }
        // The cull values take a path of their own, and a field that was not chosen is skipped so
        // the photo keeps it.
        if (!cull.isEmpty())
            open->update({index}, [cull](Photo &photo) {
                if (cull.rating)
                    photo.setRating(*cull.rating);
                if (cull.colorClass)
                    photo.setColorClass(*cull.colorClass);
                if (cull.tagged)
                    photo.setTagged(*cull.tagged);
            });
    };
    auto applyTemplate = [](const InfoModel::Values &values, int) {
        return MetadataTemplate::global().changes(values, nullptr);
    };
    auto thumb = [](const QString &) {
        // A plain red picture of a known size, which the view tests recognise by its colour and
        // its 32 by 24 pixels.
        QImage thumbnail(32, 24, QImage::Format_RGB32);
        thumbnail.fill(Qt::red);
        return thumbnail;
    };
    auto model = std::make_unique<InfoModel>(items, start, read, save, applyTemplate, thumb);
    model->context = [sheet](int index) -> std::optional<Variables::Context> {
        const std::shared_ptr<Library> open = sheet.lock();
        if (!open)
            return std::nullopt;
        const Photo &photo = open->photos().at(index);
        Variables::Context context(photo.url(), open->infos().at(index).value_or(PhotoInfo()), photo.rating(),
                                   photo.colorClass(), photo.isTagged());
        // Reads the photo's values at the time of the call, so the context reflects saves made
        // since the model was opened.
        context.iptc = open->readMetadata(index);
        return context;
    };
    model->onShow = [this](int index) { shown.append(index); };
    // Shows no dialog: it records the alert and presses the button numbered by answer, which a
    // test sets beforehand.
    model->alertRunner = [this](const Alert &alert) {
        alerts.append(alert);
        return answer;
    };
    return model;
}

// Reads the file, not the library's memory, so a value counts once it has reached the disk.
IPTC::Values InfoSheetTest::valuesOf(const QString &stem)
{
    library->waitForWrites();
    return IPTC::read(sidecarText(xmpOf(stem)));
}

XMP::Fields InfoSheetTest::cullOf(const QString &stem)
{
    library->waitForWrites();
    return sidecarFields(xmpOf(stem));
}
