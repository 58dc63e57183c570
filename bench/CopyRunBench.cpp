/*
 * Times three ways of copying one generated set of photo pairs and reports the second and third as
 * ratios to the first. The set is built once in a temporary folder, and each method writes to a
 * numbered folder beside it. The method's index ties the parts together: it picks the function,
 * the target folder and the slot where its seconds add up. The first method starts a task in the
 * controller and waits for its finishing signal, while the other two are done when their calls
 * return.
 */
#include "Korvelo/ExportWindow/CopyModel.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Photos/FileOps.h"
#include "bench/BenchApplication.h"
#include "bench/BenchDisk.h"
#include "bench/BenchPeer.h"
#include "bench/BenchTiming.h"
#include "bench/BenchWidgets.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <array>
#include <functional>

// The Copy/Move Photos run on camera-sized RAW+JPEG pairs (a 25 MB RAW, an 8 MB JPEG,
// every file its own bytes) with a metadata template applied to each copy, against the
// same photos copied by FileOps::copy alone (the promise: within 10%, "vs_fileops" at
// least 0.9) and by the peer tool, cp followed by `sync -f` of the
// destination ("vs_cp"; it neither verifies nor writes metadata). Each method starts from
// photos whose pages were dropped, in an order that turns from round to round.
//
// KV_BENCH_DIR picks the disk (default: /var/tmp); KV_BENCH_BYTES the amount (default
// 3.3 GB: 100 pairs; 330000000 makes a quick run of 10).

namespace {

constexpr qint64 rawBytes = 25'000'000;
constexpr qint64 jpegBytes = 8'000'000;

int pairCount()
{
    bool ok = false;
    const qint64 bytes = qEnvironmentVariable("KV_BENCH_BYTES").toLongLong(&ok);
    // One pair is 33,000,000 bytes, so 330000000 gives 10 pairs and 40000000 gives 1, as the
    // division rounds down. An amount below one pair still gives one; an unset, unreadable or
    // non-positive value falls back to the default.
    return int(std::max<qint64>(1, (ok && bytes > 0 ? bytes : 3'300'000'000) / (rawBytes + jpegBytes)));
}

void writeRandom(const QString &path, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Fills whole 32-bit words, 6,250,000 of them for a RAW. The size must be a multiple of four,
    // as both constants are, or the last bytes would stay uninitialized.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The shoot: each RAW (the scanner goes by name) with its JPEG.
class Shoot
{
public:
    Shoot()
        : m_dir(BenchDisk::folderTemplate())
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("shoot"));
        for (int i = 0, pairs = pairCount(); i < pairs; ++i) {
            const QString stem = folder() + QStringLiteral("/IMG_%1").arg(i, 4, 10, QLatin1Char('0'));
            writeRandom(stem + QStringLiteral(".CR3"), rawBytes);
            writeRandom(stem + QStringLiteral(".JPG"), jpegBytes);
            Photo photo(stem + QStringLiteral(".CR3"));
            photo.setCompanionJPEG(stem + QStringLiteral(".JPG"));
            m_photos.append(photo);
            m_files << stem + QStringLiteral(".CR3") << stem + QStringLiteral(".JPG");
        }
    }

    QString folder() const { return m_dir.filePath(QStringLiteral("shoot")); }
    const QList<Photo> &photos() const { return m_photos; }
    const QStringList &files() const { return m_files; }
    QString targetFolder(std::size_t method) const { return m_dir.filePath(QStringLiteral("copy-%1").arg(method)); }
    // The folder has to exist before the copy starts, because cp with several sources accepts only
    // an existing directory as its last argument.
    void readyFor(std::size_t method) const
    {
        QDir().mkpath(targetFolder(method));
        for (const QString &file : m_files)
            BenchDisk::dropCache(file);
    }

private:
    QTemporaryDir m_dir;
    QList<Photo> m_photos;
    QStringList m_files;
};

const Shoot &shoot()
{
    // Built on the first call and kept until the program exits, when the temporary folder is
    // removed with everything in it.
    static const Shoot shared;
    return shared;
}

bool copyRun(MainController &controller, const Shoot &source, const QString &folder)
{
    CopyModel model(source.photos(), [](int) { return Variables::Context(QString(), PhotoInfo()); });
    model.destination = CopyModel::Destination::pick;
    model.pairing = FileOps::Pairing::both;
    model.move = false;
    model.overwrite = false;
    model.copyWAV = false;
    model.renameOn = false;
    model.applyTemplate = true;
    model.openAfter = false;
    bool finished = false;
    bool failed = false;
    // An alert counts as a failure even when the finishing signal still arrives.
    controller.windowMessages().setAlertRunner([&](const Alert &) {
        failed = true;
        return 0;
    });
    // Connected before the copy starts, so that a signal sent early is not missed. The lambda
    // writes to a local variable and the controller outlives this call, hence the disconnect
    // below.
    const QMetaObject::Connection ended =
        QObject::connect(&controller.folderChanges(), &FolderChanges::fileTaskFinished, [&] { finished = true; });
    controller.folderChanges().copyPhotos(model, folder);
    const bool done = BenchApplication::waitUntil([&] { return finished; });
    QObject::disconnect(ended);
    return done && !failed;
}

bool fileOpsAlone(const Shoot &source, const QString &folder)
{
    // One set serves the whole loop, so it must not move inside it. The first exception ends the
    // loop and fails the method.
    QSet<QString> taken;
    const FileOps::CopyOptions options{.pairing = FileOps::Pairing::both, .copyWAV = false};
    try {
        for (const Photo &photo : source.photos())
            FileOps::copy(photo, folder, std::nullopt, options, taken);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

bool copyAndSync(const Shoot &source, const QString &folder)
{
    // The sync runs only if cp succeeded, and its time belongs to the peer's.
    return BenchPeer::run(QStringLiteral("cp"), source.files() + QStringList{folder})
           && BenchPeer::run(QStringLiteral("sync"), {QStringLiteral("-f"), folder});
}

} // namespace

static void BM_CopyRunWithTemplateVsPeers(benchmark::State &state)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return;
    }
    MetadataTemplate headline;
    headline.values = {{QStringLiteral("Headline"), QStringLiteral("First dance {seqn}")},
                       {QStringLiteral("City"), QStringLiteral("Edinburgh")}};
    headline.apply = {QStringLiteral("Headline"), QStringLiteral("City")};
    MetadataTemplate::setGlobal(headline);
    const Shoot &source = shoot();
    MainController controller;
    controller.setQuiet(true);
    // The order matters: the counters below read slot 0 as the full run, 1 as FileOps and 2 as cp.
    const std::array<std::function<bool(const QString &)>, 3> methods{
        [&](const QString &folder) { return copyRun(controller, source, folder); },
        [&](const QString &folder) { return fileOpsAlone(source, folder); },
        [&](const QString &folder) { return copyAndSync(source, folder); }};
    std::array<double, 3> seconds{};
    int round = 0;
    for (auto _ : state) {
        // The slots hold running totals, so an iteration's time is the difference: 12.0 s before
        // and 16.5 s after give 4.5 s.
        const double before = seconds[0];
        if (!BenchTiming::timeInTurn(
                round++, seconds, [&](std::size_t method) { source.readyFor(method); },
                [&](std::size_t method) { return methods[method](source.targetFolder(method)); },
                [&](std::size_t method) { QDir(source.targetFolder(method)).removeRecursively(); })) {
            state.SkipWithError("a copy failed; are cp and sync installed?");
            return;
        }
        state.SetIterationTime(seconds[0] - before);
    }
    state.counters["pairs"] = double(source.photos().size());
    // Ratios of the totals over all rounds: 38 s for FileOps against 40 s for the run gives 0.95,
    // and higher is better for the run.
    state.counters["vs_fileops"] = seconds[1] / seconds[0];
    state.counters["vs_cp"] = seconds[2] / seconds[0];
}
// Manual time keeps the peers' copies, made in the same iteration, out of the reported time.
BENCHMARK(BM_CopyRunWithTemplateVsPeers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
