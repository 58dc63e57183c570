/*
 * Runs output as curl, ssh and sftp print it through UploadErrors::plain, with "host" as the
 * server's name, and checks the sentence that comes back. A table drives the one test, and its
 * rows differ only in the tool's text and the expected opening. Known causes map to a shared set
 * of sentences whichever tool spoke, and text that fits no cause comes through in the tool's own
 * words.
 */
#include "KorveloCore/Delivery/UploadErrors.h"

#include <gtest/gtest.h>

// What curl and sftp say, as the photographer reads it.
TEST(UploadErrors, ToolTextBecomesAPlainSentence)
{
    struct Case
    {
        const char *name;
        QString said;
        // Only the opening of the sentence is compared, so the advice after it can be reworded
        // without touching the table.
        QString starts;
    };
    // sftp answers "Failure" for a folder that already exists, so these lines are noise ahead of
    // the real cause. Rows put them first to prove that they neither decide the sentence nor show
    // up in it.
    const QString mkdirs = QStringLiteral("remote mkdir \"/a\": Failure\nremote mkdir \"/a/b\": Failure\nremote mkdir \"/a/b/c\": Failure\n"
                                          "remote mkdir \"/a/b/c/d\": Failure\nremote mkdir \"/a/b/c/d/e\": Failure\n");
    // The same words can mean different things: "Permission denied" is a login problem from ssh, a
    // folder problem after "remote open" and a rename problem after "remote rename". Matching
    // therefore has to look at the text around them. The reverse holds too: curl's codes 55 and
    // 25, with replies 452 and 451, both give the sentence about storing the whole file.
    const Case cases[] = {
        {"curl login", QStringLiteral("curl: (67) Access denied: 530"), QStringLiteral("The server (host) didn't accept the user name")},
        {"curl closed port", QStringLiteral("curl: (7) Failed to connect to host port 21"), QStringLiteral("Couldn't reach the server (host)")},
        {"curl unknown host", QStringLiteral("curl: (6) Could not resolve host: host"), QStringLiteral("Couldn't find the server (host)")},
        {"curl too slow", QStringLiteral("curl: (28) Operation too slow."), QStringLiteral("The server (host) stopped answering")},
        {"curl full disk", QStringLiteral("curl: (55) Failed FTP upload: 452"), QStringLiteral("The server (host) couldn't store the whole file")},
        {"vsftpd failed write", QStringLiteral("curl: (25) Failed FTP upload: 451 Failure writing to local file."),
         QStringLiteral("The server (host) couldn't store the whole file")},
        {"curl refused folder", QStringLiteral("curl: (9) Server denied you to change to the given directory"),
         QStringLiteral("The server (host) didn't let this account write there")},
        {"curl refused rename", QStringLiteral("curl: (21) Quote command returned error"), QStringLiteral("The server (host) refused to rename")},
        {"curl unknown code", QStringLiteral("curl: (99) Something new"), QStringLiteral("(99) Something new")},
        {"ssh login", QStringLiteral("kv@host: Permission denied (publickey,password)."),
         QStringLiteral("The server (host) didn't accept the user name")},
        {"ssh closed port", QStringLiteral("ssh: connect to host host port 22: Connection refused\r\nConnection closed"),
         QStringLiteral("Couldn't reach the server (host)")},
        {"ssh quiet", QStringLiteral("Timeout, server host not responding.\nConnection closed"), QStringLiteral("The server (host) stopped answering")},
        {"sftp full disk after folders that exist", mkdirs + QStringLiteral("write remote \"/a/b/c/d/e/.kv-1.part\": Failure"),
         QStringLiteral("The server (host) couldn't store the whole file")},
        {"sftp refused folder", mkdirs + QStringLiteral("remote open(\"/a/b/c/d/e/.kv-1.part\"): Permission denied"),
         QStringLiteral("The server (host) didn't let this account write there")},
        {"sftp refused rename", QStringLiteral("remote rename \"/a/.kv-1.part\" to \"/a/x.jpg\": Permission denied"),
         QStringLiteral("The server (host) refused to rename")},
        {"sftp unknown, folders left out", mkdirs + QStringLiteral("Something new"), QStringLiteral("Something new")},
    };
    for (const Case &row : cases) {
        // The expectation below doesn't stop the loop, so the row's name is what tells several
        // failing rows apart.
        SCOPED_TRACE(row.name);
        const QString plain = UploadErrors::plain(row.said, QStringLiteral("host"));
        EXPECT_TRUE(plain.startsWith(row.starts)) << plain.toStdString();
    }
}
