#include "Korvelo/Shell/IngestStackPreparation.h"

#include "KorveloCore/Analysis/FaceDetector.h"
#include "KorveloCore/Projects/Project.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString copyPhoto(const QString &target)
{
    QDir().mkpath(QFileInfo(target).path());
    EXPECT_TRUE(QFile::copy(QStringLiteral("/usr/share/backgrounds/mate/nature/Dune.jpg"), target));
    return target;
}

} // namespace

// A project's copies are prepared into the project's cache, which all its sheets share,
// with their faces in its faces file; other copies into their own folder's cache.
TEST(IngestStackPreparation, PreparesEachCopyForTheSheetThatWillShowIt)
{
    QTemporaryDir root;
    Project project;
    project.name = QStringLiteral("Wedding");
    project.folder = root.filePath("Wedding");
    QDir().mkpath(project.folder);
    project.save();
    const QString inProject = copyPhoto(root.filePath("Wedding/RAW/Day 1/A.jpg"));
    const QString loose = copyPhoto(root.filePath("Loose/B.jpg"));
    const QString projectFolder = Project::standardised(project.folder);

    IngestStackPreparation preparation(1, true);
    EXPECT_TRUE(preparation.collectsFaces());
    preparation.add(inProject);
    preparation.add(loose);
    EXPECT_EQ(preparation.progress().second, 2);
    EXPECT_TRUE(StackPreparer::running(projectFolder));
    EXPECT_TRUE(StackPreparer::running(root.filePath("Loose")));
    preparation.speedUp(2);
    int ended = 0;
    preparation.finish([&ended] { ++ended; });
    ASSERT_TRUE(QTest::qWaitFor([&ended] { return ended > 0; }, 600000));
    QTest::qWait(10);
    EXPECT_EQ(ended, 1) << "one completion for all folders";
    EXPECT_EQ(preparation.progress(), std::pair(2, 2));
    EXPECT_FALSE(StackPreparer::running(projectFolder));

    EXPECT_TRUE(FingerprintCache(FingerprintCache::folderCacheURL(projectFolder)).entry(inProject));
    EXPECT_TRUE(FingerprintCache(FingerprintCache::folderCacheURL(root.filePath("Loose"))).entry(loose));
    EXPECT_FALSE(QFile::exists(root.filePath("Loose/") + FaceStore::fileName));
    if (FaceDetector::available())
        EXPECT_EQ(FaceStore(projectFolder).load().keys(), QStringList{"RAW/Day 1/A.jpg"});
}

TEST(IngestStackPreparation, FinishingWithNothingAddedStillEnds)
{
    IngestStackPreparation preparation(1, false);
    bool ended = false;
    preparation.finish([&ended] { ended = true; });
    EXPECT_TRUE(QTest::qWaitFor([&ended] { return ended; }, 600000));
}
