#pragma once

#include "Korvelo/Autotest/Autotest.h"
#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "KorveloCore/Projects/Project.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class IngestModel;
class IngestWindow;

// "--projecttest CARD CARD ROOT OUT": one event project's ingest day, rehearsed by the
// shipping program on two card folders. It makes a test project under ROOT with its
// backup, points the backup queue at a journal of its own in OUT, lets the real ingest
// window plan and copy both cards, then checks what landed in the project and on its
// backup, where Copy to Selects would put a pick, that a Live Requests file and a rating
// reach the backup, and how a second hand-in of the same cards is planned. One line per
// step; a check that fails prints its word ("MISSING", "false") as a finding, and the run
// goes on. Every setting is put back at the end, save the run's unfinished batches with
// "KEEP_UNFINISHED".
//
// Its parts by topic: ProjectRehearsal.cpp (the set-up and the pure rules),
// _Ingest.cpp (the first plan, the copy and the wait until it is done), _Checks.cpp
// (what landed, Live Requests and the rating) and _HandIn.cpp (the second hand-in).
//
// Main thread only; it reads the ingest model between steps, while copies and backups
// run on their own threads. Made as a child of the driver, so it ends with the run.
class ProjectRehearsal : public QObject
{
public:
    // What the environment asks of the run.
    struct Environment
    {
        QString backupRoot;               // "BACKUP_DIR", else ROOT/Backup
        QString name;                     // "PROJECT_NAME", else "Test Event"
        QStringList delivery;             // "DELIVERY" split at every ",", untrimmed
        std::optional<FolderPlan> plan;   // "PLAN_JSON" when it holds a folder plan
        std::optional<int> testLimit;     // "TEST_LIMIT"
        std::optional<int> stopAfter;     // "STOP_AFTER"
        bool keepUnfinished = false;      // "KEEP_UNFINISHED" set
        static Environment read(const QString &root);
    };

    // A decimal integer, an optional sign first; none for anything else.
    static std::optional<int> integer(const QString &text);
    // The folder plan in a JSON file; none when it can't be read or is no plan.
    static std::optional<FolderPlan> planFrom(const QString &path);
    // The project's folder name: the name's letters and digits, "_" and the dated form
    // of `firstDay`; the date alone when no letter or digit is left.
    static QString folderName(const QString &name, const QDateTime &firstDay);
    // The day the cards' first picture belongs to: its local day, six hours back (a
    // night's work counts to the day it began). None without pictures.
    static std::optional<QDateTime> firstDayOf(const QStringList &cards);
    // Whether the run may add a file to `card`: only on the drive of its own root folder,
    // never on a real card elsewhere.
    static bool ownsCard(const QString &card, const QString &root);
    // "unfinishedBatches" as the run leaves it with "KEEP_UNFINISHED": this run's entries
    // (keys under `root`) and the user's saved ones (keys elsewhere).
    static QMap<QString, QString> keptUnfinished(const QVariant &now, const QVariant &saved, const QString &root);

    ProjectRehearsal(Autotest &test, QStringList cards, QString root, QString out);
    ~ProjectRehearsal() override;

    void start();

private:
    // The batch the rehearsal's notes and target go to.
    static inline const QString testBatch = QStringLiteral("Day 1/Test");

    // ProjectRehearsal.cpp
    Project makeProject();
    void nameCameraOwners() const;
    void openWindow();

    // ProjectRehearsal_Ingest.cpp
    void firstCheck();
    void printBatches() const;
    void searchClocks();
    bool checkDone();
    QStringList cardStates() const;
    void snapshotWindow(const QString &name);

    // ProjectRehearsal_Checks.cpp
    void afterIngest();
    void printPlanFolders(const QStringList &projectPaths) const;
    QString rawRoot() const;
    void writeLiveRequest();
    void checkLiveRequest();
    void checkRating();
    void checkRatingOnBackup(const QString &sidecar);

    // ProjectRehearsal_HandIn.cpp
    void prepareHandIn();
    void secondHandIn();
    void handInWithoutPlan();
    void handInWithPlan();
    void closingLine();
    // Sets what `change` sets, replans, and goes on with `then` once that plan is
    // published.
    void replanThen(const std::function<void()> &change, std::function<void()> then);
    QString plannedNames() const;
    void restore();

    // Polls `ready` every half second until the driver's limit; `then` hears whether it
    // held, so a check that runs out prints its own word instead of ending the run.
    void pollFor(std::function<bool()> ready, std::function<void(bool held)> then);

    Autotest &m_test;
    const QStringList m_cards;
    const QString m_root;
    const QString m_out;
    Environment m_environment;
    Project m_project;
    std::unique_ptr<IngestWindow> m_window;
    IngestModel *m_model = nullptr;
    bool m_stopped = false;
    QStringList m_raws;
    // "unfinishedBatches" as the run found it.
    QVariant m_savedUnfinished;
};
