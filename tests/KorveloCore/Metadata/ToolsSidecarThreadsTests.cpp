#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/Tools.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

// A caption written by a panel and capture dates written by a clock fix into the same
// sidecar at once: neither write's read-modify-write may revert the other's.
TEST(ToolsSidecarThreads, captionsAndCaptureDatesWrittenTogetherBothStay)
{
    QTemporaryDir dir;
    const Photo photo(dir.filePath(QStringLiteral("IMG_0001.CR3")));
    constexpr int writes = 500;
    const QDateTime start(QDate(2024, 5, 1), QTime(12, 0));
    std::thread captions([&] {
        for (int i = 1; i <= writes; ++i)
            IPTC::write({{QStringLiteral("Description/Caption"), IPTC::Value(QStringLiteral("Toast %1").arg(i))}}, photo,
                        std::nullopt);
    });
    std::thread dates([&] {
        for (int i = 1; i <= writes; ++i)
            Tools::patchSidecar(photo, std::nullopt,
                                [&](const QString &text) { return Tools::patchCaptureDate(text, start.addSecs(i)); });
    });
    captions.join();
    dates.join();
    const QString sidecar = QString::fromUtf8(TestFiles::contents(photo.sidecar()));
    EXPECT_EQ(IPTC::read(sidecar).value(QStringLiteral("Description/Caption")), QStringLiteral("Toast %1").arg(writes));
    EXPECT_EQ(Tools::captureDate(sidecar), start.addSecs(writes));
}
