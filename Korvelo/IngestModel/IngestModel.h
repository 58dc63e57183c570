#pragma once

#include "Korvelo/IngestModel/ClockSearch.h"
#include "Korvelo/IngestModel/IngestServices.h"
#include "Korvelo/IngestModel/IngestOptions.h"
#include "Korvelo/IngestModel/IngestSettingsBuilder.h"
#include "Korvelo/IngestModel/IngestSource.h"
#include "Korvelo/IngestModel/Replanning.h"
#include "KorveloCore/Ingest/CopiesTemplate.h"
#include "KorveloCore/Ingest/IngestLedger.h"
#include "KorveloCore/Ingest/IngestSettings.h"
#include "KorveloCore/Ingest/SourcePlan.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Projects/Project.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class BackupHold;
class LiveIngest;
class IngestRun;
class SidecarMarks;

// The state behind one ingest window, before and apart from any window: the sources to copy
// from (cards that join when inserted, folders, files chosen on a contact sheet), the
// destinations, every option of the ingest, the project, and the settings the planner
// works from. Both ingest layouts observe the same model through its change signals and
// write the options back through its setters.
//
// Options outlive the window: each is read from the user's settings when the model is made
// and written back the moment it changes, so the next window starts with the last values.
// A change then replans at once, replans 0.4 s after the last change (typed texts), or
// only stores, as each setter says.
//
// Threads: the model lives on the main thread; every member is called there and every
// signal is emitted there. Reading cards and folders, the card facts and the folder
// listings of the settings builder run on the global thread pool; their results come back
// queued and are dropped once the model is gone or a newer request has been made.
//
// Every change replans (IngestModel_Replan.cpp): the model's values are copied into a
// snapshot here, and the settings, the plan, its folder tree, free space, batches and the
// facts of the drives involved are made on a worker (Replanning), so a slow or unplugged
// drive never holds the window. Only the newest plan is published, never during a run.
// Further parts (Live Ingest, the run) live in further IngestModel_<Topic>.cpp files.
class IngestModel : public QObject
{
    Q_OBJECT

public:
    using ContactSheets = IngestOptions::ContactSheets;
    enum class SourceKind { cards, folders };
    using TemplateSource = IngestOptions::TemplateSource;
    enum class OffDateChoice { leave, copy, copyOpen };

    using TextMap = QMap<QString, QString>;
    using OffDateChoices = QMap<QString, OffDateChoice>;
    using ClockOffsets = QMap<QString, std::optional<double>>;
    using Sources = QList<IngestSource>;
    using Plans = QList<SourcePlan>;
    using MaybeSettings = std::optional<IngestSettings>;
    using MaybeProject = std::optional<Project>;
    using MaybeText = std::optional<QString>;
    using Layout = IngestSettings::Layout;
    using Filter = IngestSettings::Filter;
    using LockFilter = IngestSettings::LockFilter;
    using SourceStructure = IngestSettings::SourceStructure;
    using CopyInto = IngestSettings::CopyInto;
    using OffDates = Replanning::OffDates;
    using Batches = QList<BatchSummary::Batch>;
    using WeddingCards = QList<BatchSummary::WeddingCard>;
    // A running clock search: photos looked at, photos to look at.
    struct ClockProgress
    {
        int done = 0;
        int total = 0;
        friend bool operator==(const ClockProgress &, const ClockProgress &) = default;
    };
    using MaybeClockProgress = std::optional<ClockProgress>;
    // A camera without clock shot and how many files of the chosen cards it took.
    struct MissingClock
    {
        QString key;
        int photos = 0;
        friend bool operator==(const MissingClock &, const MissingClock &) = default;
    };
    // Asks the user for a folder: the button's text and the message; none when cancelled.
    using FolderChooser = std::function<std::optional<QString>(const QString &button, const QString &message)>;
    // Tells the user something went wrong: the message and the informative text.
    using Alert = std::function<void(const QString &message, const QString &informative)>;

    // ---- Settings keys ------------------------------------------------------------------
    struct Keys
    {
        static inline const QString hiddenDrives = QStringLiteral("ingestHiddenDrives");
        static inline const QString ledger = QStringLiteral("ingestLedger");
        static inline const QString unfinishedBatches = QStringLiteral("unfinishedBatches");
        static inline const QString batchNotesRecent = QStringLiteral("batchNotesRecent");
    };

    // ---- Type-wide ------------------------------------------------------------------------
    // The planner keeps only this many copies per card; "KV_INGEST_LIMIT" sets it.
    static std::optional<int> testLimit;
    // Tests switch it on so that no mounted drive joins an ingest.
    static bool ignoreVolumes;

    explicit IngestModel(const QStringList &extraSources = {}, QObject *parent = nullptr);
    ~IngestModel() override;

    // ---- Sources and volumes ------------------------------------------------------------
    const Sources &sources() const { return m_sources; }
    void addSource(const QString &url, bool isVolume, const std::optional<QSet<QString>> &only);
    // One source per folder of the files, each limited to its files.
    void addSelection(const QStringList &urls);
    // Takes the ticked folders out of the list, keeping the order of the rest; a folder a
    // run has reached stays. Replans.
    void removeChosenFolders();
    // Brings the card sources in line with the mounted drives; the drives are examined on a
    // worker, so a slow drive never holds the window.
    void refreshVolumes();
    // Hides a card's drive from ingest until the hidden drives are brought back.
    void hide(const IngestSource &source);
    // Where the first planned copy goes: "IMG_1.CR3  →  Dest › Day 1 › IMG_1.CR3".
    std::optional<QString> preview() const;
    void setSourceSelected(const QString &url, bool selected);
    int hiddenMounted() const { return m_hiddenMounted; }

    // ---- Options --------------------------------------------------------------------------
    // The saved options; the ingest windows read and set them there and follow their
    // change signals. The choices below belong to this ingest alone and are not saved.
    IngestOptions &options() { return m_options; }
    const IngestOptions &options() const { return m_options; }
    const QString &job() const { return m_job; }
    void setJob(const QString &job);
    // Live Ingest can work here: outside project mode, listing folders.
    bool liveAvailable() const;
    SourceKind pmSourceKind() const { return m_pmSourceKind; }
    void setPmSourceKind(SourceKind kind);
    const ClockOffsets &clockOffsets() const { return m_clockOffsets; }
    void setClockOffsets(const ClockOffsets &offsets);
    bool classic() const { return m_classic; }
    void setClassic(bool on);
    bool copyAll() const { return m_copyAll; }
    void setCopyAll(bool on);
    const OffDateChoices &offDateChoices() const { return m_offDateChoices; }
    void setOffDateChoices(const OffDateChoices &choices);
    const TextMap &batchNotes() const { return m_batchNotes; }
    void setBatchNotes(const TextMap &notes);
    const TextMap &batchTarget() const { return m_batchTarget; }
    void setBatchTarget(const TextMap &targets);
    const QSet<QString> &leftOutFolders() const { return m_leftOutFolders; }
    void setLeftOutFolders(const QSet<QString> &folders);
    const MaybeText &templating() const { return m_templating; }
    const MaybeText &backupStatus() const { return m_backupStatus; }

    // Prepares the window for the next ingest after a finished one.
    void reset();

    // ---- Project, templates and destinations -------------------------------------------
    const MaybeProject &project() const { return m_project; }
    bool forWedding() const { return m_project && m_project->wedding == true; }
    void setProject(const MaybeProject &project);
    bool projectMode() const;
    MetadataTemplate ingestTemplate() const;
    bool projectApplyTemplate() const;
    void setProjectApplyTemplate(bool on);
    std::optional<QString> templateSummary() const;
    QMap<QString, QString> nameIPTC() const;
    std::optional<QString> projectRenameExample() const;
    // Recomputes a source's facts on a worker.
    void refreshInfo(const QString &url);
    void changeCopyTo();
    void changeBackup();
    // The window sets these; tests hand in their own.
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    void setAlert(Alert alert) { m_alert = std::move(alert); }

    // ---- Building the settings --------------------------------------------------------
    // The sources that take part in the plan, in plan order.
    Sources chosen() const;
    // A card's files with the camera clock corrections applied.
    QList<SourceFile> correctedFiles(const IngestSource &source) const;
    // Everything the settings builder needs, read from the model now.
    IngestSettingsBuilder::Input buildInput() const;
    // The settings of the model as it stands, built here and now (the folder listings
    // included), with planBatchKey and pendingVideoRegistry updated.
    MaybeSettings buildSettings();
    // The model's non-project options applied to `settings`.
    IngestSettings options(IngestSettings settings) const;
    const IngestSettingsBuilder::BatchKey &planBatchKey() const { return m_planBatchKey; }
    const std::shared_ptr<VideoRolls::Registry> &pendingVideoRegistry() const { return m_pendingVideoRegistry; }

    // ---- Replanning ---------------------------------------------------------------------
    // Plans afresh in the background; the newest result is published unless a run has
    // started meanwhile. Returns at once.
    void replan();
    // replan() 0.4 s after the last call.
    void replanSoon();
    bool isReplanPending() const { return m_replanTimer.isActive(); }
    // A Start button or automatic ingest: the run starts from the next fresh plan
    // (startNow() is emitted once it is published).
    void requestStart();
    quint64 planGeneration() const { return m_planGeneration; }
    const MaybeSettings &settings() const { return m_settings; }
    const Plans &plans() const { return m_plans; }
    // The number of planned copies.
    int newFiles() const;
    const OffDates &offDates() const { return m_offDates; }
    // For each card, its photos in folders left out of the tree.
    const QMap<QString, int> &leftOutPhotos() const { return m_leftOutPhotos; }
    const FolderTree &tree() const { return m_tree; }
    // Includes or leaves out one folder of the tree.
    void setFolder(const QString &path, bool included);
    bool isRunning() const { return m_running; }
    bool isFinished() const { return m_finished; }
    const QString &logURL() const { return m_logURL; }
    const IngestLedger &ledger() const { return *m_ledger; }
    // The run sets these as it starts and ends; the card handling reads them.
    void setRunState(bool running, bool finished);
    // A start request is waiting for the next plan.
    bool startWhenPlanned() const { return m_startWhenPlanned; }

    // ---- Batches and wedding cards ----------------------------------------------------
    const Batches &batches() const { return m_batches; }
    const WeddingCards &weddingCards() const { return m_weddingCards; }
    // What the wizard shows: while a run is under way, and after it as long as the fresh
    // plan copies nothing, the values saved as the run started; otherwise the live plan's.
    const Batches &shownBatches() const;
    const WeddingCards &shownWeddingCards() const;
    const FolderTree &shownTree() const;
    int shownNewFiles() const;
    // The batch folder a slot's copy goes into when it is not a new batch.
    std::optional<QString> existingTarget(const QString &key) const;
    // The slot's batch folders already on the project's drives. Lists folders: call it
    // for one slot the user is looking at, not per plan.
    QStringList existingBatches(const QString &key) const;
    QString unfinishedKey(const QString &key) const;
    std::optional<QString> unfinishedBatch(const QString &key) const;

    // ---- Off-date choices -------------------------------------------------------------
    OffDateChoice offDateChoice(const QString &key) const;
    // "3 photos from 13 Jun (the day before)".
    QString offDateText(const QString &key, int photos) const;
    static OffDateChoice defaultChoice(const QString &key, const Project &project);

    // ---- Camera clocks ------------------------------------------------------------------
    // Looks for clock shots of the cameras without offset yet (with `everything` through
    // all their photos, else their first and last 40) on the chosen cards.
    void findClocks(bool everything);
    const MaybeClockProgress &clockSearch() const { return m_clockSearch; }
    quint64 clockGeneration() const { return m_clockGeneration; }
    QStringList clockCameras() const;
    QString clockCameraName(const QString &key) const;
    QList<MissingClock> clockMissing() const;

    // ---- Blockers and warnings ------------------------------------------------------------
    // What stops a start, and what deserves a look, of the last published plan.
    const QStringList &blockers() const { return m_blockers; }
    const QStringList &warnings() const { return m_warnings; }
    QStringList computeBlockers(const QMap<QString, qint64> &free) const;
    QStringList computeWarnings() const;
    QStringList unnamedCameras() const;

    // ---- Type-wide helpers ------------------------------------------------------------
    static QMap<QString, QString> unfinishedBatches();
    static void setRecentNotes(const QStringList &notes);

    static QString toString(SourceKind kind);
    static QString toString(OffDateChoice choice);
    static std::optional<SourceKind> sourceKindFromString(const QString &text);
    static std::optional<OffDateChoice> offDateChoiceFromString(const QString &text);

    // ---- Card facts, the folder preview, settings snapshots ------------------------------
    static inline const QString speedKey = QStringLiteral("ingestSpeedMBs");
    // The last measured copy speed in megabytes per second; 120 when none is stored.
    static double speed();

signals:
    void sourcesChanged();
    void jobChanged();
    void pmSourceKindChanged();
    void clockOffsetsChanged();
    void templatingChanged();
    void backupStatusChanged();
    void projectChanged();
    void classicChanged();
    void copyAllChanged();
    void projectApplyTemplateChanged();
    void offDateChoicesChanged();
    void batchNotesChanged();
    void batchTargetChanged();
    void leftOutFoldersChanged();
    void plansChanged();
    void runningChanged();
    void finishedChanged();
    void logURLChanged();
    void hiddenMountedChanged();
    void settingsChanged();
    void offDatesChanged();
    void treeChanged();
    void batchesChanged();
    void weddingCardsChanged();
    void blockersChanged();
    void warningsChanged();
    void clockSearchChanged();
    // A start request's plan is published: the run starts now unless a blocker holds it.
    void startNow();

private:
    void followOptions(IngestOptions::Follow follow);
    void observeDrives();
    LockFilter lockFilterNow() const;
    IngestSettingsBuilder::Options currentOptions() const;
    void read(const QString &url, const std::optional<QSet<QString>> &only);
    void rescan(const IngestSource &source);
    void applyRead(const QString &url, LockFilter filter, const QList<SourceFile> &files);
    void applyVolumes(const QStringList &cards, const QStringList &visible);
    int indexOf(const QString &url) const;
    void projectChangedFrom(const MaybeProject &previous);
    Replanning::Snapshot snapshot() const;
    void publish(const Replanning::Result &result);
    ClockSearch::Photos clockPhotos(bool everything) const;
    void landClocks(quint64 generation, const ClockSearch::Photos &photos, const ClockSearch::Results &found);
    void setClockProgress(const MaybeClockProgress &progress);
    const Replanning::DriveFacts *drive(const QString &folder) const;
    QStringList destinationBlockers() const;
    QStringList projectBlockers() const;
    QStringList emptyFileWarnings() const;
    bool refuseBackupTarget(const QString &target, const Project &home) const;

    IngestOptions m_options;
    Sources m_sources;
    QString m_job;
    SourceKind m_pmSourceKind = SourceKind::cards;
    ClockOffsets m_clockOffsets;
    MaybeText m_templating;
    MaybeText m_backupStatus;
    MaybeProject m_project;
    bool m_classic = false;
    bool m_copyAll = false;
    OffDateChoices m_offDateChoices;
    TextMap m_batchNotes;
    TextMap m_batchTarget;
    QTimer m_replanTimer;
    Plans m_plans;
    std::shared_ptr<VideoRolls::Registry> m_pendingVideoRegistry;
    QSet<QString> m_leftOutFolders;
    bool m_running = false;
    bool m_finished = false;
    QString m_logURL;
    std::shared_ptr<IngestLedger> m_ledger; // shared with the card-facts workers
    int m_hiddenMounted = 0;
    MaybeSettings m_settings;
    quint64 m_planGeneration = 0;
    bool m_startWhenPlanned = false;
    IngestSettingsBuilder::BatchKey m_planBatchKey;
    OffDates m_offDates;
    QMap<QString, int> m_leftOutPhotos;
    FolderTree m_tree;
    Batches m_batches;
    WeddingCards m_weddingCards;
    QStringList m_blockers;
    QStringList m_warnings;
    QMap<QString, Replanning::DriveFacts> m_drives; // of the last published plan
    QMap<QString, QString> m_cardDrives;
    QMap<QString, QSet<QString>> m_cardsHolding; // destination → the chosen cards it lies on
    MaybeClockProgress m_clockSearch;
    quint64 m_clockGeneration = 0;
    // What a clock search's workers read to learn they are no longer wanted: written on
    // the main thread, so a search never waits on it.
    struct ClockWanted
    {
        std::atomic<quint64> generation = 0;
        std::atomic<bool> on = false;
    };
    std::shared_ptr<ClockWanted> m_clockWanted = std::make_shared<ClockWanted>();
    quint64 m_volumeGeneration = 0;
    FolderChooser m_chooseFolder;
    Alert m_alert;
    // ==== The run, the folders it fills, Live Ingest =====================================
    // IngestModel_Run.cpp starts a run, IngestModel_RunEnd.cpp ends it, IngestModel_Counters.cpp
    // counts it, IngestModel_Folders.cpp names and makes its folders, IngestModel_Live.cpp
    // ingests again as new files settle in watched folders.
public:
    // What stays on a card and why ("other dates", "folders unticked").
    struct LeftOnCard
    {
        QString card;
        int photos = 0;
        QString why;
        friend bool operator==(const LeftOnCard &, const LeftOnCard &) = default;
    };
    using LeftOnCards = QList<LeftOnCard>;
    // What the windows keep showing while a run is under way: the plan it started from.
    struct ShownRun
    {
        FolderTree tree;
        int newFiles = 0;
        Batches batches;
        WeddingCards weddingCards;
    };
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
    // Stack preparation progress: files prepared, files handed over.
    struct Preparing
    {
        int done = 0;
        int total = 0;
        friend bool operator==(const Preparing &, const Preparing &) = default;
    };
    // Opens folders in the main window's contact sheet, with their subfolders when asked.
    using OpenInKorvelo = std::function<void(const QStringList &folders, bool recursive)>;
    // Installed by the ingest window: closes it, and brings it back to the front.
    static std::function<void()> closeWindow;
    static std::function<void()> bringToFront;
    // Installed by the application at start-up: the main window's Set Sequence Variable
    // and Code Replacements panels and its template windows (the ingest's own template
    // with `local`, else the global one; a project's), which the ingest window's buttons open.
    static std::function<void()> openSequence;
    static std::function<void()> openCodeReplacements;
    static std::function<void(bool local)> openTemplate;
    static std::function<void(const Project &project)> openProjectTemplate;
    // Posted at the end of every run; "folders" lists the folders it copied into.
    static inline const QString ingested = QStringLiteral("Korvelo.ingested");

    const LeftOnCards &leftOnCards() const { return m_leftOnCards; }
    // Planned copies that are not XMP sidecars.
    int newPhotos() const;
    qint64 newBytes() const;
    int alreadyCopied() const;
    // The running ingest's time-left line, or none.
    std::optional<QString> timeLeftText() const;
    // The same from the cards' progress at `now`; cards backing up or failed don't count.
    static std::optional<QString> timeLeftText(const QList<SourceProgress> &cards, const QDateTime &now);
    // The folders below the destination that receive the copies to be opened afterwards,
    // in the order first met.
    QStringList copiedFolders(const IngestSettings &settings) const;
    // Makes the project's own folders inside the folders the plan copies into, on its main
    // and backup roots; never below a drive that is not plugged in. Failures are skipped.
    void makeOwnFolders();
    const QStringList &lastCopiedFolders() const { return m_lastCopiedFolders; }
    bool nothingToCull() const { return m_nothingToCull; }
    int sequenceDisks() const { return m_sequenceDisks; }
    const std::optional<ShownRun> &shownRun() const { return m_shownRun; }
    const std::shared_ptr<IngestRun> &run() const { return m_run; }
    std::shared_ptr<Copied> copied() const { return m_copied; }
    // Backups of the last run that the backup journal could not record: they are lost if
    // the program quits before they are copied.
    const MaybeText &journalWarning() const { return m_journalWarning; }

    // Live Ingest, which watches the folders after an ingest of folders.
    LiveIngest &live() { return *m_live; }
    const LiveIngest &live() const { return *m_live; }

    // ---- While and after a run -----------------------------------------------------------
    // Each card's copy failures, then its backup failures, card by card.
    QStringList failures() const;
    QList<IngestSource> removedCards() const;
    // Something is not finished: failures, a card taken out or stopped, backups waiting.
    bool incomplete() const;
    // What is not finished, in sentences; none when all is.
    std::optional<QString> problemText() const;
    const std::optional<Preparing> &preparing() const { return m_preparing; }
    std::optional<QString> preparingText() const;
    // The backup folder's drive by name, or the one remembered for it while unplugged;
    // "The backup drive" on the system disk or without a backup folder.
    QString backupDriveName() const;
    // The same from given cards and, for the waiting backups, the backup drive's name.
    static QStringList failures(const Sources &sources);
    static bool incomplete(const Sources &sources);
    static std::optional<QString> problemText(const Sources &sources, const QString &backupDrive);
    static std::optional<QString> preparingText(const std::optional<Preparing> &preparing);
    // The sidecar writes of the last run that failed, in one paragraph.
    const MaybeText &starWarning() const { return m_starWarning; }
    const QStringList &videoReportsWritten() const { return m_videoReportsWritten; }
    bool isTemplateRunning() const { return m_templateRunning; }
    // Unmounts and ejects a card; a refusal is shown in an alert and the card stays.
    void eject(const IngestSource &source);
    void openCopied();
    void openInKorvelo();
    void setOnOpenInKorvelo(OpenInKorvelo open) { m_onOpenInKorvelo = std::move(open); }

signals:
    void leftOnCardsChanged();
    void journalWarningChanged();
    void starWarningChanged();
    void preparingChanged();
    void videoReportsWrittenChanged();
    // A card was ejected, or refused to be (`refusal` says why).
    void ejectEnded(const QString &url, const std::optional<QString> &refusal);

private:
    // What the end of a run needs of its start.
    struct RunStart
    {
        IngestSettings settings;
        Plans plans;
        QDateTime started;
        int newFiles = 0;
        QMap<QString, QString> unfinished;
        Sources chosen;
        bool applyTemplate = false;
        // The mode the run was started in, and its project: the run ends by its rules.
        bool projectMode = false;
        MaybeProject project = {};
    };
    void startRun();
    bool claimSequence(const IngestSettings &settings);
    std::shared_ptr<BackupHold> holdBackups(IngestRun &run) const;
    LeftOnCards computeLeftOnCards(const Sources &chosen) const;
    QMap<QString, QString> unfinishedMap() const;
    void recordBatches(const QMap<QString, QString> &unfinished) const;
    void recordNotes() const;
    void takeProgress(const Sources &chosen, int card, const SourceProgress &progress);
    void showCardDone(const IngestSource &source, const SourceProgress &progress);
    std::shared_ptr<SidecarMarks> sidecarMarks(const IngestSettings &settings, const Sources &chosen) const;
    void installCopyCallbacks(IngestRun &run, const RunStart &start);
    void startPreparing(IngestRun &run, const RunStart &start);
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

    std::shared_ptr<IngestRun> m_run;
    std::shared_ptr<Copied> m_copied = std::make_shared<Copied>();
    std::shared_ptr<SidecarMarks> m_marks;
    IngestServices m_services = IngestServices::current();
    std::shared_ptr<IngestServices::StackPreparation> m_preparer;
    QTimer m_prepTimer;
    std::optional<Preparing> m_preparing;
    MaybeText m_starWarning;
    QStringList m_videoReportsWritten;
    bool m_templateRunning = false;
    QList<std::function<void()>> m_afterTemplate;
    OpenInKorvelo m_onOpenInKorvelo;
    LeftOnCards m_leftOnCards;
    QStringList m_lastCopiedFolders;
    bool m_nothingToCull = false;
    int m_sequenceDisks = 0;
    std::optional<ShownRun> m_shownRun;
    MaybeText m_journalWarning;
    std::unique_ptr<LiveIngest> m_live;
};

// A byte count in decimal units: "%.0f MB" below 1,000,000,000 bytes, else "%.1f GB".
QString gb(qint64 bytes);
