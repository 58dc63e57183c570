/*
 * Adds folders to the desktop's list of recent documents and reads the list file back as raw
 * bytes. The file is removed before and after each test, so what a test finds in it was put there
 * during that test.
 */
#include "Platform/Desktop/RecentDocuments.h"

#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class RecentDocumentsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile::remove(RecentDocuments::file());
    }
    void TearDown() override { QFile::remove(RecentDocuments::file()); }

    QString made(const QString &name)
    {
        QDir().mkpath(folder.filePath(name));
        return folder.filePath(name);
    }

    // The list is searched for the encoded address, in which the space of "Wedding Day" is %20.
    static QByteArray uriOf(const QString &path) { return QUrl::fromLocalFile(path).toEncoded(); }

    QTemporaryDir folder;
};

TEST_F(RecentDocumentsTest, FoldersJoinTheDesktopsListAndKeepWhatWasThere)
{
    const QString first = made("Wedding Day");
    const QString second = made("Ceremony");
    RecentDocuments::add(first);
    RecentDocuments::add(second);
    const QByteArray list = TestFiles::contents(RecentDocuments::file());
    EXPECT_TRUE(list.contains(uriOf(first))) << list.constData();
    EXPECT_TRUE(list.contains(uriOf(second)));
    EXPECT_TRUE(list.contains("inode/directory"));
    EXPECT_TRUE(list.contains("name=\"Korvelo\""));
}

TEST_F(RecentDocumentsTest, ADamagedListIsLeftAsItWas)
{
    // The unclosed tag makes this no XML, so add must keep the bytes and not start a new list over
    // them.
    TestFiles::put(RecentDocuments::file(), "<xbel not closed");
    RecentDocuments::add(made("Day"));
    EXPECT_EQ(TestFiles::contents(RecentDocuments::file()), "<xbel not closed");
}

} // namespace
