#pragma once

#include "KorveloCore/SpaceSaver/SpaceSaver.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// One Space Saver batch: its JPEGs, the user's choices (a size limit or none, copies or
// the originals, what to do with photos too big to fit unseen), the estimate shown before
// a run, and the run's progress and results. The work is the core's: the estimate on a
// background thread, the photos on up to six workers, every result brought back to the
// main thread. The running total of bytes saved by all runs lives in the settings.
//
// Main thread only, but for the static helpers.
class SpaceSaverModel : public QObject
{
    Q_OBJECT

public:
    enum class Size { automatic, max };
    enum class Place { copies, originals };

    static inline const QString maxKey = QStringLiteral("spaceSaverMaxMB");
    static inline const QString tooBigKey = QStringLiteral("spaceSaverTooBig");
    static inline const QString savedTotalKey = QStringLiteral("spaceSaverSavedTotal");

    static QString text(Size size); // "Auto", "Max Size"

    SpaceSaverModel(QStringList jpegs, int others, QString root, QObject *parent = nullptr);

    const QStringList &jpegs() const { return m_jpegs; }
    int others() const { return m_others; }
    const QString &root() const { return m_root; }
    qint64 totalBytes() const { return m_totalBytes; }

    Size size = Size::automatic;
    QString maxText = QStringLiteral("15");
    Place place = Place::copies;
    std::optional<QString> destination;
    SpaceSaver::TooBig tooBig = SpaceSaver::TooBig::shrink;
    // The window tells the model it changed one of the choices above.
    void choicesChanged();

    bool estimating() const { return m_estimating; }
    const std::optional<QList<SpaceSaver::Estimate>> &estimates() const { return m_estimates; }
    bool running() const { return m_running; }
    int done() const { return m_done; }
    qint64 savedBytes() const { return m_savedBytes; }
    const std::optional<QList<SpaceSaver::Result>> &results() const { return m_results; }
    const std::optional<SpaceSaver::Result> &last() const { return m_last; }
    const QDateTime &started() const { return m_started; }
    // The run's stop request, shared with its workers: it only ever turns on.
    void stop() { m_cancelled->store(true, std::memory_order_relaxed); }

    // The limit typed, in bytes: none in automatic mode, or for a text that is not a number
    // above 0.05 MB read the C way (a decimal comma taken as a point, no blanks around).
    std::optional<qint64> maxBytes() const;
    bool valid() const { return !whyInvalid(); }
    // Why Save Space can't run yet, in the words of its greyed button; none once it can.
    std::optional<QString> whyInvalid() const;
    QList<SpaceSaver::Estimate> tooBigOnes() const;
    std::optional<int> recommendedMB() const;
    std::optional<qint64> estimatedAfter() const;

    // Estimates the batch once, in the background.
    void refreshEstimate();
    using Finished = std::function<void(const QList<SpaceSaver::Result> &results)>;
    // Stores the choices and starts the run; `finished` gets the results of the photos
    // finished, in file order, even if the model is gone by then.
    void run(Finished finished);

    // The same over given estimates and limit.
    static QList<SpaceSaver::Estimate> tooBigOnes(const QList<SpaceSaver::Estimate> &estimates, std::optional<qint64> limit);
    static std::optional<int> recommendedMB(const QList<SpaceSaver::Estimate> &estimates);
    static std::optional<qint64> estimatedAfter(const QList<SpaceSaver::Estimate> &estimates, Size size,
                                                std::optional<qint64> limit);

    // Bytes saved by all runs so far.
    static qint64 savedSoFar();
    // The folder the files have in common; the home folder for none.
    static QString commonFolder(const QStringList &files);
    // The deepest folder holding every one of `folders` (one of them, when it holds the
    // others) and the folders of `files`.
    static QString rootOf(const QStringList &folders, const QStringList &files);
    // How many workers a run of `files` photos gets on `processors`.
    static int workersFor(qsizetype files, int processors);
    // Where a copy of `file` goes: its path below `root` kept under `destination`, or its
    // name alone for a file outside the root.
    static QString copyOf(const QString &file, const QString &root, const QString &destination);
    // "0.0 MB", "16 MB", "1.0 GB": megabytes of a million bytes.
    static QString mbText(qint64 bytes);

signals:
    void changed();

private:
    QStringList m_jpegs;
    int m_others;
    QString m_root;
    qint64 m_totalBytes = 0;
    bool m_estimating = false;
    std::optional<QList<SpaceSaver::Estimate>> m_estimates;
    std::shared_ptr<std::atomic<bool>> m_estimateCancelled;
    bool m_running = false;
    int m_done = 0;
    qint64 m_savedBytes = 0;
    std::optional<QList<SpaceSaver::Result>> m_results;
    std::optional<SpaceSaver::Result> m_last;
    QDateTime m_started = QDateTime::currentDateTimeUtc();
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
};
