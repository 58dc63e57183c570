#pragma once

#include "Korvelo/IngestModel/BatchSummary.h"
#include "Korvelo/IngestModel/Folders/FolderTree.h"
#include "Korvelo/IngestModel/Video/IngestServices.h"
#include "Korvelo/IngestModel/Sources/IngestSource.h"
#include "Korvelo/IngestModel/Sources/RunStatus.h"
#include "KorveloCore/Ingest/CopiesTemplate.h"
#include "KorveloCore/Ingest/Cards/IngestCount.h"
#include "KorveloCore/Ingest/Settings/IngestSettings.h"
#include "KorveloCore/Ingest/Settings/SourcePlan.h"
#include "KorveloCore/Projects/Project.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class BackupHold;
class IngestModel;
class IngestRun;
class SidecarMarks;

// The run of one ingest window and what follows it: it starts when the model publishes
// the plan a start request waited for (IngestRunner_Start.cpp), brings the cards'
// progress back into the model's sources, and ends the run in the mode it began in
// (IngestRunner_End.cpp): the background work after the copy, the project's own folders,
// the chime, ejecting, and opening the copies (IngestRunner_Open.cpp). It keeps what the
// windows show of the run meanwhile and afterwards.
//
// The runner reads the model through its public interface and changes it only through the
// setters the model offers for a run: the cards' progress and ejection, running and
// finished, the log.
//
// Threads: main thread, like its model. The copy threads hand back what they learn through
// shared values (Copied, SidecarMarks), never through the runner.
class IngestRunner : public QObject
{
    Q_OBJECT

public:
    // What stays on a card and why ("other dates", "no capture date", "folders unticked").
    struct LeftOnCard
    {
        QString card;
        IngestCount count;
        QString why;
        friend bool operator==(const LeftOnCard &, const LeftOnCard &) = default;
    };
    using LeftOnCards = QList<LeftOnCard>;
    // What the windows keep showing while a run is under way: the plan it started from.
    struct ShownRun
    {
        FolderTree tree;
        int newFiles = 0;
        QList<BatchSummary::Batch> batches;
        QList<BatchSummary::WeddingCard> weddingCards;
    };
    using Preparing = RunStatus::Preparing;
    using MaybeText = std::optional<QString>;
    // Opens folders in the main window's contact sheet, with their subfolders when asked.
    using OpenInKorvelo = std::function<void(const QStringList &folders, bool recursive)>;
    // Opens the video ingest with these cards listed, their clips beside DCIM read too.
    using OpenVideoIngest = std::function<void(const QStringList &cards)>;

    static inline const QString speedKey = QStringLiteral("ingestSpeedMBs");
    // The last measured copy speed in megabytes per second; 120 when none is stored.
    static double speed();
    // The copy speed of a run's cards, from the earliest start to the latest finish, in
    // megabytes per second; none when the run was too short to say.
    static std::optional<double> measuredSpeed(const QList<IngestSource> &sources);

    explicit IngestRunner(IngestModel &model);

    const std::shared_ptr<IngestRun> &run() const { return m_run; }
    const std::optional<ShownRun> &shownRun() const { return m_shownRun; }
    // The window is reset for the next ingest: the last run's plan is no longer shown.
    void forgetShownRun() { m_shownRun.reset(); }
    const LeftOnCards &leftOnCards() const { return m_leftOnCards; }
    // The folders the last run copied into, which it opens for culling.
    const QStringList &lastCopiedFolders() const { return m_lastCopiedFolders; }
    // The folders below the destination that receive the copies to be opened afterwards,
    // in the order first met.
    QStringList copiedFolders(const IngestSettings &settings) const;
    // Makes the project's own folders inside the folders the plan copies into, on its main
    // and backup roots; never below a drive that is not plugged in. Failures are skipped.
    void makeOwnFolders();

    // ---- While and after a run -----------------------------------------------------------
    // The running ingest's time-left line, or none.
    std::optional<QString> timeLeftText() const;
    // Something is not finished: failures, a card taken out or stopped, backups waiting.
    bool incomplete() const;
    // What is not finished, in sentences; none when all is.
    std::optional<QString> problemText() const;
    const std::optional<Preparing> &preparing() const { return m_preparing; }
    std::optional<QString> preparingText() const;
    // The backup folder's drive by name, or the one remembered for it while unplugged;
    // "The backup drive" on the system disk or without a backup folder.
    QString backupDriveName() const;
    // "Applying template to 120 files" while the metadata template is applied to the
    // copies, then what failed of it.
    const MaybeText &templating() const { return m_templating; }
    bool isTemplateRunning() const { return m_templateRunning; }
    // The sidecar writes of the last run that failed, in one paragraph.
    const MaybeText &starWarning() const { return m_starWarning; }
    // Backups of the last run that the backup journal could not record: they are lost if
    // the program quits before they are copied.
    const MaybeText &journalWarning() const { return m_journalWarning; }
    const QStringList &videoReportsWritten() const { return m_videoReportsWritten; }

    // Unmounts and ejects a card; a refusal is shown in the model's alert and the card stays.
    void eject(const IngestSource &source);
    void openCopied();
    void openInKorvelo();
    void setOnOpenInKorvelo(OpenInKorvelo open) { m_onOpenInKorvelo = std::move(open); }
    // The cards of the last run that kept clips beside their photos (SourceProgress::
    // clipsLeft), and the video ingest opened for them.
    QStringList cardsWithClipsLeft() const;
    void openVideoIngest();
    bool opensVideoIngest() const { return bool(m_onOpenVideoIngest); }
    void setOnOpenVideoIngest(OpenVideoIngest open) { m_onOpenVideoIngest = std::move(open); }

signals:
    void leftOnCardsChanged();
    void journalWarningChanged();
    void starWarningChanged();
    void preparingChanged();
    void templatingChanged();
    void videoReportsWrittenChanged();
    // A card was ejected, or refused to be (`refusal` says why).
    void ejectEnded(const QString &url, const std::optional<QString> &refusal);

private:
    // What a run's copy threads hand back, under `lock`: the copies the template is
    // applied to afterwards, their planned sequence texts, and the sidecar writes that
    // failed.
    struct Copied
    {
        std::mutex lock;
        QList<CopiesTemplate::Copy> files; // every verified copy, in each destination
        QMap<QString, QString> seqn;       // planned name → its sequence text
        QStringList starProblems;          // "IMG_0001.CR3: sidecar has no stars"
    };
    // What the end of a run needs of its start.
    struct RunStart
    {
        IngestSettings settings;
        QList<SourcePlan> plans;
        QDateTime started;
        int newFiles = 0;
        QMap<QString, QString> unfinished;
        QList<IngestSource> chosen;
        bool applyTemplate = false;
        // The mode the run was started in, and its project: the run ends by its rules.
        bool projectMode = false;
        std::optional<Project> project = {};
    };
    void start();
    bool claimSequence(const IngestSettings &settings);
    std::shared_ptr<BackupHold> holdBackups(IngestRun &run) const;
    LeftOnCards computeLeftOnCards(const QList<IngestSource> &chosen) const;
    QMap<QString, QString> unfinishedMap() const;
    void recordBatches(const QMap<QString, QString> &unfinished) const;
    void recordNotes() const;
    void takeProgress(const QList<IngestSource> &chosen, int card, const SourceProgress &progress);
    void showCardDone(const IngestSource &source, const SourceProgress &progress);
    std::shared_ptr<SidecarMarks> sidecarMarks(const IngestSettings &settings, const QList<IngestSource> &chosen) const;
    void installCopyCallbacks(IngestRun &run, const RunStart &start);
    void startPreparing(IngestRun &run, const RunStart &start);
    void followPreparation();
    bool templateWanted() const;
    void ejected(const QString &url, const std::optional<QString> &refusal);
    void finishRun(const RunStart &start, const std::optional<QString> &log);
    void keepStartMode(const RunStart &start);
    bool runComplete(const RunStart &start) const;
    void forgetBatches(const QMap<QString, QString> &unfinished) const;
    void postIngested(const RunStart &start);
    void advanceFolderSequence(const IngestSettings &settings);
    void noteJournalFailures();
    // The end of a run: video reports, stack threads and the metadata template; sidecar
    // problems; the chime and ejecting; opening copies and contact sheets; the measured
    // speed, the project's record and the people scan.
    void finishCopies(const RunStart &start);
    void writeVideoReports(const RunStart &start);
    void applyTemplateToCopies();
    void noteStarProblems();
    void announceEnd();
    void openAfterRun();
    void afterTemplate(const std::function<void()> &action);
    void recordRun();
    void recordSpeed() const;
    void markProjectIngested();
    void scanPeople();
    bool counts(const PlannedCopy &copy) const;
    QStringList ownFolderRoots() const;

    IngestModel &m_model;
    std::shared_ptr<IngestRun> m_run;
    std::shared_ptr<Copied> m_copied = std::make_shared<Copied>();
    std::shared_ptr<SidecarMarks> m_marks;
    IngestServices m_services = IngestServices::current();
    std::shared_ptr<IngestServices::StackPreparation> m_preparer;
    QTimer m_prepTimer;
    std::optional<Preparing> m_preparing;
    MaybeText m_templating;
    MaybeText m_starWarning;
    QStringList m_videoReportsWritten;
    bool m_templateRunning = false;
    QList<std::function<void()>> m_afterTemplate;
    OpenInKorvelo m_onOpenInKorvelo;
    OpenVideoIngest m_onOpenVideoIngest;
    LeftOnCards m_leftOnCards;
    QStringList m_lastCopiedFolders;
    bool m_nothingToCull = false;
    int m_sequenceDisks = 0;
    std::optional<ShownRun> m_shownRun;
    MaybeText m_journalWarning;
};
