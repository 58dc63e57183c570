#include "Korvelo/MainWindow/FeatureCommands/ToolPlaceCommands.h"

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/FeatureCommands/ToolBatch.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/Tools/GPSPromptView.h"
#include "Korvelo/Tools/NumberPromptView.h"
#include "KorveloCore/Metadata/Tools.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QMainWindow>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <map>
#include <memory>

namespace {

// OpenStreetMap's server answers one question a second; the pause after each answer
// keeps within that.
constexpr int pauseAfterAnswer = 1100; // milliseconds
// Photos further from the track than this are left alone.
constexpr double trackTolerance = 300; // seconds
// A day's track at one point a second is a few megabytes; a file far beyond any track
// would only fill the memory it is read into.
constexpr qint64 largestTrack = qint64(256) << 20;
// The clock correction's sheet: one field under its heading, and an explanation of two lines.
constexpr QSize clockCorrectionSize{460, 190};

// IPTC field id → the place's name for it.
using PlaceFields = QMap<QString, QString>;

PlaceFields fieldsOf(const ReverseGeocoder::Place &place)
{
    PlaceFields fields;
    const std::pair<const char *, const std::optional<QString> *> parts[] = {
        {"City", &place.city},
        {"State/Province", &place.state},
        {"Country", &place.country},
        {"ISO Country Code", &place.countryCode},
        {"Sublocation", &place.sublocation},
    };
    for (const auto &[id, value] : parts)
        if (*value)
            fields.insert(QString::fromLatin1(id), **value);
    return fields;
}

IPTC::Changes changes(const PlaceFields &fields)
{
    IPTC::Changes changes;
    for (auto field = fields.cbegin(); field != fields.cend(); ++field)
        changes.insert(field.key(), IPTC::Value(field.value()));
    return changes;
}

// Whether any of the fields already holds a text in the photo.
bool filled(const PlaceFields &fields, const IPTC::Values &current)
{
    for (auto field = fields.cbegin(); field != fields.cend(); ++field)
        if (!current.value(field.key()).isEmpty())
            return true;
    return false;
}

struct Point
{
    int index = 0;
    double latitude = 0;
    double longitude = 0;
};

std::optional<Point> pointOf(const Library &library, int index)
{
    if (index >= library.infos().size() || !library.infos().at(index))
        return std::nullopt;
    const QMap<QString, QString> &extra = library.infos().at(index)->extra;
    bool latitudeRead = false;
    bool longitudeRead = false;
    const double latitude = extra.value(QStringLiteral("latitude")).toDouble(&latitudeRead);
    const double longitude = extra.value(QStringLiteral("longitude")).toDouble(&longitudeRead);
    if (!latitudeRead || !longitudeRead || !std::isfinite(latitude) || !std::isfinite(longitude))
        return std::nullopt;
    return Point{index, latitude, longitude};
}

// Photos within about a hundred metres share one answer.
QString positionKey(const Point &point)
{
    return QString::asprintf("%.3f,%.3f", point.latitude, point.longitude);
}

// One Reverse Geocode run: its questions one after another, then the writes.
struct GeocodeRun
{
    LiveNeighbours live;
    std::shared_ptr<Library> library;
    ToolPlaceCommands::Geocoder geocoder;
    QList<Point> points;
    std::map<int, PlaceFields> found; // by photo index, in index order
    QHash<QString, PlaceFields> cache;
};

enum class Filled { fillEmpty, replace, cancel };

// What to do with the photos that already name a place: the user's answer; a self-test
// run asks nothing and keeps what the photos hold.
Filled askAboutFilled(const CommandNeighbours &neighbours, qsizetype count)
{
    if (neighbours.window.selfTestRun())
        return Filled::fillEmpty;
    const int answer = neighbours.messages.runAlert(
        Alert{QString::number(count) + QStringLiteral(" of these photos already have a place filled in"),
              QStringLiteral("Fill only the empty fields (City, State/Province, Country, Sublocation, country code), or "
                             "replace what's there with the places from GPS?"),
              {QStringLiteral("Fill Empty Fields Only"), QStringLiteral("Replace"), Alert::cancel},
              QString()});
    return answer == 0 ? Filled::fillEmpty : answer == 1 ? Filled::replace : Filled::cancel;
}

// The place fields each photo holds now, by file, read on the write queue after every write
// queued before them.
using CurrentValues = QHash<QString, IPTC::Values>;

// Drops from each photo's fields those it already holds a text in.
void keepEmptyFieldsOnly(GeocodeRun &run, const QList<int> &indices, const CurrentValues &current)
{
    for (const int index : indices) {
        const IPTC::Values values = current.value(run.library->photos().at(index).url());
        PlaceFields &fields = run.found[index];
        for (auto field = fields.begin(); field != fields.end();)
            field = values.value(field.key()).isEmpty() ? std::next(field) : fields.erase(field);
    }
}

QList<int> foundIndices(const GeocodeRun &run)
{
    QList<int> indices;
    for (const auto &entry : run.found)
        indices.append(entry.first);
    return indices;
}

void writePlaces(const std::shared_ptr<GeocodeRun> &run, const CurrentValues &current)
{
    if (!run->live)
        return;
    const QList<int> indices = foundIndices(*run);
    QList<int> alreadyFilled;
    for (const int index : indices)
        if (filled(run->found.at(index), current.value(run->library->photos().at(index).url())))
            alreadyFilled.append(index);
    if (!alreadyFilled.isEmpty()) {
        const Filled answer = askAboutFilled(*run->live, alreadyFilled.size());
        if (answer == Filled::cancel)
            return;
        if (answer == Filled::fillEmpty)
            keepEmptyFieldsOnly(*run, alreadyFilled, current);
    }
    const int count = int(indices.size());
    run->library->writeMetadata(
        indices, [run](int index) { return changes(run->found.count(index) ? run->found.at(index) : PlaceFields()); },
        [live = run->live, count](const QStringList &failures) {
            ToolBatch::reportCount(live, QStringLiteral("Places filled in"), count, failures);
        });
}

// Reads what the photos hold on the write queue, so a large batch never holds up the
// window, then writes the places.
void readThenWritePlaces(const std::shared_ptr<GeocodeRun> &run)
{
    if (!run->live)
        return;
    const auto current = std::make_shared<CurrentValues>();
    run->library->perform(
        foundIndices(*run), [current](const Photo &photo) { current->insert(photo.url(), IPTC::read(photo)); },
        [run, current](const QStringList &) { writePlaces(run, *current); });
}

// Asks about the points from `step` on, one question at a time: photos whose spot was
// answered already take that answer at once, in a loop rather than a call each, so a
// thousand photos at one spot make no deep stack.
void lookUp(const std::shared_ptr<GeocodeRun> &run, int step)
{
    for (; step < run->points.size(); ++step) {
        const Point point = run->points.at(step);
        const QString key = positionKey(point);
        if (const auto cached = run->cache.constFind(key); cached != run->cache.cend()) {
            run->found[point.index] = *cached;
            continue;
        }
        run->geocoder(point.latitude, point.longitude, [run, point, key, step](const std::optional<ReverseGeocoder::Place> &place) {
            // A failed question is not kept: the next photo at this spot asks again.
            if (place) {
                run->found[point.index] = fieldsOf(*place);
                run->cache.insert(key, run->found[point.index]);
            }
            QTimer::singleShot(pauseAfterAnswer, [run, step] { lookUp(run, step + 1); });
        });
        return;
    }
    readThenWritePlaces(run);
}

std::optional<QString> chooseTrack(QWidget *window)
{
    // Qt's own dialog, as the folder panel: it takes a title on every desktop.
    QFileDialog dialog(window, QStringLiteral("Choose a GPX track"), QDir::homePath(),
                       QStringLiteral("GPX tracks (*.gpx *.GPX);;XML (*.xml *.XML)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

using Track = std::shared_ptr<const std::vector<Tools::TrackPoint>>;

// The track's points; none when the file can't be read or is far too big for a track.
std::optional<Track> readTrack(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestTrack)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return std::make_shared<const std::vector<Tools::TrackPoint>>(Tools::parseGPX(bytes));
}

// Places each photo whose capture time, moved by `minutes`, lies on the track, and tells
// how many it placed; the sheet's facts are read again even when the window has gone.
void placeOnTrack(const LiveNeighbours &live, const std::shared_ptr<Library> &library, const QList<int> &targets,
                  const Track &track, double minutes)
{
    QHash<QString, std::optional<QDateTime>> times;
    for (const int index : targets) {
        const bool known = index < library->infos().size() && library->infos().at(index);
        times.insert(library->photos().at(index).url(), known ? library->infos().at(index)->captureDate : std::nullopt);
    }
    // Counted on the write queue, read once the last photo has run.
    const auto placed = std::make_shared<int>(0);
    library->perform(
        targets,
        [times, track, minutes, placed](const Photo &photo) {
            const std::optional<QDateTime> time = times.value(photo.url());
            if (!time)
                return;
            const std::optional<Tools::TrackPoint> position = Tools::locate(*time, *track, minutes * 60, trackTolerance);
            if (!position)
                return;
            Tools::setGPS(photo, position->lat, position->lon, position->ele, Library::backupRoot());
            ++*placed;
        },
        [live, library, placed, count = int(targets.size())](const QStringList &failures) {
            ToolBatch::reportBanner(live, QStringLiteral("Placed %1 of %2 photos on the track").arg(*placed).arg(count),
                                    failures);
            library->loadInfo(false);
        });
}

void writePosition(const LiveNeighbours &live, const std::shared_ptr<Library> &library, const QList<int> &targets,
                   std::optional<double> latitude, std::optional<double> longitude)
{
    ToolBatch::runCounted(
        live, *library, targets,
        [latitude, longitude](const Photo &photo) {
            Tools::setGPS(photo, latitude, longitude, std::nullopt, Library::backupRoot());
        },
        QStringLiteral("GPS set"), ToolBatch::Refresh::facts);
}

// With the track read: places the photos once the camera's clock correction is known.
void askClockCorrection(const CommandNeighbours &neighbours, const QList<int> &targets,
                        const std::optional<Track> &track)
{
    if (!track)
        return;
    if ((*track)->empty()) {
        neighbours.messages.showBanner(QStringLiteral("That GPX file has no timed points."), false, false);
        return;
    }
    Sheet::present(neighbours.window.window(), QStringLiteral("Camera clock correction"), clockCorrectionSize, false,
                   [live = LiveNeighbours(neighbours), library = neighbours.window.library(), targets,
                    track = *track](Sheet::Close close) {
                       return new NumberPromptView(
                           QStringLiteral("Camera clock correction"),
                           QStringLiteral("Minutes to add to the camera's times to match the GPS (e.g. 60 if the camera "
                                          "was an hour behind). Photos more than 5 minutes from the track are left alone."),
                           QStringLiteral("minutes"), 0, close,
                           [=](double minutes) { placeOnTrack(live, library, targets, track, minutes); });
                   });
}

} // namespace

ToolPlaceCommands::Geocoder ToolPlaceCommands::openStreetMap()
{
    return [](double latitude, double longitude, ReverseGeocoder::Answered answered) {
        ReverseGeocoder::lookUpLater(latitude, longitude, std::move(answered));
    };
}

ToolPlaceCommands::ToolPlaceCommands(const CommandNeighbours &neighbours, Geocoder geocoder)
    : m_neighbours(neighbours)
    , m_geocoder(std::move(geocoder))
{
}

void ToolPlaceCommands::reverseGeocode()
{
    const std::optional<QList<int>> chosen = ToolBatch::photos(m_neighbours, QStringLiteral("geocode"));
    if (!chosen)
        return;
    const auto run = std::make_shared<GeocodeRun>(
        GeocodeRun{LiveNeighbours(m_neighbours), m_neighbours.window.library(), m_geocoder, {}, {}, {}});
    for (const int index : *chosen)
        if (const std::optional<Point> point = pointOf(*run->library, index))
            run->points.append(*point);
    if (run->points.isEmpty()) {
        m_neighbours.messages.showBanner(QStringLiteral("None of these photos has GPS."), false, false);
        return;
    }
    m_neighbours.messages.showBanner(QStringLiteral("Looking up %1 places…").arg(run->points.size()), true, false);
    lookUp(run, 0);
}

void ToolPlaceCommands::importGPX()
{
    const std::optional<QList<int>> chosen = ToolBatch::photos(m_neighbours, QStringLiteral("place"));
    if (!chosen)
        return;
    const std::optional<QString> path = chooseTrack(m_neighbours.window.window());
    if (!path)
        return;
    // A day's track is megabytes of XML: read and parsed on a worker.
    QtConcurrent::run([path = *path] { return readTrack(path); })
        .then(m_neighbours.window.window(),
              [live = LiveNeighbours(m_neighbours), targets = *chosen](const std::optional<Track> &track) {
            if (live)
                askClockCorrection(*live, targets, track);
        });
}

void ToolPlaceCommands::setGPS()
{
    const std::optional<QList<int>> chosen = ToolBatch::photos(m_neighbours, QStringLiteral("place"));
    if (!chosen)
        return;
    Sheet::present(m_neighbours.window.window(), QStringLiteral("Set GPS Coordinates"), GPSPromptView::sheetSize, false,
                   [live = LiveNeighbours(m_neighbours), library = m_neighbours.window.library(),
                    targets = *chosen](Sheet::Close close) {
                       return new GPSPromptView(QString(), QString(), int(targets.size()), close,
                                            [=](std::optional<double> latitude, std::optional<double> longitude) {
                                                writePosition(live, library, targets, latitude, longitude);
                                            });
                   });
}
