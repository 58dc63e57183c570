#include "tests/support/SelfTestRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// "--newprojecttest" on the real program: the sheet and its fixed states as pictures, and
// the brief replies read as the sheet reads them.
namespace {

const QStringList fixedPictures{
    QStringLiteral("newproject.png"),       QStringLiteral("newproject-name.png"), QStringLiteral("newproject-dated.png"),
    QStringLiteral("newproject-nodate.png"), QStringLiteral("newproject-guide.png"), QStringLiteral("welcome.png"),
    QStringLiteral("brief-closed.png"),
};

QSize pictureSize(const QString &path)
{
    return QImage(path).size();
}

} // namespace

TEST(NewProjectRendersRun, WritesTheFixedStatesAndReadsTheRepliesAsTheSheetDoes)
{
    ProgramRun run{QStringLiteral(KORVELO_BINARY)};
    QTemporaryDir files;
    const QDir dir(files.path());
    dir.mkpath(QStringLiteral("Open"));
    dir.mkpath(QStringLiteral("Out"));
    const QString reply = dir.filePath(QStringLiteral("gala reply.txt"));
    {
        QFile file(reply);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Here you go:\n\nKORVELO PROJECT 1\nName: Summer Gala\nFirst day: 2027-05-14\nDays: 2\n"
                   "Day 1\nArrivals\nKeynote\nDay 2\nPanels\nCheck: Venue name\nCheck: Start time\n");
    }
    const QString missing = dir.filePath(QStringLiteral("gone.txt"));
    run.setVariable(QStringLiteral("BRIEF_REPLIES"), missing + QStringLiteral(",,") + reply);

    const SelfTestRun answer = SelfTestRun::launch(
        run, {QStringLiteral("--newprojecttest"), dir.filePath(QStringLiteral("Open")), dir.filePath(QStringLiteral("Out"))});

    const QDir out(dir.filePath(QStringLiteral("Out")));
    QStringList expected;
    for (const QString &picture : fixedPictures) {
        expected.append(QStringLiteral("saved ") + picture);
        EXPECT_FALSE(QImage(out.filePath(picture)).isNull()) << picture.toStdString();
    }
    expected += {
        QStringLiteral("brief ") + missing + QStringLiteral(": not read"),
        QStringLiteral("brief gala reply.txt: name Summer Gala, first day 2027-05-14, days 2, 2 day sets, 3 collections, 2 checks"),
        QStringLiteral("  Day 1 | Arrivals | Keynote | Day 2 | Panels"),
        // Numbered among the pieces named, the unread one counted, the empty one not.
        QStringLiteral("saved brief-open-2.png"),
    };
    EXPECT_EQ(answer.lines, expected) << answer.all();
    EXPECT_EQ(answer.status, 0) << answer.all();
    // Each state at its own size: the guide and an open brief are taller than the sheet.
    EXPECT_EQ(pictureSize(out.filePath(QStringLiteral("newproject-name.png"))).width(), 560);
    EXPECT_EQ(pictureSize(out.filePath(QStringLiteral("newproject-guide.png"))).height(), 1300);
    EXPECT_EQ(pictureSize(out.filePath(QStringLiteral("brief-open-2.png"))).height(), 1700);
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("brief-open-1.png"))));
}
