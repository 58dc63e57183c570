#include "KorveloCore/Export/PhotoExport.h"
#include "KorveloCore/Support/FileName.h"
#include "Platform/Defaults.h"
#include "Platform/Volumes.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ReferenceC2PA.h"
#include "tests/support/TestSecretService.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Photo exports that ask to sign, with the signing key in a real keyring on the test's own
// session bus (test-store mode): every file they write is signed, or none is written and
// the summary says why.
namespace {

class PhotoExportSigning : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("KV_C2PA_TEST_STORE", "");
        Defaults::standard().setValue(QStringLiteral("keyringWaitSeconds"), 1);
        settings.contentCredentials = true;
        for (const char *name : {"ceremony.jpg", "vows.jpg", "toast.jpg"}) {
            const Photo photo(Fixtures::writeJpeg(dir.path(), QString::fromLatin1(name)));
            items.append({photo, output(), FileName::stem(photo.url()), {}, {}, FramePlacement::centre()});
        }
    }
    void TearDown() override
    {
        Defaults::standard().remove(QStringLiteral("keyringWaitSeconds"));
        qunsetenv("KV_C2PA_TEST_STORE");
    }

    QString output() const { return QDir(dir.path()).filePath(QStringLiteral("exports")); }
    PhotoExport::Result exported() const { return PhotoExport::run(items, settings, false, volumes); }

    QTemporaryDir dir;
    Defaults volumeSettings;
    Volumes volumes{volumeSettings};
    ExportSettings settings;
    QList<PhotoExport::Item> items;
};

} // namespace

TEST_F(PhotoExportSigning, AKeyringThatDoesNotAnswerWritesNothingAndOnceItAnswersEveryFileIsSigned)
{
    TestSecretService keyring;
    ASSERT_TRUE(keyring.isRunning());
    keyring.stall();
    const PhotoExport::Result stalled = exported();
    EXPECT_EQ(stalled.written, QStringList());
    const QString why = QStringLiteral(": not saved, because Content Credentials couldn't be added (Couldn't set up signing: the keyring "
                                       "didn't answer within 1 second; it may be asking for its password)");
    EXPECT_EQ(stalled.failures, (QStringList{QStringLiteral("ceremony.jpg") + why, QStringLiteral("vows.jpg") + why,
                                             QStringLiteral("toast.jpg") + why}))
        << stalled.failures.join(u'\n').toStdString();
    // Not a file, not even a temporary, under the export folder.
    EXPECT_EQ(QDir(output()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // Back to the usual wait: the questions left waiting are answered first.
    Defaults::standard().remove(QStringLiteral("keyringWaitSeconds"));
    keyring.resume();
    const PhotoExport::Result answered = exported();
    EXPECT_EQ(answered.failures, QStringList());
    ASSERT_EQ(answered.written.size(), 3);
    const QList<ReferenceC2PA::Reading> readings = ReferenceC2PA::read(answered.written);
    for (qsizetype at = 0; at < readings.size(); ++at) {
        SCOPED_TRACE(answered.written[at].toStdString());
        EXPECT_EQ(readings[at].summary(), ReferenceC2PA::signedByTheTestSigner);
    }
}
