#include "bench/BenchApplication.h"
#include "bench/BenchTiming.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "KorveloCore/Metadata/XMP.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

// A contact sheet's Library on a local disk. The promises: a folder of 5,000 photos is on
// the sheet in order within 0.5 s and carries its culling fields within 3 s; re-filtering
// and re-sorting 200,000 photos by any method takes under 50 ms, and four times the photos
// take about four times as long.
namespace {

using Clock = std::chrono::steady_clock;

const XMP::Field exifDate{QStringLiteral("exif"), QStringLiteral("DateTimeOriginal"),
                          QStringLiteral("http://ns.adobe.com/exif/1.0/")};

QString packet(int number)
{
    QString text = XMP::patch(XMP::emptyPacket(), {number % 6, number % 9, number % 7 == 0},
                              QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0')), ColorClasses::current());
    // Ten frames a second: many photos share a capture second, so names break ties.
    const QDateTime taken = QDateTime(QDate(2024, 6, 15), QTime(10, 0), Qt::UTC).addSecs(number / 10);
    return XMP::set(exifDate, taken.toString(Qt::ISODate).chopped(1), text);
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// When photo `number` was taken, as EXIF writes it: ten frames a second, as in packet().
QByteArray exifTime(int number)
{
    return QDateTime(QDate(2024, 6, 15), QTime(10, 0), Qt::UTC).addSecs(number / 10).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1();
}

// `file` with every EXIF time that reads `time` replaced by photo `number`'s: the same
// length, so every offset in the file stays right.
QByteArray takenAt(QByteArray file, const QByteArray &time, int number)
{
    return file.replace(time, exifTime(number));
}

// A small real JPEG whose EXIF holds a capture time, written by exiftool once; takenAt()
// dates its copies.
const QByteArray &datedJpeg()
{
    static const QByteArray bytes = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture.jpg"));
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path, "JPEG", 80);
        QProcess::execute(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                                        QStringLiteral("-DateTimeOriginal=") + QString::fromLatin1(exifTime(0)), path});
        return contents(path);
    }();
    return bytes;
}

// A real Canon CR3 from the camera samples: its three EXIF times are the capture time.
const QByteArray &canonRaw()
{
    static const QByteArray bytes = contents(QStringLiteral(KORVELO_CAMERA_SAMPLES "/CanonRaw.cr3"));
    return bytes;
}
const QByteArray canonRawTime("2018:02:21 12:08:56");

// The JPEG of photo `number` with the packet in an XMP segment after its EXIF, as cameras
// and editors write it.
QByteArray jpegWithXmp(int number, const QByteArray &xmp)
{
    const QByteArray picture = takenAt(datedJpeg(), exifTime(0), number);
    const QByteArray payload = QByteArray("http://ns.adobe.com/xap/1.0/", 29) + xmp;
    QByteArray segment("\xFF\xE1", 2);
    const quint16 length = qToBigEndian<quint16>(quint16(payload.size() + 2));
    segment.append(reinterpret_cast<const char *>(&length), 2);
    segment.append(payload);
    // Past the JFIF and EXIF segments that lead the file.
    qsizetype at = 2;
    while (at + 4 <= picture.size() && quint8(picture[at]) == 0xFF && (quint8(picture[at + 1]) & 0xFE) == 0xE0)
        at += 2 + qFromBigEndian<quint16>(picture.constData() + at + 2);
    return picture.left(at) + segment + picture.mid(at);
}

// 2,500 Canon RAW files with sidecars and 2,500 JPEGs with embedded XMP, every one with its
// own capture time in its EXIF.
const QTemporaryDir &rawsAndJpegs()
{
    static const QTemporaryDir dir = [] {
        QTemporaryDir made(QDir::tempPath() + QStringLiteral("/korvelo-bench-XXXXXX"));
        for (int i = 0; i < 2500; ++i) {
            const QString raw = QStringLiteral("RAW_%1").arg(i, 4, 10, QLatin1Char('0'));
            write(made.filePath(raw + QStringLiteral(".CR3")), takenAt(canonRaw(), canonRawTime, i));
            write(made.filePath(raw + QStringLiteral(".xmp")), packet(i).toUtf8());
            const QString jpeg = QStringLiteral("JPG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
            write(made.filePath(jpeg), jpegWithXmp(i + 2500, packet(i + 2500).toUtf8()));
        }
        return made;
    }();
    return dir;
}

// `count` sidecars of RAW files that are not there: the sheet reads its culling fields and
// capture times from the sidecars alone. Written once per count for the whole run.
const QTemporaryDir &sidecars(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> made;
    std::unique_ptr<QTemporaryDir> &dir = made[count];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korvelo-bench-XXXXXX"));
        for (int i = 0; i < count; ++i)
            write(dir->filePath(QStringLiteral("IMG_%1.xmp").arg(i)), packet(i).toUtf8());
    }
    return *dir;
}

// Stands in for the capture-time tools, which read exif:DateTimeOriginal.
void installCaptureDates()
{
    LibraryServices services = LibraryServices::standIns();
    services.captureDate = [](const QString &xmp) -> std::optional<QDateTime> {
        const std::optional<QString> text = XMP::value(exifDate, xmp);
        if (!text)
            return std::nullopt;
        QDateTime date = QDateTime::fromString(*text, Qt::ISODate);
        date.setTimeSpec(Qt::UTC);
        return date;
    };
    LibraryServices::setCurrent(services);
}

// The photos of sidecars(count), in the order a scan gives them.
QList<Photo> scannedPhotos(int count)
{
    const QString folder = sidecars(count).path();
    QList<Photo> photos;
    photos.reserve(count);
    // Scan order is not name order, as on a card whose counter wrapped (7919 is prime, so
    // every number comes once).
    for (int i = 0; i < count; ++i) {
        const int number = int((qint64(i) * 7919) % count);
        Photo photo(folder + QStringLiteral("/IMG_%1.CR3").arg(number), folder + QStringLiteral("/IMG_%1.xmp").arg(number));
        photos.append(photo);
    }
    return photos;
}

void waitForFacts(Library &library)
{
    bool facts = false;
    library.onInfoReady = [&] { facts = true; };
    BenchApplication::waitUntil([&] { return facts; });
    library.onInfoReady = nullptr;
}

std::shared_ptr<Library> loadedSheetOf(int count)
{
    std::shared_ptr<Library> library = Library::make({sidecars(count).path()}, false, scannedPhotos(count));
    waitForFacts(*library);
    return library;
}

} // namespace

static void BM_LibraryOpen5000LocalPhotos(benchmark::State &state)
{
    BenchApplication::ensure();
    const QString folder = rawsAndJpegs().path();
    double inOrder = 0;
    double merged = 0;
    qsizetype dated = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::shared_ptr<Library> library = Library::make({folder}, false);
        inOrder += BenchTiming::millisecondsSince(start);
        bool metadata = false;
        bool facts = false;
        library->onMetadataReady = [&] { metadata = true; };
        library->onInfoReady = [&] { facts = true; };
        BenchApplication::waitUntil([&] { return metadata; });
        merged += BenchTiming::millisecondsSince(start);
        benchmark::DoNotOptimize(library->groups().size());
        // The next opening must not race this one's facts read.
        BenchApplication::waitUntil([&] { return facts; });
        dated = std::count_if(library->infos().begin(), library->infos().end(),
                              [](const std::optional<PhotoInfo> &info) { return info && info->captureDate; });
    }
    // Shows that the facts read found the files' own capture times.
    state.counters["with_capture_time"] = double(dated);
    state.counters["photos_in_order_ms"] = inOrder / double(state.iterations());
    state.counters["cull_merged_ms"] = merged / double(state.iterations());
}
BENCHMARK(BM_LibraryOpen5000LocalPhotos)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A fresh sheet of scanned photos sorts them once as it is made, ranking every name in the
// file manager's order on the way.
static void BM_LibraryFirstSort(benchmark::State &state)
{
    BenchApplication::ensure();
    const int count = int(state.range(0));
    const QString folder = sidecars(count).path();
    double total = 0;
    for (auto _ : state) {
        QList<Photo> photos = scannedPhotos(count);
        const Clock::time_point start = Clock::now();
        const std::shared_ptr<Library> library = Library::make({folder}, false, std::move(photos));
        const double milliseconds = BenchTiming::millisecondsSince(start);
        state.SetIterationTime(milliseconds / 1000.0);
        total += milliseconds;
        benchmark::DoNotOptimize(library->groups().size());
        // The next sheet must not race this one's reads.
        waitForFacts(*library);
    }
    state.counters["first_sort_ms"] = total / double(state.iterations());
}
BENCHMARK(BM_LibraryFirstSort)->Arg(50'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

// Arguments: photos, sort method, whether only three stars and up are shown.
static void BM_LibraryApplyFilter(benchmark::State &state)
{
    BenchApplication::ensure();
    installCaptureDates();
    const std::shared_ptr<Library> library = loadedSheetOf(int(state.range(0)));
    const auto sort = SortMethod(state.range(1));
    const bool narrow = state.range(2) != 0;
    if (narrow) {
        SheetFilter threeStarsUp;
        threeStarsUp.stars = {3, 4, 5};
        library->setFilter(threeStarsUp);
    }
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        library->setSort(sort); // one filter-and-sort run
        total += BenchTiming::millisecondsSince(start);
        benchmark::DoNotOptimize(library->visible().size());
    }
    state.counters["filter_sort_ms"] = total / double(state.iterations());
    state.SetLabel(SortMethods::toString(sort).toStdString() + (narrow ? ", 3 stars and up" : ", all photos"));
    LibraryServices::setCurrent(LibraryServices::standIns());
}
BENCHMARK(BM_LibraryApplyFilter)
    ->Apply([](benchmark::internal::Benchmark *benchmark) {
        for (const int photos : {50'000, 200'000}) {
            for (const SortMethod sort : SortMethods::allCases())
                benchmark->Args({photos, int(sort), 0});
            benchmark->Args({photos, int(SortMethod::rating), 1});
        }
    })
    ->Unit(benchmark::kMillisecond);
