#pragma once

#include "tests/support/BackupTestMount.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SelfTestRun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <optional>

// A rehearsal run of the real program: its root and out folders, and its backup on a
// tmpfs drive of `driveSize` of its own (the tests skip where none can be mounted).
class RehearsalRun : public testing::Test
{
protected:
    explicit RehearsalRun(const QString &driveSize)
        : backup(BackupTestMount::mount(place.filePath(QStringLiteral("Backup drive")), driveSize))
    {
    }

    void SetUp() override
    {
        if (!backup)
            GTEST_SKIP() << "no tmpfs can be mounted here";
        root = place.filePath(QStringLiteral("Root"));
        out = place.filePath(QStringLiteral("Out"));
        QDir().mkpath(root);
        QDir().mkpath(out);
        run.setVariable(QStringLiteral("KV_WAIT_LIMIT"), QStringLiteral("60"));
    }

    // What follows `start` on the first line that begins with it.
    static QString after(const SelfTestRun &answer, const QString &start)
    {
        for (const QString &line : answer.lines)
            if (line.startsWith(start))
                return line.mid(start.size());
        return QStringLiteral("(no line)");
    }

    QTemporaryDir place;
    std::optional<BackupTestMount> backup;
    QString root;
    QString out;
    ProgramRun run{QStringLiteral(KORVELO_BINARY)};
    QVariantMap before;
};
