#pragma once

#include "Korvelo/Autotest/Autotest.h"
#include "KorveloCore/Projects/Project.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class IngestWindow;
class QWidget;

// "--selectstest ROOT BACKUP OUT CARD…": the road of one event day from the cards to
// the Selects folders and Lightroom, rehearsed by the shipping program. Each card goes
// through an ingest window of its own into one test project whose backup lies under
// BACKUP, and is waited for until its copies are on the backup drive; then Day 1's first
// batch is opened on the sheet, culled and copied to Selects, a rating change and two
// changes made by other programs (an edited TIFF, a rewritten sidecar) are followed onto
// the backup, and finally every file of the project is compared with its backup copy.
// Each step prints one line, and the status line and navigator rows as the photographer
// sees them. What can only be a fault (a wait that runs out, a copy that failed, a file
// whose backup differs or is missing) is a finding, so the run ends with status 1.
//
// Its parts by topic: SelectsRehearsal.cpp (set-up, waits, status lines, the end),
// _HandIn.cpp (the cards), _Selects.cpp (Day 1, Copy to Selects, the rating change),
// _Outside.cpp (changes made by other programs) and _Audit.cpp (the comparison).
//
// Main thread only: every step is a queued continuation, and models and queues are read
// between their own threads' work. Made as a child of the driver, so it ends with the run.
class SelectsRehearsal : public QObject
{
public:
    // ---- Pure rules -----------------------------------------------------------------------

    // "PROJECT_DAY": the start of that local day for a yyyy-MM-dd date, none otherwise.
    static std::optional<QDateTime> projectDay(const QString &text);
    // "OWNERS": serial=owner pieces separated by ","; `skipped` gets the pieces that
    // don't give exactly two non-empty parts around "=".
    static QList<std::pair<QString, QString>> owners(const QString &text, QStringList *skipped = nullptr);

    // What the audit finds when it compares a project folder with its backup: hidden
    // entries left out, regular files only, paths relative to the project folder.
    struct Comparison
    {
        int identical = 0;
        QStringList different;
        QStringList missing;
        QMap<QString, int> perFolder;
    };
    // A file that can't be read on either side is different: an unreadable backup copy
    // is no backup, however unreadable the original is too.
    static Comparison compare(const QString &folder, const QString &backup);
    // "backup: K identical, D different [...], M missing [...]", five paths at most.
    static QString summary(const Comparison &comparison);

    // Whether `file` and `copy` hold the same bytes; a side that can't be read is never
    // the same as anything.
    static bool sameContents(const QString &file, const QString &copy);

    SelectsRehearsal(Autotest &test, QString root, QString backupRoot, QString out, QStringList cards);
    ~SelectsRehearsal() override;

    void start();

private:
    // SelectsRehearsal.cpp
    void prepare();
    void installBackupQueue();
    bool backupIdle() const;
    // Runs `then` once `ready` holds; when `limit` passes first, prints "TIMED OUT
    // waiting for " and `what` as a finding and goes on all the same.
    void waitFor(const QString &what, std::function<bool()> ready, std::function<void()> then,
                 std::chrono::milliseconds limit = standardLimit());
    static std::chrono::milliseconds standardLimit();
    void status(const QString &label);
    // A picture of `widget` at `size` as "SNAPSHOT_DIR"/`name`; one not written is a finding.
    void snapshotWidget(QWidget &widget, QSize size, const QString &name);
    void end();

    // SelectsRehearsal_HandIn.cpp
    void handIn();
    void noteBatches();
    void startIngest();
    void afterCopy();
    void afterBackup();

    // SelectsRehearsal_Selects.cpp
    void openDayOne();
    void copyToSelects();
    void changeRating();

    // SelectsRehearsal_Outside.cpp
    void changeOutside();
    QString relative(const QString &path) const;

    // SelectsRehearsal_Audit.cpp
    void audit();
    void snapshotEnd();
    void reportReopenedBatch();

    Autotest &m_test;
    const QString m_root;
    const QString m_backupRoot;
    const QString m_out;
    const QStringList m_cards;
    Project m_project;
    int m_card = 0;
    std::unique_ptr<IngestWindow> m_window;
    QString m_opened;
};
