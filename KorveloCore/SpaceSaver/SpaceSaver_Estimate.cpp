#include "KorveloCore/SpaceSaver/SpaceSaver.h"

#include "KorveloCore/Support/PixelBudget.h"
#include "spacesaver/spacesaver.h"

#include <QFile>

#include <algorithm>
#include <numeric>
#include <thread>
#include <vector>

namespace SpaceSaver {

namespace {

constexpr int mostWorkers = 6;

// The size of the photo after an automatic run; its own size when no scale keeps it
// unseen, none when the engine refuses it.
std::optional<qint64> measured(const Estimate &photo)
{
    char message[200];
    const QByteArray path = QFile::encodeName(photo.path);
    ss_handle *handle = ss_open(path.constData(), PixelBudget::mostPixels, message, sizeof message);
    if (!handle)
        return std::nullopt;
    const std::optional<double> scale = autoScale(handle, target);
    ss_close(handle);
    if (!scale)
        return photo.bytes;
    const int64_t size = ss_size(path.constData(), *scale);
    return size >= 0 ? std::optional<qint64>(size) : std::nullopt;
}

} // namespace

QList<Estimate> estimate(const QStringList &photos, int sample)
{
    QList<Estimate> estimates;
    for (const QString &path : photos)
        if (const auto size = dimensions(path))
            estimates.append(Estimate{path, size->first, size->second, fileSize(path), 0});

    std::vector<qsizetype> largest(size_t(estimates.size()));
    std::iota(largest.begin(), largest.end(), 0);
    std::stable_sort(largest.begin(), largest.end(),
                     [&](qsizetype a, qsizetype b) { return estimates.at(a).bytes > estimates.at(b).bytes; });
    largest.resize(std::min(largest.size(), size_t(std::max(sample, 0))));

    // Each worker fills only its own slots.
    std::vector<std::optional<qint64>> sizes(largest.size());
    const size_t workers = std::min<size_t>(std::max<size_t>(largest.size(), 1), mostWorkers);
    std::vector<std::thread> threads;
    for (size_t k = 0; k < workers; ++k)
        threads.emplace_back([&, k] {
            for (size_t i = k; i < largest.size(); i += workers)
                sizes[i] = measured(estimates.at(largest[i]));
        });
    for (std::thread &thread : threads)
        thread.join();

    std::vector<double> ratios;
    for (size_t i = 0; i < largest.size(); ++i) {
        if (!sizes[i] || *sizes[i] <= 0)
            continue;
        Estimate &photo = estimates[largest[i]];
        photo.autoBytes = std::min(photo.bytes, *sizes[i]);
        ratios.push_back(double(*sizes[i]) / (double(photo.width) * double(photo.height)));
    }
    std::sort(ratios.begin(), ratios.end());
    const double ratio = ratios.empty() ? 0.25 : ratios[ratios.size() * 3 / 4];
    for (Estimate &photo : estimates)
        if (photo.autoBytes == 0)
            photo.autoBytes = std::min(photo.bytes, qint64(ratio * double(photo.width) * double(photo.height)));
    return estimates;
}

} // namespace SpaceSaver
