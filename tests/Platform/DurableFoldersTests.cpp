#include "Platform/DurableFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DurableFolders, MakesMissingFoldersBelowAnExistingRootOnly)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QFile(root + QStringLiteral("/file")).open(QIODevice::WriteOnly);

    struct Row
    {
        const char *name;
        QString root;
        QString folder;
        int error;
    };
    const Row rows[] = {
        {"nested folders", root, root + QStringLiteral("/a/b/c"), 0},
        {"existing folders", root, root + QStringLiteral("/a/b"), 0},
        {"the root itself", root, root, 0},
        {"missing root is never created", root + QStringLiteral("/gone"), root + QStringLiteral("/gone/x"), ENOENT},
        {"folder outside the root", root + QStringLiteral("/a"), root + QStringLiteral("/ab/x"), EINVAL},
        {"a file in the way", root, root + QStringLiteral("/file/x"), ENOTDIR},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DurableFolders::make(row.folder, row.root), row.error);
        EXPECT_EQ(QDir(row.folder).exists(), row.error == 0);
    }
    EXPECT_FALSE(QDir(root + QStringLiteral("/gone")).exists());
}
