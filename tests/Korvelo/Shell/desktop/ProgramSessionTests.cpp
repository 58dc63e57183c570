#include "Platform/Settings/Defaults.h"
#include "tests/support/AtspiDriver.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Wait.h"
#include "tests/Korvelo/Shell/desktop/ApplicationIdOwned.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

// The real program's session and open requests as a user meets them: what it shows is
// read over AT-SPI, what it keeps is read from the settings it saves at quit.
namespace {

const QString tabsKey = QStringLiteral("sessionTabs");
const QString currentKey = QStringLiteral("sessionCurrentTab");

class ProgramSession : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(photos.isValid());
        // The program's accessible tree is published whatever the desktop's setting.
        run.setVariable(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        settings.setValue(QStringLiteral("cullModeDefault"), QStringLiteral("single"));
        // The first launch's welcome, or else the Space Saver offer, would stand over the
        // cells the tests click in.
        settings.setValue(QStringLiteral("welcomeShown"), true);
        settings.setValue(QStringLiteral("spaceSaverOffered"), true);
        settings.sync();
    }

    QString folderWith(const QString &name, const QStringList &files)
    {
        const QString folder = photos.filePath(name);
        QDir().mkpath(folder);
        for (const QString &file : files)
            Fixtures::writeJpeg(folder, file);
        return folder;
    }

    Defaults saved() const { return Defaults(run.settingsFile()); }

    // The rating an independent reader finds in the sidecar of the raw file `photo`
    // (its extension in the raw file's capitals).
    static std::optional<int> ratingOf(const QString &photo)
    {
        const QString sidecar = QFileInfo(photo).path() + u'/' + QFileInfo(photo).completeBaseName() + QStringLiteral(".XMP");
        const QList<QJsonObject> read = ImageFiles::exiftoolRead({sidecar}, {QStringLiteral("XMP:Rating")});
        if (read.isEmpty() || !read.first().contains(QStringLiteral("Rating")))
            return std::nullopt;
        return read.first().value(QStringLiteral("Rating")).toInt();
    }

    struct Cell
    {
        QString name;
        bool selected = false;
        QRect box; // on the screen
    };

    // The cells of the shown sheet, once `tab` is the one shown.
    static std::optional<QList<Cell>> cells(const QString &tab = QString())
    {
        const std::optional<QString> output = AtspiDriver::runScript(
            QStringLiteral("tests/support/sheet-cells.py"), tab.isEmpty() ? QStringList() : QStringList{tab});
        if (!output)
            return std::nullopt;
        QList<Cell> found;
        for (const QString &line : output->split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(u'\t');
            if (fields.size() != 6)
                return std::nullopt;
            found.append({fields[0], fields[1] == u'1',
                          QRect(fields[2].toInt(), fields[3].toInt(), fields[4].toInt(), fields[5].toInt())});
        }
        return found;
    }

    // The middle of a cell's third rating star. The stars are painted, not widgets of their
    // own: five, 13 pixels apart, centred on the rating pill along the cell's foot.
    static QPoint thirdStar(const Cell &cell)
    {
        const int pillCentre = 8 + (cell.box.width() - 36) / 2;
        return cell.box.topLeft() + QPoint(pillCentre - 31 + 2 * 13 + 5, cell.box.height() - 11);
    }

    static std::optional<QStringList> selection(const QString &tab = QString())
    {
        const std::optional<QList<Cell>> shown = cells(tab);
        if (!shown)
            return std::nullopt;
        QStringList names;
        for (const Cell &cell : *shown)
            if (cell.selected)
                names.append(cell.name);
        names.sort();
        return names;
    }

    static bool selectionBecomes(const QStringList &expected, const QString &tab = QString())
    {
        return Wait::until([&] { return selection(tab) == expected; }, ProgramRun::startUp);
    }

    QTemporaryDir photos;
    ProgramRun run{QStringLiteral(KORVELO_BINARY)};
    Defaults settings{run.settingsFile()};
    QProcess first;
    QProcess second;
};

} // namespace

// The tabs come back in their saved order, the one shown at quit shown again, a folder
// removed since left out; quitting saves them as they came back.
TEST_F(ProgramSession, ASavedSessionComesBackInOrderOnTheTabShownAtQuit)
{
    const QString one = folderWith(QStringLiteral("one"), {QStringLiteral("a.jpg")});
    folderWith(QStringLiteral("two/day 1"), {QStringLiteral("b.jpg")});
    const QString gone = folderWith(QStringLiteral("gone"), {QStringLiteral("c.jpg")});
    const QString three = folderWith(QStringLiteral("three"), {QStringLiteral("d.jpg")});
    const QString two = QStringLiteral("+sub ") + photos.filePath(QStringLiteral("two"));
    settings.setValue(tabsKey, QStringList{one, two, gone, three});
    settings.setValue(currentKey, 3);
    settings.sync();
    ASSERT_TRUE(QDir(gone).removeRecursively());

    ASSERT_TRUE(run.start(first));
    ASSERT_TRUE(Wait::until(applicationIdOwned, ProgramRun::startUp));
    ASSERT_TRUE(ProgramRun::terminate(first));

    EXPECT_EQ(saved().stringListValue(tabsKey), (QStringList{one, two, three}));
    EXPECT_EQ(saved().integerValue(currentKey), 2);
}

// `korvelo /x/a.jpg /y/b.jpg` while a copy runs: that copy opens both folders as tabs with
// the given photos selected, and the second launch ends.
TEST_F(ProgramSession, FilesGivenToASecondLaunchOpenSelectedInTheRunningCopy)
{
    const QString x = folderWith(QStringLiteral("x"), {QStringLiteral("a.jpg"), QStringLiteral("c.jpg")});
    const QString y = folderWith(QStringLiteral("y"), {QStringLiteral("b.jpg"), QStringLiteral("d.jpg")});
    ASSERT_TRUE(run.start(first));
    ASSERT_TRUE(Wait::until(applicationIdOwned, ProgramRun::startUp));

    ASSERT_TRUE(run.start(second, {x + QStringLiteral("/a.jpg"), y + QStringLiteral("/b.jpg")}));
    ASSERT_TRUE(ProgramRun::finished(second));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    EXPECT_TRUE(selectionBecomes({QStringLiteral("b.jpg")})) << selection().value_or(QStringList()).join(u',').toStdString();
    EXPECT_TRUE(selectionBecomes({QStringLiteral("a.jpg")}, QStringLiteral("x")))
        << selection().value_or(QStringList()).join(u',').toStdString();

    ASSERT_TRUE(ProgramRun::terminate(first));
    EXPECT_EQ(saved().stringListValue(tabsKey), (QStringList{x, y}));
    EXPECT_EQ(saved().integerValue(currentKey), 0);
}

// Each tab comes back at the next launch with the photos that were selected in it.
TEST_F(ProgramSession, EachTabsSelectionComesBackAtTheNextLaunch)
{
    const QString x = folderWith(QStringLiteral("x"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    const QString y = folderWith(QStringLiteral("y"), {QStringLiteral("d.jpg"), QStringLiteral("e.jpg")});
    ASSERT_TRUE(run.start(first, {x + QStringLiteral("/b.jpg"), y + QStringLiteral("/e.jpg")}));
    ASSERT_TRUE(selectionBecomes({QStringLiteral("e.jpg")}, QStringLiteral("y")));
    ASSERT_TRUE(selectionBecomes({QStringLiteral("b.jpg")}, QStringLiteral("x")));
    ASSERT_TRUE(ProgramRun::terminate(first));

    ASSERT_TRUE(run.start(second));
    EXPECT_TRUE(selectionBecomes({QStringLiteral("b.jpg")}, QStringLiteral("x")))
        << selection().value_or(QStringList()).join(u',').toStdString();
    EXPECT_TRUE(selectionBecomes({QStringLiteral("e.jpg")}, QStringLiteral("y")))
        << selection().value_or(QStringList()).join(u',').toStdString();
    ASSERT_TRUE(ProgramRun::terminate(second));
}

// Launches handing folders over while the running copy asks how to cull one are
// answered at once; the folder handed over meanwhile is asked about once that question is
// answered, never stacked over it.
TEST_F(ProgramSession, ALaunchIsAnsweredWhileTheRunningCopyAsksAQuestion)
{
    settings.remove(QStringLiteral("cullModeDefault"));
    settings.sync();
    const QString asked = folderWith(QStringLiteral("asked"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString handed = folderWith(QStringLiteral("handed"), {QStringLiteral("c.jpg"), QStringLiteral("d.jpg")});
    ASSERT_TRUE(run.start(first));
    ASSERT_TRUE(Wait::until(applicationIdOwned, ProgramRun::startUp));
    // How many questions about the cull mode of `folder` stand; -1 when unreadable.
    const auto questions = [](const QString &folder) {
        const std::optional<QList<AtspiDriver::Accessible>> all = AtspiDriver::shown();
        if (!all)
            return -1;
        const auto about = QStringLiteral("How do you want to cull %1?").arg(folder);
        return int(std::count_if(all->cbegin(), all->cend(), [&](const AtspiDriver::Accessible &each) {
            return each.role == QStringLiteral("alert") && each.name == about;
        }));
    };

    ASSERT_TRUE(run.start(second, {asked}));
    ASSERT_TRUE(ProgramRun::finished(second));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(Wait::until([&] { return questions(QStringLiteral("asked")) == 1; }, ProgramRun::startUp));

    QProcess third;
    ASSERT_TRUE(run.start(third, {handed}));
    ASSERT_TRUE(ProgramRun::finished(third));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(questions(QStringLiteral("handed")), 0);

    ASSERT_TRUE(AtspiDriver::press(QStringLiteral("push button"), QStringLiteral("One by One")));
    ASSERT_TRUE(Wait::until([&] { return questions(QStringLiteral("handed")) == 1; }, ProgramRun::startUp));
    ASSERT_TRUE(AtspiDriver::press(QStringLiteral("push button"), QStringLiteral("One by One")));
    EXPECT_TRUE(Wait::until([] {
        const std::optional<QList<Cell>> shown = cells(QStringLiteral("handed"));
        return shown && shown->size() == 2;
    }, ProgramRun::startUp));
    ASSERT_TRUE(ProgramRun::terminate(first));
}

// Files the desktop hands to the first launch ("Open With") open as a second launch's
// would: their folder, with them selected; not the first file taken for a folder.
TEST_F(ProgramSession, FilesGivenToTheFirstLaunchOpenSelected)
{
    const QString x = folderWith(QStringLiteral("x"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    ASSERT_TRUE(run.start(first, {x + QStringLiteral("/a.jpg"), x + QStringLiteral("/c.jpg")}));
    EXPECT_TRUE(selectionBecomes({QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}, QStringLiteral("x")))
        << selection().value_or(QStringList()).join(u',').toStdString();
    ASSERT_TRUE(ProgramRun::terminate(first));
}

// Stars clicked on five cells just before the session ends the program: its quit waits
// for every queued write, so each rating is on the disk once the process is gone.
TEST_F(ProgramSession, RatingsGivenJustBeforeSigtermAreAllOnTheDisk)
{
    // Raw files, whose ratings go to XMP sidecars beside them.
    const QString folder = folderWith(QStringLiteral("event"), {});
    QStringList names;
    for (int shot = 1; shot <= 6; ++shot) {
        names.append(QStringLiteral("DSC_%1.NEF").arg(shot));
        Fixtures::writeRatedRaw(folder, names.last(), 0);
    }
    settings.setValue(tabsKey, QStringList{folder});
    settings.setValue(currentKey, 0);
    settings.sync();
    ASSERT_TRUE(run.start(first));
    std::optional<QList<Cell>> shown;
    ASSERT_TRUE(Wait::until([&] { return (shown = cells()) && shown->size() == names.size(); }, ProgramRun::startUp));
    std::sort(shown->begin(), shown->end(), [](const Cell &a, const Cell &b) { return a.name < b.name; });

    // The third star of each of the first five cells, as a photographer clicks it, then a
    // click on the last picture: once that cell shows selected, the program has handled
    // every click before it, which came down the same connection.
    QStringList clicks;
    for (const Cell &cell : shown->mid(0, 5)) {
        const QPoint star = thirdStar(cell);
        clicks << QStringLiteral("mousemove") << QString::number(star.x()) << QString::number(star.y())
               << QStringLiteral("click") << QStringLiteral("1");
    }
    const QPoint last = shown->last().box.center();
    clicks << QStringLiteral("mousemove") << QString::number(last.x()) << QString::number(last.y())
           << QStringLiteral("click") << QStringLiteral("1");
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), clicks), 0);
    ASSERT_TRUE(selectionBecomes({names.last()}));

    ASSERT_TRUE(ProgramRun::terminate(first));
    for (const QString &name : names.mid(0, 5))
        EXPECT_EQ(ratingOf(QDir(folder).filePath(name)), 3) << name.toStdString();
    EXPECT_EQ(saved().stringListValue(tabsKey), QStringList{folder});
}
