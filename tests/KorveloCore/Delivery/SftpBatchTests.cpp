/*
 * Checks the command texts written for sftp's batch mode and the reading of its output, without
 * running sftp. An upload takes two batches: the first puts each file under a temporary name and
 * lists it, and the second renames the good parts and removes the others. Between the two, the
 * listed sizes are read from what sftp printed.
 */
#include "KorveloCore/Delivery/SftpBatch.h"
#include "KorveloCore/Delivery/Uploader.h"

#include <gtest/gtest.h>

TEST(SftpBatch, SendsEachFileUnderItsTemporaryNameAndListsItThenPlacesOrDropsIt)
{
    const QList<SftpBatch::Part> parts = {{QStringLiteral("/p/one.jpg"), QStringLiteral(".kv-1.part")},
                                          {QStringLiteral("/p/two.jpg"), QStringLiteral(".kv-2.part")}};
    // "a//b/" is first tidied to "/a/b", then made one level at a time. The leading "-" lets sftp
    // carry on when a command fails, as mkdir does for a folder that exists. "cd" has none, so a
    // folder that can't be entered ends the batch.
    EXPECT_EQ(SftpBatch::sending(Uploader::normalisedFolder(QStringLiteral("a//b/")), parts),
              QStringLiteral("-mkdir \"/a\"\n-mkdir \"/a/b\"\ncd \"/a/b\"\nput \"/p/one.jpg\" \".kv-1.part\"\nls -ln \".kv-1.part\"\n"
                             "put \"/p/two.jpg\" \".kv-2.part\"\nls -ln \".kv-2.part\"\n"));
    EXPECT_EQ(SftpBatch::sending(Uploader::normalisedFolder(QString()), {}), QStringLiteral("cd \"/\"\n"));
    // The final name is the last piece of the local path. "-rm" may fail, since the part to drop
    // may never have arrived.
    EXPECT_EQ(SftpBatch::placing(QStringLiteral("/a/b"), {parts[0]}, {QStringLiteral(".kv-2.part")}),
              QStringLiteral("cd \"/a/b\"\n-rm \".kv-2.part\"\nrename \".kv-1.part\" \"one.jpg\"\n"));
}

TEST(SftpBatch, QuotesAndBackslashesAreEscapedAndEverythingElseStaysLiteral)
{
    const QList<SftpBatch::Part> parts = {{QStringLiteral("/p/st*r?[1] ü\\.jpg"), QStringLiteral(".kv-1.part")}};
    // A backslash is doubled and a quote gets one in front, so hi\" becomes hi\\\" in the batch.
    EXPECT_EQ(SftpBatch::sending(QStringLiteral("/say \"hi\\\" #1 !x"), parts),
              QStringLiteral("-mkdir \"/say \\\"hi\\\\\\\" #1 !x\"\ncd \"/say \\\"hi\\\\\\\" #1 !x\"\n"
                             "put \"/p/st*r?[1] ü\\\\.jpg\" \".kv-1.part\"\nls -ln \".kv-1.part\"\n"));
    EXPECT_EQ(SftpBatch::placing(QStringLiteral("/q"), parts, {}),
              QStringLiteral("cd \"/q\"\nrename \".kv-1.part\" \"st*r?[1] ü\\\\.jpg\"\n"));
}

// What sftp 9.2 prints for "ls -ln" of one file, among its echoed commands.
TEST(SftpBatch, ListedSizesAreReadByTemporaryName)
{
    // The echoed commands hold the temporary names as well and mustn't count as listings. The
    // second listing shows a full path, which has to be cut down to the name.
    const QByteArray said = "sftp> put \"/p/one.jpg\" \".kv-1.part\"\n"
                            "sftp> ls -ln \".kv-1.part\"\n"
                            "-rw-r--r--    ? 1001     1001        70010 Dec 15 21:40 .kv-1.part\n"
                            "sftp> ls -ln \".kv-2.part\"\n"
                            "-rw-r--r--    ? 1001     1001       151552 Dec 15 21:40 /a/b/.kv-2.part\n";
    const QHash<QString, qint64> expected = {{QStringLiteral(".kv-1.part"), 70010}, {QStringLiteral(".kv-2.part"), 151552}};
    EXPECT_EQ(SftpBatch::listedSizes(said), expected);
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
    // Each row spoils either the folder or the file, and the sentence must open with the spoilt
    // one.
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
            SftpBatch::sending(row.folder, {{row.file, QStringLiteral(".kv-1.part")}});
            ADD_FAILURE() << "accepted";
        } catch (const Uploader::Failure &failure) {
            EXPECT_TRUE(failure.sentence().startsWith(row.said)) << failure.what();
            EXPECT_TRUE(failure.sentence().contains(row.said == QStringLiteral("The folder") ? row.folder : row.file));
        }
    }
}
