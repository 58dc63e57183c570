#pragma once

#include "Korvelo/IngestModel/Sources/IngestOptions.h"
#include "Korvelo/IngestModel/IngestSettingsBuilder.h"
#include "Korvelo/IngestModel/Sources/IngestSource.h"
#include "Korvelo/IngestModel/PlanChecks.h"
#include "Korvelo/IngestModel/Replanning.h"
#include "KorveloCore/Ingest/Cards/IngestCount.h"
#include "KorveloCore/Ingest/Planning/IngestLedger.h"
#include "KorveloCore/Ingest/Settings/IngestSettings.h"
#include "KorveloCore/Ingest/Settings/SourcePlan.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Projects/Project.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CameraClocks;
class IngestRunner;
class LiveIngest;

// The state behind one ingest window, before and apart from any window: the sources to copy
// from (cards that join when inserted, folders, files chosen on a contact sheet), the
// destinations, every option of the ingest, the project, and the settings the planner
// works from. Both ingest layouts observe the same model through its change signals and
// write the options back through its setters.
//
// The saved options are IngestOptions, which outlive the window; the model follows each
// change as the option asks (replan at once, 0.4 s after the last change, or not at all).
// The choices here belong to this ingest alone.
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
//
// The model owns the parts that read it: the camera clocks (CameraClocks), whose offsets
// correct the cards' files; the checks of each published plan (PlanChecks); the run
// (IngestRunner), which starts when a start request's plan is published; and Live Ingest
// (LiveIngest), which starts further ingests of watched folders.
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
    // Each replan takes this much longer: the event rehearsal's slow disk (none outside it).
    static std::chrono::milliseconds testPlanDelay;
    // Tests switch it on so that no mounted drive joins an ingest.
    static bool ignoreVolumes;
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
    // The generation of the plan in plans(): behind planGeneration() while a replan works.
    quint64 publishedPlanGeneration() const { return m_publishedPlanGeneration; }
    const MaybeSettings &settings() const { return m_settings; }
    const Plans &plans() const { return m_plans; }
    // The number of planned copies.
    int newFiles() const;
    const OffDates &offDates() const { return m_offDates; }
    // For each card, its photos and videos in folders left out of the tree.
    const QMap<QString, IngestCount> &leftOutPhotos() const { return m_leftOutPhotos; }
    const FolderTree &tree() const { return m_tree; }
    // Includes or leaves out one folder of the tree.
    void setFolder(const QString &path, bool included);
    // A start request is waiting for the next plan.
    bool startWhenPlanned() const { return m_startWhenPlanned; }
    // The photos and videos of the planned copies.
    IngestCount newPhotos() const;
    qint64 newBytes() const;
    int alreadyCopied() const;

    // ---- The run and Live Ingest ----------------------------------------------------------
    // The run, which starts on startNow(), and what it leaves for the windows to show.
    IngestRunner &runner() { return *m_runner; }
    const IngestRunner &runner() const { return *m_runner; }
    // Live Ingest, which watches the folders after an ingest of folders.
    LiveIngest &live() { return *m_live; }
    const LiveIngest &live() const { return *m_live; }
    bool isRunning() const { return m_running; }
    bool isFinished() const { return m_finished; }
    const QString &logURL() const { return m_logURL; }
    // Shared with the card-facts workers and the runs.
    const std::shared_ptr<IngestLedger> &ledger() const { return m_ledger; }
    // The runner's writes as a run starts, reports and ends; each announces its change.
    void setRunState(bool running, bool finished);
    void setLogURL(const QString &url);
    void clearProgress();
    void setProgress(int index, const SourceProgress &progress);
    void setEjected(int index);
    // The index of the source at `url`, or -1.
    int indexOf(const QString &url) const;
    // Tells the user through the window's alert, when one is installed.
    void alert(const QString &message, const QString &informative) const;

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
    // "3 photos from 13 Jun (the day before)", "2 videos from 20 Jun (6 days after)", "1
    // photo without a capture date".
    QString offDateText(const QString &key, const IngestCount &count) const;
    static OffDateChoice defaultChoice(const QString &key, const Project &project);

    // ---- Camera clocks ------------------------------------------------------------------
    // Each camera's clock offset, which the card's files are corrected by, and its search.
    CameraClocks &clocks() { return *m_clocks; }
    const CameraClocks &clocks() const { return *m_clocks; }

    // ---- Blockers and warnings ------------------------------------------------------------
    // What stops a start, and what deserves a look, of the last published plan.
    const QStringList &blockers() const { return m_blockers; }
    const QStringList &warnings() const { return m_warnings; }
    const PlanChecks &checks() const { return m_checks; }

    // ---- Type-wide helpers ------------------------------------------------------------
    static QMap<QString, QString> unfinishedBatches();
    static void setRecentNotes(const QStringList &notes);

    static QString toString(SourceKind kind);
    static QString toString(OffDateChoice choice);
    static std::optional<SourceKind> sourceKindFromString(const QString &text);
    static std::optional<OffDateChoice> offDateChoiceFromString(const QString &text);

signals:
    void sourcesChanged();
    void jobChanged();
    void pmSourceKindChanged();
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
    void projectChangedFrom(const MaybeProject &previous);
    Replanning::Snapshot snapshot() const;
    void publish(const Replanning::Result &result);
    bool refuseBackupTarget(const QString &target, const Project &home) const;

    IngestOptions m_options;
    Sources m_sources;
    QString m_job;
    SourceKind m_pmSourceKind = SourceKind::cards;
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
    std::shared_ptr<IngestLedger> m_ledger;
    int m_hiddenMounted = 0;
    MaybeSettings m_settings;
    quint64 m_planGeneration = 0;
    quint64 m_publishedPlanGeneration = 0;
    bool m_startWhenPlanned = false;
    IngestSettingsBuilder::BatchKey m_planBatchKey;
    OffDates m_offDates;
    QMap<QString, IngestCount> m_leftOutPhotos;
    FolderTree m_tree;
    Batches m_batches;
    WeddingCards m_weddingCards;
    QStringList m_blockers;
    QStringList m_warnings;
    PlanChecks m_checks{*this};
    quint64 m_volumeGeneration = 0;
    FolderChooser m_chooseFolder;
    Alert m_alert;
    std::unique_ptr<CameraClocks> m_clocks;
    std::unique_ptr<IngestRunner> m_runner;
    std::unique_ptr<LiveIngest> m_live;
};
