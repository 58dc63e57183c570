/*
 * Tests the metadata writes of a Library: a batch with one failing photo, undo and redo of
 * captions and keywords, a caption written into a JPEG, and custom operations run behind queued
 * writes. Each test puts small files into a temporary folder, opens a watched Library on it and
 * changes photos by position. It then compares three views: what the library answers, what the
 * files hold, and what watched() and stack() recorded. Writes finish later than the call, so a
 * check on a file comes after a wait or a call that has to see the finished write.
 */
#include "tests/Korvelo/ContactSheet/Library/LibraryWritesFixture.h"

#include "tests/Korvelo/MetadataWindows/FieldIds.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/Wait.h"

namespace {

class LibraryMetadata : public LibraryWritesTest
{
protected:
    // Writes and waits for `done`; gives its failure lines.
    QStringList writeAndWait(Library &library, const QList<int> &positions, const IPTC::Changes &values)
    {
        std::optional<QStringList> failures;
        // The failures arrive through the callback, so the optional tells "not finished yet" from
        // "finished with no failures".
        library.writeMetadata(positions, [&](int) { return values; }, [&](const QStringList &lines) { failures = lines; });
        EXPECT_TRUE(Wait::until([&] { return failures.has_value(); }));
        // A timeout gives an empty list too, the same as success; only the failed expectation
        // above tells them apart.
        return failures.value_or(QStringList());
    }

    static IPTC::Items itemsOf(const QString &sidecar) { return IPTC::readItems(sidecarText(sidecar)); }
};

} // namespace

// One locked photo among three: the other two are written and their old values can be
// brought back, though the batch as a whole failed.
TEST_F(LibraryMetadata, ALockedPhotoFailsAloneAndTheWrittenOnesStayUndoable)
{
    for (const QString stem : {"IMG_1", "IMG_2", "IMG_3"}) {
        Fixtures::writeSidecar(folder(), stem + ".xmp", {.description = "Old"});
        touch(stem + ".NEF", "raw");
    }
    const auto library = openWatched();
    const ImmutableFile guard(xmpOf("IMG_2"));
    // Setting the immutable flag takes privileges and a file system that supports it, so the test
    // skips where the flag didn't take.
    if (!guard.isSet())
        GTEST_SKIP() << "chattr +i is refused here";

    const QStringList failures = writeAndWait(*library, {0, 1, 2}, {{FieldIds::caption, IPTC::Value("New")}});
    // An ASSERT, because first() below needs a list that isn't empty.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().startsWith("IMG_2.NEF: ")) << qPrintable(failures.first());
    EXPECT_EQ(watched().changed, (QList<int>{0, 1, 2})) << "every photo is redrawn";
    EXPECT_EQ(library->readMetadata(0).value(FieldIds::caption), "New");
    EXPECT_EQ(library->readMetadata(1).value(FieldIds::caption), "Old");

    // The whole batch makes a single undo step, so one undo() takes back both IMG_1 and IMG_3.
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().undoText(), "Metadata");
    stack().undo();
    // Nothing waits between undo() and this read: readMetadata must answer with the old caption at
    // once.
    EXPECT_EQ(library->readMetadata(0).value(FieldIds::caption), "Old");
    EXPECT_EQ(library->readMetadata(2).value(FieldIds::caption), "Old");
    stack().redo();
    EXPECT_EQ(library->readMetadata(2).value(FieldIds::caption), "New");
    // The condition is never true, so this spends the full 50 ms, giving a wrongly raised error
    // time to show up.
    Wait::until([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(watched().errors.isEmpty()) << "the locked photo was not part of the step";

    // An undo is a write the user asked for: its failure is said.
    const ImmutableFile lockedLater(xmpOf("IMG_1"));
    // The redo left "New" in IMG_1, so this undo has to write the sidecar that has just been
    // locked.
    stack().undo();
    ASSERT_TRUE(Wait::until([&] { return !watched().errors.isEmpty(); }));
    EXPECT_TRUE(watched().errors.first().startsWith("Couldn't save IMG_1.NEF: ")) << qPrintable(watched().errors.first());
}

TEST_F(LibraryMetadata, UndoRemovesNewKeywordsAndBringsOldOnesBackWhole)
{
    touch("IMG_1.NEF", "raw");
    touch("IMG_2.NEF", "raw");
    // One keyword with a comma in it: it must come back as one entry, not as "Smith" and "John".
    Fixtures::writeSidecar(folder(), "IMG_2.xmp", {.keywords = {"Smith, John"}});
    const auto library = openWatched();

    EXPECT_TRUE(writeAndWait(*library, {0, 1}, {{FieldIds::keywords, IPTC::Value("wedding; party")}}).isEmpty());
    EXPECT_EQ(itemsOf(xmpOf("IMG_2")).value(FieldIds::keywords), (QStringList{"wedding", "party"}));
    stack().undo();
    // The checks below read the sidecars themselves, so the undo's writes must have landed.
    library->waitForWrites();
    EXPECT_FALSE(itemsOf(xmpOf("IMG_1")).contains(FieldIds::keywords));
    EXPECT_EQ(itemsOf(xmpOf("IMG_2")).value(FieldIds::keywords), (QStringList{"Smith, John"}));
}

TEST_F(LibraryMetadata, AJpegCarriesItsCaptionInsideAndReadsItBackAtOnce)
{
    const QString jpeg = Fixtures::writeJpeg(folder(), "IMG_1.jpeg");
    const auto library = openWatched();
    library->writeMetadata({0}, [](int) { return IPTC::Changes{{FieldIds::caption, IPTC::Value("First dance")}}; });
    EXPECT_EQ(library->readMetadata(0).value(FieldIds::caption), "First dance");
    EXPECT_EQ(IPTC::readEmbedded(jpeg).value(FieldIds::caption), "First dance");
    // The JPEG is the only file written; no sidecar appears beside it.
    EXPECT_EQ(watched().writtenFiles(), QStringList{jpeg});
}

TEST_F(LibraryMetadata, ToolOperationsRunAfterTheQueuedWritesAndReportEachFailure)
{
    raw("IMG_1");
    raw("IMG_2");
    const auto library = openWatched();
    // Queues a rating write that perform() below must let finish before its operation runs.
    library->update({0, 1}, [](Photo &photo) { photo.setRating(3); });
    QList<qint64> seen;
    std::optional<QStringList> failures;
    library->perform(
        {0, 1},
        [&seen, this](const Photo &photo) {
            // Read from the sidecar on disk, not from the photo in memory, so a 3 proves that the
            // rating had been written.
            seen.append(sidecarFields(photo.sidecar()).rating);
            if (photo.name() == "IMG_2.CR3")
                throw Korvelo::Error("It broke.");
        },
        [&](const QStringList &lines) { failures = lines; });
    ASSERT_TRUE(Wait::until([&] { return failures.has_value(); }));
    EXPECT_EQ(seen, (QList<qint64>{3, 3}));
    EXPECT_EQ(*failures, QStringList{"IMG_2.CR3: It broke."});
}
