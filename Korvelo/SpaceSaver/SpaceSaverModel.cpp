/*
 * Holds the choices for one batch of JPEGs, estimates their effect and runs the work. The main
 * thread owns the model's state: worker threads get copies of what they need and send changes back
 * with post(), which drops them once the model is gone. Callers set the choice fields and then
 * call choicesChanged(); whyInvalid() tells whether run() has what it needs, as run() itself does
 * not ask. run() stores the choices, processes the files in parallel and delivers the results in
 * list order.
 */
#include "Korvelo/SpaceSaver/SpaceSaverModel.h"

#include "KorveloCore/SpaceSaver/BatchAllowance.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Threads/MainThread.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <thread>
#include <vector>

namespace {

constexpr int mostWorkers = 6;
constexpr int estimateSample = 12;

// The number a whole text means read as C's strtod reads it in the POSIX locale, or none.
std::optional<double> cNumber(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // strtod would skip leading space, so " 5" is refused here.
    if (bytes.isEmpty() || std::isspace(static_cast<unsigned char>(bytes.front())))
        return std::nullopt;
    // Made once and kept: a point marks decimals whatever the user's locale is.
    static const locale_t posix = ::newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    char *end = nullptr;
    const double value = ::strtod_l(bytes.constData(), &end, posix);
    // All of the text must be read: "15 MB" stops at the space and gives none.
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

void post(const QPointer<SpaceSaverModel> &model, std::function<void(SpaceSaverModel &)> change)
{
    MainThread::post([model, change = std::move(change)] {
        if (model)
            change(*model);
    });
}

} // namespace

QString SpaceSaverModel::text(Size size)
{
    return size == Size::max ? QStringLiteral("Max Size") : QStringLiteral("Auto");
}

SpaceSaverModel::SpaceSaverModel(QStringList jpegs, int others, QString root, QObject *parent)
    : QObject(parent)
    , m_jpegs(std::move(jpegs))
    , m_others(others)
    , m_root(std::move(root))
{
    for (const QString &path : std::as_const(m_jpegs))
        m_totalBytes += SpaceSaver::fileSize(path);
    const Defaults &settings = Defaults::standard();
    // A stored limit also means the Max Size choice; run() removes it for Auto.
    if (const std::optional<QString> stored = settings.stringValue(maxKey)) {
        size = Size::max;
        maxText = *stored;
    }
    tooBig = SpaceSaver::tooBigFrom(settings.stringValue(tooBigKey).value_or(QString())).value_or(SpaceSaver::TooBig::shrink);
}

void SpaceSaverModel::choicesChanged()
{
    emit changed();
}

std::optional<qint64> SpaceSaverModel::maxBytes() const
{
    if (size != Size::max)
        return std::nullopt;
    // "2,5" becomes 2.5; "1.234,5" becomes "1.234.5", which is refused.
    const std::optional<double> megabytes = cNumber(QString(maxText).replace(u',', u'.'));
    // Written with a negation so that NaN, which strtod accepts, fails too.
    if (!megabytes || !(*megabytes > 0.05))
        return std::nullopt;
    const double bytes = std::trunc(*megabytes * double(SpaceSaver::mb));
    // A limit past what a file size can be is no limit anyone typed on purpose.
    if (!std::isfinite(bytes) || bytes >= double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    // In range: the largest qint64 rounds up to 2^63 as a double, and the test above refuses that
    // value as well.
    return qint64(bytes);
}

std::optional<QString> SpaceSaverModel::whyInvalid() const
{
    if (m_jpegs.isEmpty())
        return QStringLiteral("Space Saver makes JPEG files smaller: none of the chosen photos is one.");
    if (size == Size::max && !maxBytes())
        return QStringLiteral("Type the largest size a photo may keep, in MB, first.");
    if (place == Place::copies && !destination)
        return QStringLiteral("Choose the folder for the smaller copies first.");
    return std::nullopt;
}

QList<SpaceSaver::Estimate> SpaceSaverModel::tooBigOnes() const
{
    return m_estimates ? tooBigOnes(*m_estimates, maxBytes()) : QList<SpaceSaver::Estimate>();
}

std::optional<int> SpaceSaverModel::recommendedMB() const
{
    return m_estimates ? recommendedMB(*m_estimates) : std::nullopt;
}

std::optional<qint64> SpaceSaverModel::estimatedAfter() const
{
    return m_estimates ? estimatedAfter(*m_estimates, size, maxBytes()) : std::nullopt;
}

QList<SpaceSaver::Estimate> SpaceSaverModel::tooBigOnes(const QList<SpaceSaver::Estimate> &estimates, std::optional<qint64> limit)
{
    QList<SpaceSaver::Estimate> over;
    for (const SpaceSaver::Estimate &each : estimates)
        if (limit && each.autoBytes > *limit)
            over.append(each);
    return over;
}

std::optional<int> SpaceSaverModel::recommendedMB(const QList<SpaceSaver::Estimate> &estimates)
{
    if (estimates.isEmpty())
        return std::nullopt;
    qint64 largest = 0;
    for (const SpaceSaver::Estimate &each : estimates)
        largest = std::max(largest, each.autoBytes);
    // Rounds up to whole MB: exactly 3 MB gives 3, one byte more gives 4.
    return int((largest + SpaceSaver::mb - 1) / SpaceSaver::mb);
}

std::optional<qint64> SpaceSaverModel::estimatedAfter(const QList<SpaceSaver::Estimate> &estimates, Size size,
                                                      std::optional<qint64> limit)
{
    if (estimates.isEmpty() || (size == Size::max && !limit))
        return std::nullopt;
    qint64 sum = 0;
    // Max Size counts from the present size: with a limit of 5 MB, photos of 8 and 3 MB come to 5
    // + 3 = 8 MB.
    for (const SpaceSaver::Estimate &each : estimates)
        sum += size == Size::max ? std::min(each.bytes, *limit) : each.autoBytes;
    return sum;
}

void SpaceSaverModel::refreshEstimate()
{
    // An estimate still under way is outdated: its flag makes the result be dropped when it
    // arrives.
    if (m_estimateCancelled)
        m_estimateCancelled->store(true);
    // Estimates do not depend on the limit or the place, so they are made once and kept.
    if (m_estimates)
        return;
    m_estimating = true;
    emit changed();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // Each estimate has its own flag, shared with its task, so cancelling one leaves its successor
    // alone.
    m_estimateCancelled = cancelled;
    const QPointer<SpaceSaverModel> model(this);
    QThreadPool::globalInstance()->start([model, cancelled, jpegs = m_jpegs] {
        const QList<SpaceSaver::Estimate> estimates = SpaceSaver::estimate(jpegs, estimateSample);
        post(model, [cancelled, estimates](SpaceSaverModel &m) {
            if (cancelled->load())
                return;
            m.m_estimates = estimates;
            m.m_estimating = false;
            emit m.changed();
        });
    });
}

int SpaceSaverModel::workersFor(qsizetype files, int processors)
{
    // 16 processors and 500 files give 6 workers, 3 files give 3, and an empty list still gives 1.
    return std::max(1, int(std::min<qsizetype>({processors, files, mostWorkers})));
}

QString SpaceSaverModel::copyOf(const QString &file, const QString &root, const QString &destination)
{
    const QString path = QDir::cleanPath(file);
    // Below "/" every photo keeps its whole path: two photos of one name on two drives
    // must not meet at one output.
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    // With root /a and destination /out, /a/b/1.jpg goes to /out/b/1.jpg. The slash in the prefix
    // keeps /ab/1.jpg from counting as inside /a; a file outside the root keeps just its name.
    const QString relative = path.startsWith(prefix) ? path.mid(prefix.size()) : QFileInfo(path).fileName();
    return QDir(destination).filePath(relative);
}

void SpaceSaverModel::run(Finished finished)
{
    Defaults &settings = Defaults::standard();
    if (size == Size::max)
        settings.setValue(maxKey, maxText);
    else
        settings.remove(maxKey);
    settings.setValue(tooBigKey, SpaceSaver::text(tooBig));
    m_running = true;
    m_done = 0;
    m_savedBytes = 0;
    m_started = QDateTime::currentDateTimeUtc();
    emit changed();

    // The choices are copied here, so changes made during the run do not reach it.
    const SpaceSaver::Options options{maxBytes(), tooBig};
    const QString root = QDir::cleanPath(m_root);
    const bool originals = place == Place::originals;
    const QString destinationFolder = destination.value_or(root);
    const QPointer<SpaceSaverModel> model(this);
    // The thread does not capture this, as the model may be deleted while it works.
    std::thread([=, jpegs = m_jpegs, cancelled = m_cancelled] {
        std::vector<std::optional<SpaceSaver::Result>> filled(size_t(jpegs.size()));
        // Shared by the workers through batch; it lives until they are joined.
        SpaceSaver::BatchAllowance allowance;
        SpaceSaver::Options batch = options;
        batch.allowance = &allowance;
        const int workers = workersFor(jpegs.size(), QThread::idealThreadCount());
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w)
            threads.emplace_back([&, w] {
                // With 3 workers, worker 1 takes files 1, 4, 7. No two write the same slot, and
                // the vector keeps its size, so filled needs no lock.
                for (qsizetype i = w; i < jpegs.size(); i += workers) {
                    // Checked between files: a file already begun is finished.
                    if (cancelled->load(std::memory_order_relaxed))
                        return;
                    const QString &file = jpegs.at(i);
                    const QString output = originals ? file : copyOf(file, root, destinationFolder);
                    const SpaceSaver::Result result = SpaceSaver::process(file, output, batch);
                    filled[size_t(i)] = result;
                    post(model, [result](SpaceSaverModel &m) {
                        ++m.m_done;
                        m.m_savedBytes += result.before - result.after;
                        m.m_last = result;
                        emit m.changed();
                    });
                }
            });
        for (std::thread &thread : threads)
            thread.join();
        QList<SpaceSaver::Result> results;
        // Files skipped by a cancel leave empty slots; the others stay in list order.
        for (const auto &slot : filled)
            if (slot)
                results.append(*slot);
        // The total is stored and finished is called even if the model is gone.
        MainThread::post([model, results, finished] {
            qint64 total = 0;
            for (const SpaceSaver::Result &result : results)
                total += result.before - result.after;
            // Stored first, so that whatever the results redraw shows the new total.
            Defaults::standard().setValue(savedTotalKey, double(total + savedSoFar()));
            if (model) {
                model->m_running = false;
                model->m_results = results;
                emit model->changed();
            }
            if (finished)
                finished(results);
        });
    }).detach();
}

qint64 SpaceSaverModel::savedSoFar()
{
    const std::optional<double> stored = Defaults::standard().doubleValue(savedTotalKey);
    // A negative, non-finite or huge stored total counts as 0, which also keeps the cast below in
    // range.
    if (!stored || !std::isfinite(*stored) || *stored < 0 || *stored >= double(std::numeric_limits<qint64>::max()))
        return 0;
    return qint64(*stored);
}

QString SpaceSaverModel::commonFolder(const QStringList &files)
{
    if (files.isEmpty())
        return QDir::homePath();
    QStringList common;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QStringList parts = QDir::cleanPath(QFileInfo(files.at(i)).absolutePath()).split(u'/', Qt::SkipEmptyParts);
        if (i == 0) {
            common = parts;
            continue;
        }
        qsizetype same = 0;
        while (same < common.size() && same < parts.size() && common.at(same) == parts.at(same))
            ++same;
        // Whole names are compared: /a/b/1.jpg and /a/bc/2.jpg share /a, and files with nothing in
        // common give "/".
        common = common.first(same);
    }
    return u'/' + common.join(u'/');
}

QString SpaceSaverModel::rootOf(const QStringList &folders, const QStringList &files)
{
    // A name inside each folder makes the folder count as the holder, not its parent.
    QStringList holders = files;
    // For /a/b alone the name gives /a/b/x and so the folder /a/b; without it the result would be
    // /a. No such file need exist.
    for (const QString &folder : folders)
        holders.append(QDir(folder).filePath(QStringLiteral("x")));
    return commonFolder(holders);
}

QString SpaceSaverModel::mbText(qint64 bytes)
{
    const double megabytes = double(bytes) / double(SpaceSaver::mb);
    // The unit steps at 1000: 9.5 gives "9.5 MB", 12.4 gives "12 MB" and 1500 gives "1.5 GB".
    if (megabytes >= 1000)
        return QString::asprintf("%.1f GB", megabytes / 1000);
    if (megabytes >= 10)
        return QString::asprintf("%.0f MB", megabytes);
    return QString::asprintf("%.1f MB", megabytes);
}
