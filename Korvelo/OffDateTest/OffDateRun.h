#pragma once

#include "Korvelo/IngestModel/IngestModel.h"
#include "KorveloCore/Projects/Project.h"

#include <QDateTime>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Autotest;
class IngestWindow;

// "--offdatetest ROOT OUT CARD…": the ingest of cards that hold photos taken outside the
// project's days, rehearsed by the shipping program. It builds a throw-away project under
// ROOT (a wedding season with "WEDDING"), opens the real ingest window on the cards,
// prints what the window would do with each off-date group as it opens, after the
// environment's off-date choices ("OFFDATE") and after the folders it leaves on the card
// ("LEAVE_OUT"), copies, reports where the photos went, and can wait for the backup and
// edit the season's shoots afterwards; "PLAN_DELAY" makes every plan slow to come.
// Backups are journalled in OUT, never in the user's journal, and every setting is put
// back however the run ends.
//
// Every report and the decision to copy read the plan the last change asked for: a plan
// is made on a worker, and the one published before a change would describe the cards as
// they were. Waits that can never end without a fault (cards read, clock search, copy,
// backup) have the driver's limits, and running out is a finding.
//
// Its parts by topic: OffDateRun.cpp (the environment, the project, the sequence and the
// ends), _Report.cpp (the planning report, clocks and snapshots), _Audit.cpp (after the
// copy) and _Shoots.cpp (the shoot edits).
//
// Main thread only; the model plans and the copies and backups run on their own threads
// meanwhile. Made as a child of the driver, so it ends with the run.
class OffDateRun : public QObject
{
public:
    // ---- Pure rules -----------------------------------------------------------------------

    // "WEDDING": items of date=clients=kind=second=days separated by ";". An item whose
    // date is no yyyy-MM-dd day is dropped; a missing or empty kind is "Wedding"; days
    // that are no whole number are none. Each shoot gets a new identity.
    static QList<Project::Shoot> weddingShoots(const QString &text);
    // "PROJECT_DAYS": a whole number above 0, else 1.
    static qint64 projectDays(const QString &text);
    // "OFFDATE": day=word pairs separated by ","; the words are "leave", "copy" and
    // "open". `skipped` gets the pieces that are no such pair.
    static IngestModel::OffDateChoices offDateChoices(const QString &text, QStringList *skipped = nullptr);
    // "EDIT_SHOOTS" applied to `shoots`: "rename:DAY=CLIENTS" gives the first wedding on
    // that day new clients, "add:DAY=CLIENTS" appends a wedding; an edit whose day does
    // not read, or that lacks its clients, is passed over. Earliest first, ties in order.
    static QList<Project::Shoot> editedShoots(QList<Project::Shoot> shoots, const QString &edits);
    // The path below `folder`, "" for the folder itself.
    static QString relativeTo(const QString &folder, const QString &path);

    OffDateRun(Autotest &test, QString root, QString out, QStringList cards);
    ~OffDateRun() override;

    void start();

private:
    // OffDateRun.cpp
    bool has(const QString &name) const { return m_environment.contains(name); }
    QString value(const QString &name) const { return m_environment.value(name); }
    Project makeProject(const QDateTime &day);
    void nameCameras() const;
    QStringList selectOnly() const;
    void openWindow(const QStringList &sources);
    // Replans and goes on with `then` once that plan, or a later one, is published.
    void afterPlan(std::function<void()> then);
    void searchClocks();
    void firstReport();
    void applyOffDates();
    void afterOffDates();
    void applyLeaveOut();
    void afterLeaveOut();
    // Copies unless "PLAN_ONLY" or a blocker of the current plan says not to.
    void copyOrStop(const std::function<void()> &whileCopying);
    void end();

    // OffDateRun_Report.cpp
    void report(const QString &title) const;
    QString clockSummary() const;
    void snapshot(const QString &path);

    // OffDateRun_Audit.cpp
    void audit();
    // Waits until the backup queue has nothing waiting, 90 s at most, and prints how long
    // that took; one that runs out is a finding.
    void waitForBackup(std::function<void()> then);
    void waitForVideoReports();
    bool mayWriteVideoReports() const;

    // OffDateRun_Shoots.cpp
    void editShoots(std::function<void()> then);
    void changeShoots(Project project);
    void plantPartialCopy(const Project &project) const;
    void listShootFolders() const;

    Autotest &m_test;
    const QString m_root;
    const QString m_out;
    const QStringList m_cards;
    QProcessEnvironment m_environment;
    Project m_project;
    std::unique_ptr<IngestWindow> m_window;
    IngestModel *m_model = nullptr;
};
