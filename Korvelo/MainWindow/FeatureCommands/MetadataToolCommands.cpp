/*
 * Turns Tools menu commands into changes over a fixed list of library positions. Each command
 * fetches the library, then asks ToolBatch::photos for its targets, and dereferences the library
 * only once targets have come back. Four commands hand a per-photo function to
 * ToolBatch::runCounted; remapping and removing crops change the library directly instead.
 * Commands that open a sheet capture the library pointer and the targets by value, so a later
 * change of selection doesn't alter what they work on.
 */
#include "Korvelo/MainWindow/FeatureCommands/MetadataToolCommands.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/FeatureCommands/ToolBatch.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/Tools/AdjustTimesView.h"
#include "Korvelo/Tools/NumberPromptView.h"
#include "Korvelo/Tools/RemapView.h"
#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Ingest/Clocks/ClockSync.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/Tools.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/PhotoTools/Tools_EmbeddedExif.h"
#include "KorveloCore/Photos/ColorClasses.h"

#include <QHash>
#include <QMainWindow>
#include <QTimeZone>

#include <algorithm>
#include <memory>

namespace {

// The capture times known for these photos, to the hundredth the camera gave, by position;
// photos whose facts have not arrived or name no time are left out.
QHash<int, QDateTime> knownTimes(const Library &library, const QList<int> &positions)
{
    QHash<int, QDateTime> times;
    for (const int position : positions) {
        const std::optional<PhotoInfo> info = library.infos().value(position);
        if (const std::optional<QDateTime> taken = info ? info->preciseCapture() : std::nullopt)
            times.insert(position, *taken);
    }
    return times;
}

// Moves every known time by `shift` seconds on the wall clock, as the photos show their
// times: a shift of days lands on the same hour across a change of daylight saving time.
void shiftTimes(const LiveNeighbours &live, const std::shared_ptr<Library> &library,
                const QList<int> &targets, double shift)
{
    // Keyed by URL because the write function below is handed a photo, not its position. Only
    // photos with a known time get an entry.
    QHash<QString, QDateTime> newTimes;
    // The zone makes the shift a wall clock one: with 86400 seconds, 14:00 on the day before the
    // clocks change becomes 14:00 on the next day, although 23 or 25 hours lie between.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QHash<int, QDateTime> known = knownTimes(*library, targets);
    for (auto time = known.cbegin(); time != known.cend(); ++time)
        newTimes.insert(library->photos().at(time.key()).url(), ClockSync::shift(time.value(), shift, zone));
    // Holds its own copy of the new times, since the batch runs on the write queue and can outlast
    // this function.
    const auto write = [newTimes](const Photo &photo) {
        const auto time = newTimes.constFind(photo.url());
        // The batch still covers every target, so a photo without a known time fails here by name
        // instead of being passed over in silence.
        if (time == newTimes.cend())
            throw Exporter::Failure::unreadable(photo.url());
        Tools::setCaptureDate(photo, *time, Library::backupRoot());
    };
    // Refresh::facts is asked for because knownTimes reads the library's facts: a second shift has
    // to start from the times just written.
    ToolBatch::runCounted(live, *library, targets, write, QStringLiteral("Capture times adjusted"),
                          ToolBatch::Refresh::facts);
}

// Each photo whose source (its colour class, or its stars) has a target in `map` gets that
// target, in one change the user can undo at once. An entry the direction does not offer
// (a class above 5 in a rating's place) is skipped: no photo gets more than five stars.
void applyRemap(Library &library, const QList<int> &targets, bool toRating, const QList<int> &map)
{
    // The two scales swap places with the direction: towards ratings, sources run from 1 to
    // RemapView::classes and targets from 1 to RemapView::ratings; the other way round, the
    // reverse.
    const int sources = toRating ? RemapView::classes : RemapView::ratings;
    const int targetsOffered = toRating ? RemapView::ratings : RemapView::classes;
    QHash<int, int> newValues;
    for (const int position : targets) {
        const Photo &photo = library.photos().at(position);
        const qint64 source = toRating ? photo.colorClass() : photo.rating();
        // A source outside the scale, such as 0, has no entry in the map, so that photo keeps what
        // it has.
        if (source < 1 || source > sources)
            continue;
        // The map counts from zero, so source 3 reads entry 2. A map that is too short yields 0,
        // which the range test then drops.
        const int target = map.value(int(source) - 1);
        if (target >= 1 && target <= targetsOffered)
            newValues.insert(position, target);
    }
    // Without this, an update that changes nothing would still be started.
    if (newValues.isEmpty())
        return;
    // A hash gives its keys in no fixed order; sorting hands them to the update in ascending
    // order.
    QList<int> changing = newValues.keys();
    std::sort(changing.begin(), changing.end());
    library.update(changing, [newValues, toRating](int position, Photo &photo) {
        if (toRating)
            photo.setRating(newValues.value(position));
        else
            photo.setColorClass(newValues.value(position));
    });
}

// Writes the photo's rating, colour class and tag again where it keeps them.
void rewriteCullFields(const Photo &photo)
{
    const XMP::Fields fields{photo.rating(), photo.colorClass(), photo.isTagged()};
    const ColorClasses classes = ColorClasses::current();
    const QString frame = photo.frameNumber();
    // A file that embeds its metadata has its XMP patched through the callback, while others get
    // the fields in their sidecar. The callback borrows fields, frame and classes by reference, so
    // it must be called before this function returns.
    if (IPTC::embedsMetadata(photo.url()))
        IPTC::rewriteEmbedded(photo.url(), Library::backupRoot(), true, [&](const QString &xmp) {
            return XMP::patch(xmp, fields, frame, classes);
        });
    else
        XMP::write(fields, photo.sidecar(), frame, classes, Library::backupRoot());
}

} // namespace

MetadataToolCommands::MetadataToolCommands(const CommandNeighbours &neighbours)
    : m_neighbours(neighbours)
{
}

// The sheet opens on the earliest known time and answers with one shift in seconds. The same shift
// goes to each photo, so their spacing on the wall clock stays as it was.
void MetadataToolCommands::adjustTimes()
{
    const std::shared_ptr<Library> library = m_neighbours.window.library();
    const std::optional<QList<int>> targets = ToolBatch::photos(m_neighbours, QStringLiteral("adjust"));
    if (!targets)
        return;
    // The values come in no fixed order, hence the search for the smallest: 10:05, 09:30 and 11:00
    // start the sheet at 09:30. With no known time the sheet starts at the present moment.
    const QList<QDateTime> known = knownTimes(*library, *targets).values();
    // Shown and chosen on the computer's wall clock, as the photos show their times.
    const QDateTime first =
        known.isEmpty() ? QDateTime::currentDateTime() : std::min_element(known.cbegin(), known.cend())->toLocalTime();
    // The sheet's answer comes later: this tells whether the window is still there, while the
    // captured shared pointer keeps the library alive until then.
    const LiveNeighbours live(m_neighbours);
    Sheet::present(m_neighbours.window.window(), QStringLiteral("Adjust Capture Dates and Times"), AdjustTimesView::sheetSize,
                   false,
                   [=, targets = *targets](Sheet::Close close) {
                       AdjustTimesView::Edited start;
                       start.first = first;
                       return new AdjustTimesView(
                           start, int(targets.size()), std::move(close),
                           [=](double shift) { shiftTimes(live, library, targets, shift); }, first);
                   });
}

void MetadataToolCommands::changeResolution()
{
    const std::shared_ptr<Library> library = m_neighbours.window.library();
    const std::optional<QList<int>> targets = ToolBatch::photos(m_neighbours, QStringLiteral("change"));
    if (!targets)
        return;
    // Only the number the prompt starts with; the value entered is what reaches the files.
    constexpr double usualPrintResolution = 300;
    constexpr QSize sheetSize(420, 170);
    const LiveNeighbours live(m_neighbours);
    Sheet::present(m_neighbours.window.window(), QStringLiteral("Change Resolution"), sheetSize, false,
                   [=, targets = *targets](Sheet::Close close) {
                       return new NumberPromptView(
                           QStringLiteral("Change Resolution"),
                           QStringLiteral("Only the pixels-per-inch number changes; the picture stays the same size in pixels."),
                           QStringLiteral("pixels per inch"), usualPrintResolution, std::move(close), [=](double ppi) {
                               // The entered number is captured by value, because the batch can
                               // outlast the prompt's callback.
                               ToolBatch::runCounted(live, *library, targets, [ppi](const Photo &photo) {
                                   Tools::setResolution(photo, ppi, Library::backupRoot());
                               }, QStringLiteral("Resolution set"));
                           });
                   });
}

// `toRating` only sets how the sheet opens. The direction applied is the one the sheet hands back
// with its map, so the two may differ.
void MetadataToolCommands::remap(bool toRating)
{
    const std::shared_ptr<Library> library = m_neighbours.window.library();
    const std::optional<QList<int>> targets = ToolBatch::photos(m_neighbours, QStringLiteral("remap"));
    if (!targets)
        return;
    Sheet::present(m_neighbours.window.window(), QStringLiteral("Remap"), RemapView::sheetSize, false,
                   [=, targets = *targets](Sheet::Close close) {
                       return new RemapView(toRating, RemapView::startingMap(), std::move(close),
                                            [=](bool rating, const QList<int> &map) {
                                                // This touches nothing but the library, which the
                                                // captured pointer keeps alive, so no LiveNeighbours
                                                // is needed.
                                                applyRemap(*library, targets, rating, map);
                                            });
                   });
}

// Starts without a prompt, since it writes only values the photos already hold.
void MetadataToolCommands::updateXMP()
{
    const std::shared_ptr<Library> library = m_neighbours.window.library();
    if (const std::optional<QList<int>> targets = ToolBatch::photos(m_neighbours, QStringLiteral("update")))
        ToolBatch::runCounted(LiveNeighbours(m_neighbours), *library, *targets, rewriteCullFields,
                              QStringLiteral("Metadata rewritten"));
}

void MetadataToolCommands::deleteMetadata()
{
    const std::shared_ptr<Library> library = m_neighbours.window.library();
    const std::optional<QList<int>> targets = ToolBatch::photos(m_neighbours, QStringLiteral("clear"));
    if (!targets)
        return;
    const Alert question{QStringLiteral("Delete the IPTC metadata of ") + FormLabels::photoCount(targets->size())
                             + QStringLiteral("?"),
                         QStringLiteral("Captions, keywords, credits, locations and contact details go. Stars, colour "
                                        "classes, tags, crops and camera details stay. The sidecars are backed up first."),
                         {QStringLiteral("Delete Metadata"), Alert::cancel},
                         QString()};
    // The targets were settled before the question, so the count it names is the count the batch
    // works on.
    if (!ToolBatch::confirm(m_neighbours, question))
        return;
    ToolBatch::runCounted(LiveNeighbours(m_neighbours), *library, *targets,
                          [](const Photo &photo) { Tools::deleteIPTC(photo, Library::backupRoot()); },
                          QStringLiteral("Metadata deleted"));
}

void MetadataToolCommands::removeCrops()
{
    const std::shared_ptr<Library> library = m_neighbours.window.library();
    const std::optional<QList<int>> targets = ToolBatch::photos(m_neighbours, QStringLiteral("uncrop"));
    if (!targets)
        return;
    // An empty crop clears the one set. The banner below counts every target, whether or not it
    // had a crop.
    library->setCrop(*targets, std::nullopt);
    m_neighbours.messages.showBanner(QStringLiteral("Crops removed from ") + FormLabels::photoCount(targets->size()),
                                       true, false);
}
