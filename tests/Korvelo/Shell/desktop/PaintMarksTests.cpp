#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

// The moments a launch measured from outside reads, from the real program on a folder.
namespace {

// The marks written so far, by name, in nanoseconds of the shared monotonic clock.
QMap<QString, qint64> marks(const QString &file)
{
    QFile text(file);
    QMap<QString, qint64> read;
    if (!text.open(QIODevice::ReadOnly))
        return read;
    for (const QByteArray &line : text.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2)
            read.insert(QString::fromLatin1(fields[0]), fields[1].toLongLong());
    }
    return read;
}

} // namespace

// Launched on a folder of photos, the program marks its first painted window and then the
// first screen of cells painted with their thumbnails, both after its start.
TEST(PaintMarks, AFolderLaunchMarksTheWindowThenTheThumbnailsOnce)
{
    const QTemporaryDir photos;
    for (const QString &name : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")})
        Fixtures::writeJpeg(photos.path(), name);
    ProgramRun run(QStringLiteral(KORVELO_BINARY));
    const QString file = photos.filePath(QStringLiteral("marks.txt"));
    run.setVariable(QStringLiteral("KV_PAINT_MARKS"), file);
    // No question of how to cull covers the sheet.
    Defaults settings(run.settingsFile());
    settings.setValue(QStringLiteral("cullModeDefault"), QStringLiteral("single"));
    settings.sync();

    const qint64 started = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
    QProcess program;
    ASSERT_TRUE(run.start(program, {photos.path()}));
    EXPECT_TRUE(Wait::until([&] { return marks(file).size() == 2; }, ProgramRun::startUp));
    EXPECT_TRUE(ProgramRun::terminate(program));
    const QMap<QString, qint64> written = marks(file);
    EXPECT_EQ(written.keys(), (QStringList{"thumbnails", "window"}));
    EXPECT_GT(written.value("window"), started);
    EXPECT_GE(written.value("thumbnails"), written.value("window"));
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll().count('\n'), 2);
}
