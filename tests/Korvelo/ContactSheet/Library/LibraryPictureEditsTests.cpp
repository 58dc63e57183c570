/*
 * Tests turning and cropping photos through a Library, and where each change ends up: inside a
 * JPEG, in the sidecar of a RAW, or nowhere when the file is locked or signed. A change shows in
 * the library's photos first and reaches the file through a queued write, so the tests call
 * waitForWrites() or wait for a report before they read the file. Failures are read from
 * watched().errors, written paths from watched().written. Crops land on the undo stack, while
 * turns leave it empty.
 */
#include "tests/Korvelo/ContactSheet/Library/LibraryWritesFixture.h"

#include "KorveloCore/ContentCredentials/Provenance.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestSigner.h"
#include "tests/support/Wait.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class LibraryPictureEdits : public LibraryWritesTest
{
};

// Passed to rotate() as the function that maps a photo's present orientation to its new one. A
// photo without a turn ends at 6, as B and C do below.
Orientation clockwise(Orientation orientation)
{
    return orientation.rotated(true);
}

} // namespace

TEST_F(LibraryPictureEdits, AJpegIsTurnedInItselfAndARawInItsSidecar)
{
    const QString jpeg = Fixtures::writeJpeg(folder(), "A.jpg");
    raw("B", {4, 0, false});
    touch("C.CR3", "raw"); // no sidecar yet
    touch("D.mp4", "video");
    const auto library = openWatched();
    // Positions are looked up by file name, so the test doesn't rest on the order in which the
    // library lists the files.
    const int a = indexOf(*library, "A.jpg");
    const int b = indexOf(*library, "B.CR3");
    const int c = indexOf(*library, "C.CR3");
    const int d = indexOf(*library, "D.mp4");

    QList<std::pair<int, std::optional<qint64>>> rotated;
    // The callback runs once for each turned photo right away, and again for the JPEG when its
    // file has been rewritten: three calls, then a fourth.
    library->rotate({a, b, c, d}, clockwise, [&](int position, std::optional<qint64> exif) { rotated.append({position, exif}); });
    EXPECT_EQ(library->photos().at(a).orientation(), std::nullopt) << "the file carries it";
    EXPECT_EQ(library->photos().at(b).orientation(), 6);
    EXPECT_EQ(library->photos().at(c).orientation(), 6);
    EXPECT_EQ(rotated.size(), 3) << "the video is left alone";

    library->waitForWrites();
    // The fourth report has its own wait, since the checks below read rotated.last().
    ASSERT_TRUE(Wait::until([&] { return rotated.size() == 4; }));
    EXPECT_EQ(rotated.last().first, a) << "reload the rewritten file";
    // The late report carries no orientation: the turn is in the file now, so there is no value to
    // apply on top of it.
    EXPECT_FALSE(rotated.last().second.has_value());
    EXPECT_EQ(OrientationFiles::ofFile(jpeg), 6);
    EXPECT_EQ(OrientationFiles::read(sidecarText(xmpOf("B"))), 6);
    EXPECT_EQ(sidecarFields(xmpOf("B")).rating, 4) << "only the orientation changes";
    EXPECT_EQ(OrientationFiles::read(sidecarText(library->photos().at(c).sidecar())), 6) << "a new sidecar";
    EXPECT_EQ(watched().changed, (QList<int>{a, b, c}));
    EXPECT_EQ(stack().count(), 0) << "the caller keeps the earlier orientations";
}

TEST_F(LibraryPictureEdits, CropsAreUndoableAndAMissingSidecarIsCreated)
{
    touch("IMG_1.CR3", "raw");
    const QString jpeg = Fixtures::writeJpeg(folder(), "IMG_2.JPG");
    const auto library = openWatched();
    const QString sidecar = library->photos().at(0).sidecar();
    // The photo has neither a crop nor a sidecar, so this is the smallest edit that can show
    // whether a file is created.
    library->setCrop({0}, std::nullopt);
    library->waitForWrites();
    EXPECT_EQ(stack().undoText(), "Crop");
    EXPECT_TRUE(QFileInfo::exists(sidecar)) << "even clearing an uncropped photo writes its sidecar";

    const Crop crop{0.1, 0.2, 0.8, 0.9, 1.5};
    // Both photos go into one step, one stored in a sidecar and one in the JPEG, so a single
    // undo() has to reach both places.
    library->setCrop({0, 1}, crop);
    library->waitForWrites();
    EXPECT_EQ(library->photos().at(0).crop(), crop);
    EXPECT_EQ(Crop::read(sidecarText(sidecar)), crop);
    // embeddedXMP() may give nothing; the empty string then reads as no crop and the comparison
    // fails instead of the test crashing.
    EXPECT_EQ(Crop::read(IPTC::embeddedXMP(jpeg).value_or(QString())), crop);

    stack().undo();
    library->waitForWrites();
    EXPECT_EQ(library->photos().at(1).crop(), std::nullopt);
    // Undo takes the crop out of the sidecar; the file still has to be readable here.
    EXPECT_EQ(Crop::read(sidecarText(sidecar)), std::nullopt);
    EXPECT_EQ(Crop::read(IPTC::embeddedXMP(jpeg).value_or(QString())), std::nullopt);
    stack().redo();
    library->waitForWrites();
    EXPECT_EQ(Crop::read(sidecarText(sidecar)), crop);
}

// A turn or crop kept in a sidecar waits for the process's other metadata writes, then
// changes only its own value in the sidecar as it is by then: what another program wrote
// there meanwhile stays.
TEST_F(LibraryPictureEdits, SidecarEditsWaitForTheWriteLockAndKeepAnOutsideEdit)
{
    const Crop crop{0.1, 0.2, 0.8, 0.9, 1.5};
    // Each row pairs an edit with a check that looks for that edit's own value alone; the values
    // of the other program are checked in the loop.
    const struct
    {
        const char *stem;
        std::function<void(Library &, int position)> edit;
        std::function<bool(const QString &xmp)> landed;
    } rows[] = {
        {"IMG_1", [](Library &sheet, int position) { sheet.rotate({position}, clockwise, {}); },
         [](const QString &xmp) { return OrientationFiles::read(xmp) == 6; }},
        {"IMG_2", [&](Library &sheet, int position) { sheet.setCrop({position}, crop); },
         [&](const QString &xmp) { return Crop::read(xmp) == crop; }},
    };
    // The library reads a rating of 1 when it opens. The outside edit later writes 5, so the two
    // sources can be told apart.
    for (const auto &row : rows)
        raw(QString::fromLatin1(row.stem), {1, 0, false});
    const auto library = openWatched();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.stem);
        const QString stem = QString::fromLatin1(row.stem);
        // Taken before the edit, so that the queued write can't get through before the sidecar is
        // replaced below.
        std::unique_lock held(XMP::fileLock());
        row.edit(*library, indexOf(*library, stem + QStringLiteral(".CR3")));
        // Nothing may land while another write of this process holds the lock.
        EXPECT_FALSE(Wait::until([&] { return !watched().writtenFiles().isEmpty(); }, std::chrono::milliseconds(200)));
        // Plays the other program: it replaces the whole sidecar while the library's own write is
        // still waiting for the lock.
        const QString sidecar = Fixtures::writeSidecar(folder(), stem + QStringLiteral(".xmp"),
                                                       {.rating = 5, .properties = {{"photoshop:City", "Bonn"}}});
        // Must come before waitForWrites(): the pending write needs this lock, and waiting while
        // holding it would never end.
        held.unlock();
        library->waitForWrites();

        const QString text = sidecarText(sidecar);
        EXPECT_TRUE(row.landed(text)) << qPrintable(text);
        // A write made from the photo in memory would have put 1 back here.
        EXPECT_EQ(sidecarFields(sidecar).rating, 5);
        EXPECT_TRUE(text.contains(QStringLiteral("Bonn")));
        EXPECT_EQ(watched().writtenFiles(), QStringList{sidecar});
        // The list is cleared under its lock, as writes are recorded from elsewhere. Left filled,
        // the next row's check that nothing has landed would see this row's file and fail.
        const std::scoped_lock clearing(watched().lock);
        watched().written.clear();
    }
}

TEST_F(LibraryPictureEdits, ALockedFileKeepsTheChangeInMemoryAndSaysWhy)
{
    struct Row
    {
        const char *name;
        std::function<void(Library &)> edit;
        QString banner;
    };
    const QList<Row> rows{
        {"rotate", [](Library &library) { library.rotate({0}, clockwise, {}); }, "Couldn't rotate IMG_1.jpg: "},
        {"crop", [](Library &library) { library.setCrop({0}, Crop{0.1, 0.1, 0.9, 0.9, 0}); },
         "Couldn't save the crop on IMG_1.jpg: "},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a folder of its own, so it starts with an unlocked JPEG that no earlier
        // row has touched and finds it at position 0.
        const QString sub = folder() + "/" + row.name;
        QDir().mkpath(sub);
        const QString jpeg = Fixtures::writeJpeg(sub, "IMG_1.jpg");
        // Kept to prove below that the refused write left the file the same byte for byte.
        const QByteArray bytes = TestFiles::contents(jpeg);
        const auto library = openWatched({sub});
        const ImmutableFile guard(jpeg);
        if (!guard.isSet())
            GTEST_SKIP() << "chattr +i is refused here";
        // An error left over from the row before would end the wait below at once and be compared
        // with the wrong banner.
        watched().errors.clear();
        row.edit(*library);
        ASSERT_TRUE(Wait::until([&] { return !watched().errors.isEmpty(); }));
        EXPECT_TRUE(watched().errors.first().startsWith(row.banner)) << qPrintable(watched().errors.first());
        EXPECT_EQ(TestFiles::contents(jpeg), bytes);
    }
}

TEST_F(LibraryPictureEdits, MapsForTheImagePipeline)
{
    touch("IMG_1.CR3", "raw");
    const QString companion = touch("IMG_1.JPG", "jpeg");
    touch("IMG_2.CR3", "raw");
    const auto library = openWatched();
    // Three files make two photos: the JPEG beside IMG_1.CR3 belongs to that RAW and gets no
    // position of its own.
    ASSERT_EQ(library->photos().size(), 2);
    library->rotate({1}, clockwise, {});

    EXPECT_TRUE(library->pairJPEGMap().isEmpty()) << "\"previewPairJPEG\" is off";
    // Changed after the library was opened: pairJPEGMap() has to follow the setting as it is at
    // the call.
    Defaults::standard().setValue("previewPairJPEG", true);
    // The key is the RAW and the value its companion. IMG_2 has no JPEG beside it and so no entry.
    EXPECT_EQ(library->pairJPEGMap(), (QHash<QString, QString>{{library->photos().at(0).url(), companion}}));
    // Only the turned photo is listed; IMG_1 without a turn is left out.
    EXPECT_EQ(library->orientationMap(), (QHash<QString, qint64>{{library->photos().at(1).url(), 6}}));
    EXPECT_EQ(library->fileDateMap().size(), 2);
}

// Any rewrite breaks a signed original's credentials: ratings only when the user allows
// captioning signed files, crops never.
TEST_F(LibraryPictureEdits, SignedOriginalsAreRewrittenForRatingsOnlyWhenAllowed)
{
    const QString jpeg = folder() + "/A.jpg";
    // The signature is made over a freshly encoded JPEG, so the file carries real credentials from
    // the start.
    TestFiles::put(jpeg, TestSigner().signJpeg(Fixtures::encodeJpeg({32, 24}, Qt::darkRed)));
    const QByteArray bytes = TestFiles::contents(jpeg);
    const auto library = openWatched();
    const QString refused = "Couldn't save A.jpg: Left A.jpg untouched: it carries Content Credentials";

    library->update({0}, [](Photo &photo) { photo.setRating(3); });
    ASSERT_TRUE(Wait::until([&] { return !watched().errors.isEmpty(); }));
    // takeFirst() also empties the list, so the next wait ends on a new error and not on this one.
    EXPECT_TRUE(watched().errors.takeFirst().startsWith(refused));
    EXPECT_EQ(TestFiles::contents(jpeg), bytes);

    Defaults::standard().setValue("captionSignedOriginals", true);
    // The setting is on by now, yet the crop must still be refused.
    library->setCrop({0}, Crop{0.1, 0.1, 0.9, 0.9, 0});
    ASSERT_TRUE(Wait::until([&] { return !watched().errors.isEmpty(); }));
    EXPECT_TRUE(watched().errors.takeFirst().startsWith("Couldn't save the crop on A.jpg: Left A.jpg untouched"));
    // A different rating from the refused 3, so a 4 in the file can only come from this update.
    library->update({0}, [](Photo &photo) { photo.setRating(4); });
    library->waitForWrites();
    EXPECT_EQ(embeddedFields(jpeg).rating, 4);
    EXPECT_TRUE(Provenance::hasCredentials(jpeg)) << "the store itself is kept";
}
