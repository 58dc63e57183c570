// The acts the navigator's task rows offer, as the application routes them: a backup folder
// that lost its mark is chosen again only once the user confirms, and its backups then land.
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/MainWindow/BackgroundStatus.h"
#include "Korvelo/Navigator/RowList.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/DestinationMark.h"
#include "Platform/Drives/Destinations.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The button of the act a background row offers in the navigator's list, none while no
// row offers one.
QPushButton *offeredAct(AppDelegate &delegate)
{
    // The rows are refreshed on each call, so a wait that polls this function looks at the queue's
    // present state and not at a list built earlier.
    delegate.main().backgroundStatus().refreshBackupStatus();
    const RowList &list = *delegate.main().views().navigator->tasksList();
    for (int row = 0; row < list.count(); ++row) {
        for (QPushButton *button : list.rowView(row)->findChildren<QPushButton *>()) {
            if (button->text() == BackgroundStatus::chooseAgainAction)
                return button;
        }
    }
    return nullptr;
}

// The queue and the destinations the test made go with it, however it ends.
class AppDelegateTasks : public testing::Test
{
protected:
    void TearDown() override
    {
        // Both are shared by the whole process, so a later test would otherwise meet them. A
        // failed ASSERT returns only from the test body, and gtest still runs TearDown.
        BackupQueue::setShared(nullptr);
        Defaults::standard().setValue(Destinations::settingsKey, QVariantMap());
    }

    QTemporaryDir temp;
};

} // namespace

TEST_F(AppDelegateTasks, ChooseAgainAsksFirstThenTheWaitingBackupLandsInTheFolder)
{
    AppDelegate delegate({QStringLiteral("/usr/bin/korvelo")});
    delegate.didFinishLaunching();
    // The canonical path matters when the temporary folder lies behind a symbolic link: the same
    // text is later searched for in the question.
    const QString chosen = QDir(temp.path()).canonicalPath() + QStringLiteral("/Backup");
    ASSERT_TRUE(QDir().mkpath(chosen));
    ASSERT_TRUE(Destinations::shared().choose(chosen).destination);
    const auto queue = BackupQueue::create(temp.filePath(QStringLiteral("Pending backups.txt")));
    BackupQueue::setShared(queue);
    const QString mark = chosen + QLatin1Char('/') + DestinationMark::fileName;
    // Removal succeeds only if the file exists, so this also proves that choosing the folder wrote
    // the mark.
    ASSERT_TRUE(QFile::remove(mark));
    const QString source = temp.filePath(QStringLiteral("A.xmp"));
    TestFiles::put(source, "<x/>");
    const QString target = chosen + QStringLiteral("/A.xmp");
    queue->add({BackupJob(source, target, std::nullopt, std::nullopt, 4)});
    queue->schedule(false);
    // The offer comes only once the queue has met the folder without its mark, hence a wait; the
    // click below needs a button that exists.
    ASSERT_TRUE(Wait::until([&] { return offeredAct(delegate) != nullptr; }, std::chrono::seconds(60)));

    // Set up before the click, since the click brings up the question. The record's text stays
    // empty until the box was seen, which the wait below polls.
    const std::shared_ptr<ShownBox> declined = dismissBoxWhenShown(Alert::cancel);
    offeredAct(delegate)->click();
    ASSERT_TRUE(Wait::until([&] { return !declined->text.isEmpty(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(declined->text.contains(chosen)) << declined->text.toStdString();
    EXPECT_TRUE(declined->informative.contains(QStringLiteral("backups waiting for it will be written to it")))
        << declined->informative.toStdString();
    // Cancel must change nothing: no mark is written, the job stays queued and the offer remains.
    EXPECT_FALSE(QFile::exists(mark)) << "cancelled: the folder is not chosen";
    EXPECT_TRUE(queue->hasJob(target));
    ASSERT_TRUE(offeredAct(delegate)) << "the row still offers the act";

    const std::shared_ptr<ShownBox> confirmed = dismissBoxWhenShown(QStringLiteral("Choose Again"));
    offeredAct(delegate)->click();
    // Both are awaited because the file may be in place a moment before the queue drops its job.
    ASSERT_TRUE(Wait::until([&] { return QFile::exists(target) && !queue->hasJob(target); }, std::chrono::seconds(60)));
    EXPECT_EQ(confirmed->text, declined->text);
    EXPECT_EQ(TestFiles::contents(target), "<x/>");
    EXPECT_TRUE(QFile::exists(mark));
    // The row may lose its offer later than the file lands, so this has a wait of its own.
    EXPECT_TRUE(Wait::until([&] { return offeredAct(delegate) == nullptr; }, std::chrono::seconds(60)));
}
