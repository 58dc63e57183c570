#include "KorveloCore/SpaceSaver/SpaceSaver.h"

#include "KorveloCore/SpaceSaver/BatchAllowance.h"
#include "KorveloCore/Support/PixelBudget.h"
#include "spacesaver/spacesaver.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <functional>
#include <numeric>
#include <thread>
#include <vector>

namespace SpaceSaver {

namespace {

constexpr int mostWorkers = 6;

// The size of the photo after an automatic run; its own size when no scale keeps it
// unseen, none when the engine refuses it. Measured from the coefficients the search
// read, not from a second reading of the photo.
std::optional<qint64> measured(const Estimate &photo, BatchAllowance &allowance)
{
    char message[200];
    const QByteArray path = QFile::encodeName(photo.path);
    ss_handle *handle = ss_open(path.constData(), PixelBudget::mostPixels, message, sizeof message);
    if (!handle)
        return std::nullopt;
    const std::optional<double> scale = autoScale(handle, target, &allowance);
    const int64_t size = scale ? ss_written_size(handle, *scale) : -1;
    ss_close(handle);
    if (!scale)
        return photo.bytes;
    return size >= 0 ? std::optional<qint64>(size) : std::nullopt;
}

// `work(i)` for i below `count` on up to six threads, each taking the next i left as it
// finishes one: photos differ in how long their searches take, and a thread dealt the
// slow ones would keep the estimate waiting while the others idle.
void inTurn(size_t count, const std::function<void(size_t)> &work)
{
    const size_t workers = std::min<size_t>(std::max<size_t>(count, 1), mostWorkers);
    std::atomic<size_t> next = 0;
    std::vector<std::thread> threads;
    for (size_t k = 0; k < workers; ++k)
        threads.emplace_back([&] {
            for (size_t i; (i = next.fetch_add(1)) < count;)
                work(i);
        });
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace

QList<Estimate> estimate(const QStringList &photos, int sample)
{
    // Reading a thousand photos' headers is most of an estimate's time: in parallel too.
    std::vector<std::optional<Estimate>> read(size_t(photos.size()));
    inTurn(read.size(), [&](size_t i) {
        if (const auto size = dimensions(photos.at(qsizetype(i))))
            read[i] = Estimate{photos.at(qsizetype(i)), size->first, size->second, fileSize(photos.at(qsizetype(i))), 0};
    });
    QList<Estimate> estimates;
    for (const std::optional<Estimate> &each : read)
        if (each)
            estimates.append(*each);

    std::vector<qsizetype> largest(size_t(estimates.size()));
    std::iota(largest.begin(), largest.end(), 0);
    std::stable_sort(largest.begin(), largest.end(),
                     [&](qsizetype a, qsizetype b) { return estimates.at(a).bytes > estimates.at(b).bytes; });
    largest.resize(std::min(largest.size(), size_t(std::max(sample, 0))));

    // Each worker fills only its own slots.
    std::vector<std::optional<qint64>> sizes(largest.size());
    BatchAllowance allowance;
    inTurn(largest.size(), [&](size_t i) { sizes[i] = measured(estimates.at(largest[i]), allowance); });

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
