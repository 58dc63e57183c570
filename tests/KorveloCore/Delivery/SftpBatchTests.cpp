#include "KorveloCore/Delivery/SftpBatch.h"
#include "KorveloCore/Delivery/Uploader.h"

#include <gtest/gtest.h>

TEST(SftpBatch, MakesEachFolderOfThePathThenChangesIntoItAndPutsEveryFile)
{
    EXPECT_EQ(SftpBatch::text(Uploader::normalisedFolder(QStringLiteral("a//b/")), {QStringLiteral("/p/one.jpg"), QStringLiteral("/p/two.jpg")}),
              QStringLiteral("-mkdir \"/a\"\n-mkdir \"/a/b\"\ncd \"/a/b\"\nput \"/p/one.jpg\"\nput \"/p/two.jpg\"\n"));
    EXPECT_EQ(SftpBatch::text(Uploader::normalisedFolder(QString()), {}), QStringLiteral("cd \"/\"\n"));
}

TEST(SftpBatch, QuotesAndBackslashesAreEscapedAndEverythingElseStaysLiteral)
{
    EXPECT_EQ(SftpBatch::text(QStringLiteral("/say \"hi\\\" #1 !x"), {QStringLiteral("/p/st*r?[1] ü\\.jpg")}),
              QStringLiteral("-mkdir \"/say \\\"hi\\\\\\\" #1 !x\"\ncd \"/say \\\"hi\\\\\\\" #1 !x\"\nput \"/p/st*r?[1] ü\\\\.jpg\"\n"));
}

// A line feed would start a batch command of its own ("!" runs a local shell); every
// control character is refused, naming the folder or file.
TEST(SftpBatch, AControlCharacterInTheFolderOrAFileNameIsRefused)
{
    struct Case
    {
        const char *name;
        QString folder;
        QString file;
        QString said;
    };
    const Case cases[] = {
        {"folder with a line feed", QStringLiteral("/a\n!touch /tmp/x"), QStringLiteral("/p/1.jpg"), QStringLiteral("The folder")},
        {"folder with a carriage return", QStringLiteral("/a\rb"), QStringLiteral("/p/1.jpg"), QStringLiteral("The folder")},
        {"folder with a tab", QStringLiteral("/a\tb"), QStringLiteral("/p/1.jpg"), QStringLiteral("The folder")},
        {"folder with DEL", QStringLiteral("/a") + QChar(0x7f), QStringLiteral("/p/1.jpg"), QStringLiteral("The folder")},
        {"file with a line feed", QStringLiteral("/a"), QStringLiteral("/p/1\nput /etc/passwd"), QStringLiteral("The file")},
        {"file with NUL", QStringLiteral("/a"), QStringLiteral("/p/1") + QChar(0), QStringLiteral("The file")},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        try {
            SftpBatch::text(row.folder, {row.file});
            ADD_FAILURE() << "accepted";
        } catch (const Uploader::Failure &failure) {
            EXPECT_TRUE(failure.sentence().startsWith(row.said)) << failure.what();
            EXPECT_TRUE(failure.sentence().contains(row.said == QStringLiteral("The folder") ? row.folder : row.file));
        }
    }
}
