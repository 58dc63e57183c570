#include "KorveloCore/Photos/PhotoScanner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>

// A card folder of 5,000 files: 1,500 RAW + JPEG pairs with 1,500 sidecars, and 500 videos.
// The target: scanning and pairing it within twice the time of a bare readdir + stat.
namespace {

const QTemporaryDir &cardFolder()
{
    static const QTemporaryDir dir = [] {
        QTemporaryDir made(QDir::tempPath() + QStringLiteral("/korvelo-bench-XXXXXX"));
        auto touch = [&](const QString &name) {
            QFile file(made.filePath(name));
            file.open(QIODevice::WriteOnly);
        };
        for (int i = 0; i < 1500; ++i) {
            const QString stem = QStringLiteral("IMG_%1").arg(i, 4, 10, QLatin1Char('0'));
            touch(stem + QStringLiteral(".CR3"));
            touch(stem + QStringLiteral(".JPG"));
            touch(stem + QStringLiteral(".xmp"));
        }
        for (int i = 0; i < 500; ++i)
            touch(QStringLiteral("MVI_%1.MP4").arg(i, 4, 10, QLatin1Char('0')));
        return made;
    }();
    return dir;
}

} // namespace

static void BM_FolderScanAndPair(benchmark::State &state)
{
    const QString folder = cardFolder().path();
    for (auto _ : state)
        benchmark::DoNotOptimize(PhotoScanner::scan(folder));
}
BENCHMARK(BM_FolderScanAndPair)->Unit(benchmark::kMillisecond);

static void BM_FolderBareReaddirAndStat(benchmark::State &state)
{
    const QByteArray folder = QFile::encodeName(cardFolder().path());
    for (auto _ : state) {
        DIR *dir = ::opendir(folder.constData());
        int files = 0;
        while (const dirent *entry = ::readdir(dir)) {
            struct stat info;
            if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode))
                ++files;
        }
        ::closedir(dir);
        benchmark::DoNotOptimize(files);
    }
}
BENCHMARK(BM_FolderBareReaddirAndStat)->Unit(benchmark::kMillisecond);
