#pragma once

#include "Korvelo/Common/Windows/Alert.h"

#include "Platform/Network/Http.h"

#include <QObject>
#include <QTimer>

#include <functional>

// Reads the update feed over HTTPS and tells the user when a newer version is out,
// offering to open its download page in the browser. Never downloads or runs code.
//
// Checks by itself at most once a day ("lastUpdateCheck"), silently when that fails;
// a check the user asked for always answers, with the reason when it failed. One
// request at a time: asking during an automatic check makes that one answer. The body
// is capped at 1 MB and the wait at 20 seconds; a redirect must stay on https.
// Main thread only.
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    explicit UpdateChecker(QObject *parent = nullptr);

    // The feed this build ships with (KORVELO_UPDATE_FEED); empty in a build the package
    // manager updates.
    static QString shippedFeed();
    // "testUpdateFeed" when set (even empty), else the shipped feed.
    static QString feedAddress();

    // Starts the daily checks; the first comes a minute after launch, when the desktop
    // has settled.
    void startDailyChecks();
    void check(bool userAsked);

    // Runs the alerts; the standard one is Alert::runModal. Tests install their own.
    std::function<int(const Alert &)> alertRunner;

signals:
    // A check ended, whatever its outcome.
    void checked();

private:
    void checkIfDue();
    void fail(const QString &reason);
    void finish(const Http::Answer &answer);
    void report(const QByteArray &feed);

    bool m_checking = false;
    bool m_userAsked = false;
    QTimer m_daily;
};
