#include "tests/Korvelo/IngestModel/RunFixture.h"

#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QDirIterator>

namespace {

class IngestModelRun : public RunFixture
{
protected:
    // Every file below `folder`, relative to it, sorted.
    static QStringList filesBelow(const QString &folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(folder).relativeFilePath(it.next()));
        files.sort();
        return files;
    }
};

} // namespace

TEST_F(IngestModelRun, twoCardsAreCopiedVerifiedAndBackedUpOnceTheRunHasEnded)
{
    TmpfsMount first(16'000'000), second(16'000'000), backup(256'000'000);
    if (!first.isMounted() || !backup.isMounted() || !second.isMounted())
        GTEST_SKIP() << first.reason().toStdString();
    fillCard(first.path(), 60);
    fillCard(second.path(), 60, 60);
    IngestModel model;
    folderIngest(model, m_base + "/Dest", backup.path());
    ASSERT_TRUE(readAndPlanned(model, {first.path(), second.path()}));
    ASSERT_EQ(model.newFiles(), 120);
    ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();

    // Checked the moment the run begins, before the cards' threads copy anything.
    std::optional<QString> seqnAtStart;
    bool heldAtStart = false;
    QObject::connect(&model, &IngestModel::runningChanged, &model, [&] {
        if (model.isRunning() && !seqnAtStart) {
            seqnAtStart = SequenceNumber::current().text();
            heldAtStart = m_queue->isHeld();
        }
    });
    // No backup may be written while the cards are still copying.
    bool backupDuringRun = false;
    QObject::connect(&model, &IngestModel::sourcesChanged, &model, [&] {
        if (model.isRunning() && !filesBelow(backup.path()).isEmpty())
            backupDuringRun = true;
    });
    model.requestStart();
    ASSERT_TRUE(finished(model));
    EXPECT_EQ(seqnAtStart, "0121");
    EXPECT_TRUE(heldAtStart);
    EXPECT_FALSE(backupDuringRun);
    EXPECT_FALSE(m_queue->isHeld());
    EXPECT_FALSE(model.isRunning());
    EXPECT_FALSE(model.logURL().isEmpty());

    m_queue->waitUntilIdle();
    const QStringList copies = filesBelow(m_base + "/Dest");
    ASSERT_EQ(copies.size(), 120);
    EXPECT_EQ(filesBelow(backup.path()), copies);
    for (const IngestSource &source : model.sources()) {
        ASSERT_TRUE(source.progress);
        EXPECT_EQ(source.progress->copied, 60);
        EXPECT_TRUE(source.progress->failures.isEmpty());
    }
    const auto copied = model.copied();
    const std::lock_guard guard(copied->lock);
    EXPECT_EQ(copied->urls.size(), 120);
    EXPECT_EQ(copied->seqn.size(), 120);
    for (const QString &url : copied->urls)
        EXPECT_EQ(TestFiles::contents(url), TestFiles::contents(backup.path() + '/' + QDir(m_base + "/Dest").relativeFilePath(url)));
}
