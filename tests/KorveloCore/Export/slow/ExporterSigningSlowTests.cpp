#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Photos/Photo.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestTimeStampAuthority.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A time-stamp authority that takes the request and never answers is given up after its
// limit: the export is not written, and the failure says why.
TEST(ExporterSigningSlow, ASilentTimeStampAuthorityLeavesNoExport)
{
    qputenv("KV_C2PA_EPHEMERAL", "");
    QTemporaryDir dir;
    TestTimeStampAuthority silent(QDateTime::currentDateTimeUtc(), TestTimeStampAuthority::Answer::silence);
    Defaults::standard().setValue(QStringLiteral("c2paTimestampURL"), silent.url().toString());
    const Photo photo(Fixtures::writeJpeg(dir.path(), QStringLiteral("wedding.jpg")));
    ExportSettings settings;
    settings.contentCredentials = true;
    const QString target = QDir(dir.path()).filePath(QStringLiteral("export.jpg"));
    try {
        Exporter::write(Exporter::render(photo, settings, std::nullopt), target, photo, settings, {});
        ADD_FAILURE() << "signed";
    } catch (const Exporter::Failure &failure) {
        EXPECT_EQ(failure.sentence(), QStringLiteral("export.jpg: not saved, because Content Credentials couldn't be added (the time-stamp "
                                                     "authority didn't answer within 30 seconds)"));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("wedding.jpg")});
    EXPECT_EQ(silent.requests(), 1);
    Defaults::standard().remove(QStringLiteral("c2paTimestampURL"));
    qunsetenv("KV_C2PA_EPHEMERAL");
}
