#include "bench/BenchApplication.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "KorveloCore/Metadata/XMP.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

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

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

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

// A small real JPEG with the packet in its XMP segment, as cameras and editors write it.
QByteArray jpegWithXmp(const QByteArray &xmp)
{
    static const QByteArray picture = [] {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 80);
        return bytes;
    }();
    const QByteArray payload = QByteArray("http://ns.adobe.com/xap/1.0/", 29) + xmp;
    QByteArray segment("\xFF\xE1", 2);
    const quint16 length = qToBigEndian<quint16>(quint16(payload.size() + 2));
    segment.append(reinterpret_cast<const char *>(&length), 2);
    segment.append(payload);
    return picture.left(2) + segment + picture.mid(2);
}

// 2,500 RAW files with sidecars and 2,500 JPEGs with embedded XMP.
const QTemporaryDir &shoot()
{
    static const QTemporaryDir dir = [] {
        QTemporaryDir made(QDir::tempPath() + QStringLiteral("/korvelo-bench-XXXXXX"));
        for (int i = 0; i < 2500; ++i) {
            const QString raw = QStringLiteral("RAW_%1").arg(i, 4, 10, QLatin1Char('0'));
            write(made.filePath(raw + QStringLiteral(".CR3")), QByteArray(4096, '\0'));
            write(made.filePath(raw + QStringLiteral(".xmp")), packet(i).toUtf8());
            const QString jpeg = QStringLiteral("JPG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
            write(made.filePath(jpeg), jpegWithXmp(packet(i + 2500).toUtf8()));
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

std::shared_ptr<Library> loadedSheetOf(int count)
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
    std::shared_ptr<Library> library = Library::make({folder}, false, photos);
    bool facts = false;
    library->onInfoReady = [&] { facts = true; };
    BenchApplication::waitUntil([&] { return facts; });
    library->onInfoReady = nullptr;
    return library;
}

} // namespace

static void BM_LibraryOpen5000LocalPhotos(benchmark::State &state)
{
    BenchApplication::ensure();
    const QString folder = shoot().path();
    double inOrder = 0;
    double merged = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::shared_ptr<Library> library = Library::make({folder}, false);
        inOrder += millisecondsSince(start);
        bool metadata = false;
        bool facts = false;
        library->onMetadataReady = [&] { metadata = true; };
        library->onInfoReady = [&] { facts = true; };
        BenchApplication::waitUntil([&] { return metadata; });
        merged += millisecondsSince(start);
        benchmark::DoNotOptimize(library->members().size());
        // The next opening must not race this one's facts read.
        BenchApplication::waitUntil([&] { return facts; });
    }
    state.counters["photos_in_order_ms"] = inOrder / double(state.iterations());
    state.counters["cull_merged_ms"] = merged / double(state.iterations());
}
BENCHMARK(BM_LibraryOpen5000LocalPhotos)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
        total += millisecondsSince(start);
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
