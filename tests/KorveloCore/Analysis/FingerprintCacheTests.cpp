#include "KorveloCore/Analysis/FingerprintCache.h"

#include "KorveloCore/Support/AppPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The expected names were computed apart from the code, by hand:
// printf '%s' "$canonical_path" | sha256sum | cut -c1-16

TEST(FingerprintCache, NamesTheFileAfterTheFolderCanonicalPath)
{
    const struct
    {
        const char *name;
        QString folder;
        const char *digest;
    } rows[] = {
        {"plain", QStringLiteral("/srv/KORVELO-TEST-CARD/DCIM/100CANON"), "76695429c1f34e21"},
        {"dots and a trailing slash cleaned away", QStringLiteral("/srv/KORVELO-TEST-CARD/DCIM/../DCIM/./100CANON/"), "76695429c1f34e21"},
        {"non-ASCII as UTF-8", QString::fromUtf8("/srv/Hochzeit M\xc3\xbcller"), "f87ba3b1b2cca5be"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FingerprintCache::folderCache(row.folder).toStdString(),
                  (AppPaths::support() + QStringLiteral("/Fingerprints/") + QLatin1String(row.digest) + QStringLiteral(".json")).toStdString());
    }
}

TEST(FingerprintCache, AnExistingFolderIsNamedByItsResolvedPath)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), link));
    // sha256 of "/".
    EXPECT_EQ(FingerprintCache::folderCache(link).toStdString(),
              (AppPaths::support() + QStringLiteral("/Fingerprints/8a5edab282632443.json")).toStdString());
}
