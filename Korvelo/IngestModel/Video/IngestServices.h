#pragma once

#include "Korvelo/IngestModel/Video/VideoReports.h"
#include "KorveloCore/Ingest/Settings/SourcePlan.h"
#include "KorveloCore/Projects/Project.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// What an ingest needs of subsystems that are built after it, each behind one function so
// the ingest can run and be tested now: the stack preparation during the copy, the video
// reports of videos met on photo cards, and the people scan after an ingest. The
// application installs the real services with setCurrent() at launch; until then each
// member is the do-nothing stand-in described beside it.
//
// An ingest model copies the set when it is made. current() and setCurrent() may be
// called from any thread.
struct IngestServices
{
    // One run's stack preparation: fingerprints (and faces) of the copies, made while the
    // copy goes on. add() and progress() from any thread; the rest on the main thread.
    class StackPreparation
    {
    public:
        virtual ~StackPreparation() = default;
        virtual void add(const QString &copy) = 0;
        // (done, total)
        virtual std::pair<int, int> progress() const = 0;
        virtual void speedUp(int threads) = 0;
        // After every queued file; `done` runs on the main thread.
        virtual void finish(std::function<void()> done) = 0;
        virtual bool collectsFaces() const = 0;
    };

    using VideoReport = VideoReports::Output;

    // A preparation with `threads` files at once, collecting faces when asked; none when
    // stacks cannot be prepared. Stand-in: none.
    std::function<std::shared_ptr<StackPreparation>(int threads, bool faces)> stackPreparer;
    // Writes the reports of the plans' videos with their XXH64 values by planned name,
    // under the primary and the backup folder. Any thread; never throws. Stand-in: writes
    // nothing.
    std::function<VideoReport(const QList<SourcePlan> &plans, const QHash<QString, quint64> &hashes,
                              const QString &primary, const std::optional<QString> &backup, const QDateTime &started)>
        videoReports;
    // Starts the background people scan of a project. Stand-in: nothing.
    std::function<void(const Project &project)> peopleScan;

    static IngestServices standIns();
    static IngestServices current();
    // Members left empty take their stand-ins.
    static void setCurrent(IngestServices services);
};
