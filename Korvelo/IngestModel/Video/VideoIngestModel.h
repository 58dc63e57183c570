#pragma once

#include "Korvelo/IngestModel/Video/VideoReports.h"
#include "KorveloCore/Ingest/Planning/IngestLedger.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "KorveloCore/Ingest/Settings/SourceFile.h"
#include "KorveloCore/Ingest/SourceProgress.h"
#include "KorveloCore/Ingest/Cards/VideoProject.h"
#include "KorveloCore/Projects/Project.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The state behind the video ingest window: the video cards mounted and the folders of clips
// added, each read in the background; which camera filmed each card; where the copies go
// (chosen folders, or a project and its backup); the one sentence that says why copying
// can't start yet; and the run that names each card's roll and copies its clips there with
// verification.
//
// The window keeps one model for the life of the process, so the list survives closing
// and reopening it. Threads: everything here belongs to the main thread; only the reading
// of cards and drives, the eject and the reports run on workers, and their results come
// back queued and are dropped once the model or the card is gone.
class VideoIngestModel : public QObject
{
    Q_OBJECT

public:
    struct Keys
    {
        static inline const QString projectMode = QStringLiteral("videoIngestProject");
        static inline const QString destination = QStringLiteral("videoIngestDestination");
        static inline const QString backup = QStringLiteral("videoIngestBackup");
        static inline const QString ledger = QStringLiteral("ingestLedger");
    };

    // One card or folder of the list; a card is known by its url.
    struct Card
    {
        QString url;
        bool isVolume = false;
        std::optional<QList<SourceFile>> files; // none while it is read
        QList<SourceFile> video;                // its video material, in scan order
        bool selected = true;
        std::optional<SourceProgress> progress; // from the last run that took it in
        std::optional<VideoReports::Roll> result; // the roll the last run's reports made of it

        // The clips among `video`.
        QList<SourceFile> clips() const;
        // The clip that stands for the camera: the first clip of the serial most clips
        // carry, else the first clip.
        std::optional<SourceFile> camera() const;
        // The camera's serial, else "unknown:" and the card's name, so that every card of
        // one name shares a letter.
        QString cameraKey() const;
    };

    // Every ticked, read card with clips, by url, to its roll folder below the primary
    // folder; and the registry with the names those cards were given.
    struct Rolls
    {
        QMap<QString, QString> folders;
        VideoProject::Registry registry;
    };

    explicit VideoIngestModel(const QStringList &extra = {}, QObject *parent = nullptr);
    ~VideoIngestModel() override;

    const QList<Card> &cards() const { return m_cards; }
    bool projectMode() const { return m_projectMode; }
    const std::optional<Project> &project() const { return m_project; }
    const std::optional<QString> &destination() const { return m_destination; }
    const std::optional<QString> &backup() const { return m_backup; }
    bool running() const { return m_running; }
    bool finished() const { return m_finished; }
    bool writingReports() const { return m_writingReports; }
    const QStringList &timelines() const { return m_timelines; }
    int ownersChanged() const { return m_ownersChanged; }
    const std::shared_ptr<IngestRun> &run() const { return m_run; }

    // The mode, destination and backup are kept in the settings for the next window.
    void setProjectMode(bool projectMode);
    void setProject(const std::optional<Project> &project);
    void setDestination(const std::optional<QString> &destination);
    void setBackup(const std::optional<QString> &backup);
    void setSelected(const QString &url, bool selected);
    // After a camera's owner was named: the names and folders shown are worked out again.
    void noteOwnersChanged();

    // Lists the video cards mounted now, drops the unplugged ones that took no part in a
    // run; nothing while a run is going.
    void refreshVolumes();
    // Lists a card or folder, once, and reads it in the background, a card with photos
    // with the clips beside its DCIM folder.
    void add(const QString &url, bool isVolume);
    // Unmounts the card's drive on a worker; a failure leaves it listed.
    void eject(const Card &card) const;

    std::optional<QString> primary() const;
    std::optional<QString> backupDest() const;
    // Where the camera letters and rolls are kept: the project folder, or the destination.
    std::optional<QString> registryFolder() const;
    // Why copying can't start, or none.
    std::optional<QString> problem() const;
    // Why the last start copied nothing (the registry can't be written), until the next
    // start or another registry folder.
    const std::optional<QString> &startFailure() const { return m_startFailure; }

    // The roll folders the ticked cards would go to now; saves nothing. None without a
    // registry folder.
    std::optional<Rolls> rolls() const;
    // Reserves the rolls and copies the ticked cards' video; nothing when something stops
    // it. Returns at once.
    void start();

signals:
    void cardsChanged();
    void projectModeChanged();
    void projectChanged();
    void destinationChanged();
    void backupChanged();
    void runningChanged();
    void finishedChanged();
    void writingReportsChanged();
    void timelinesChanged();
    void ownersChangedChanged();
    void startFailureChanged();

private:
    int indexOf(const QString &url) const;
    void applyVolumes(const QStringList &cards);
    void applyScan(const QString &url, const QList<SourceFile> &files);
    // Gives each ticked, read card with clips its letter and roll in `registry`.
    QMap<QString, QString> assignRolls(VideoProject::Registry &registry) const;
    QString rollFolder(const Card &card, VideoProject::Registry &registry) const;
    QString dayFolder(const QDateTime &reference) const;
    // The rolls as the folder's registry holds them once reserved against every other
    // ingest into that folder.
    // None, with the failure kept, when the registry can't be locked or written.
    std::optional<QMap<QString, QString>> reserveRolls(const QString &folder);
    void setStartFailure(const std::optional<QString> &failure);
    void progressed(int chosen, const SourceProgress &progress);
    void runEnded();
    void reportsWritten(const VideoReports::Output &output);
    void setRunning(bool running);
    void setFinished(bool finished);
    void setWritingReports(bool writing);
    void setTimelines(const QStringList &timelines);

    QList<Card> m_cards;
    bool m_projectMode = false;
    std::optional<Project> m_project;
    std::optional<QString> m_destination;
    std::optional<QString> m_backup;
    bool m_running = false;
    bool m_finished = false;
    bool m_writingReports = false;
    QStringList m_timelines;
    int m_ownersChanged = 0;
    std::optional<QString> m_startFailure;
    std::shared_ptr<IngestLedger> m_ledger;
    std::shared_ptr<IngestRun> m_run;
    quint64 m_volumeGeneration = 0;

    // What the end of the run needs of its start.
    QStringList m_chosen;
    QString m_runPrimary;
    std::optional<QString> m_runBackup;
    QDateTime m_started;
};
