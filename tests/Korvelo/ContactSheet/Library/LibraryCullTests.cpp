/*
 * Checks that culling changes reach the photos in memory, the undo stack and the files on disk. A
 * test writes small photos and sidecars, opens a Library on them and passes photo positions and an
 * editing callback to update. The values in memory change at once and the files follow later, so a
 * test calls waitForWrites before it reads a file back, except where closing the sheet itself must
 * finish the writes. The later tests let something interfere: a second sheet, another program, a
 * replaced Library, a file that can't be written, or reads still under way.
 */
#include "tests/Korvelo/ContactSheet/Library/LibraryWritesFixture.h"

#include "KorveloCore/Metadata/IPTC.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

class LibraryCull : public LibraryWritesTest
{
};

// Packs the values in memory into the same type the sidecar checks use, so one expected value
// serves for both memory and disk.
XMP::Fields valuesOf(const Photo &photo)
{
    return XMP::Fields{photo.rating(), photo.colorClass(), photo.isTagged()};
}

} // namespace

TEST_F(LibraryCull, OneStepNamedForWhatChangedAndNothingForNoChange)
{
    // One update applied to two photos that both begin with the start values; first and second are
    // what each must hold afterwards.
    struct Row
    {
        const char *name;
        Library::Change change;
        QString step; // empty: no step
        XMP::Fields first;
        XMP::Fields second;
    };
    const XMP::Fields start{2, 1, false};
    // The first row sets the 2 stars the photos already have, so nothing counts as changed. The
    // last gives one photo 5 stars and tags the other; with two kinds of value changed in one
    // update, the step gets the general name "Changes".
    const QList<Row> rows{
        {"same rating", [](int, Photo &photo) { photo.setRating(2); }, {}, start, start},
        {"ratings", [](int, Photo &photo) { photo.setRating(4); }, "Rating", {4, 1, false}, {4, 1, false}},
        {"colour classes", [](int, Photo &photo) { photo.setColorClass(3); }, "Color Class", {2, 3, false}, {2, 3, false}},
        {"tags", [](int, Photo &photo) { photo.setTagged(true); }, "Tag", {2, 1, true}, {2, 1, true}},
        {"rating of one, tag of the other",
         [](int position, Photo &photo) { position == 0 ? photo.setRating(5) : photo.setTagged(true); }, "Changes",
         {5, 1, false}, {2, 1, true}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a subfolder of its own, such as "same_rating", so the Library it opens
        // doesn't hold the files of earlier rows.
        const QString sub = QString::fromLatin1(row.name).replace(' ', '_');
        raw(sub + "/IMG_1", start);
        raw(sub + "/IMG_2", start);
        // Taken before the Library opens, so the comparison below would also notice a rewrite that
        // left the values alike.
        const QByteArray untouched = TestFiles::contents(folder() + "/" + sub + "/IMG_1.xmp");
        // The watcher and the stack are shared by all rows; without clearing them, the counts
        // below would include steps and changes from the row before.
        watched().changed.clear();
        stack().clear();
        const auto library = openWatched({folder() + "/" + sub});

        library->update({0, 1}, row.change);
        // Checked before waitForWrites on purpose: the sheet must show the new values without
        // waiting for the disk.
        EXPECT_EQ(valuesOf(library->photos().at(0)), row.first);
        EXPECT_EQ(valuesOf(library->photos().at(1)), row.second);
        library->waitForWrites();
        EXPECT_EQ(sidecarFields(library->photos().at(0).sidecar()), row.first);
        EXPECT_EQ(sidecarFields(library->photos().at(1).sidecar()), row.second);
        if (row.step.isEmpty()) {
            EXPECT_EQ(stack().count(), 0);
            EXPECT_TRUE(watched().changed.isEmpty());
            EXPECT_EQ(TestFiles::contents(library->photos().at(0).sidecar()), untouched) << "not rewritten";
        } else {
            // Both photos changed in one update, so they share a single step and one undo takes
            // both back.
            ASSERT_EQ(stack().count(), 1);
            EXPECT_EQ(stack().text(0), row.step);
        }
    }
}

TEST_F(LibraryCull, AJpegIsRewrittenAndARawGetsItsSidecar)
{
    raw("IMG_1", {1, 0, false});
    const QString sidecar = xmpOf("IMG_1");
    const QString jpeg = Fixtures::writeJpeg(folder(), "IMG_2.JPG", {.xmp = Fixtures::xmpPacket({.rating = 2})});
    // Both earlier contents have to be read before the update, because the backups are compared
    // with them afterwards.
    const QByteArray jpegBefore = TestFiles::contents(jpeg);
    const QString sidecarBefore = sidecarText(sidecar);
    const auto library = openWatched();
    ASSERT_EQ(library->photos().size(), 2);
    ASSERT_EQ(library->photos().at(1).rating(), 2) << "read from the JPEG's own XMP";

    library->update({0, 1}, [](Photo &photo) { photo.setRating(5); });
    library->waitForWrites();

    EXPECT_EQ(sidecarFields(sidecar).rating, 5);
    EXPECT_EQ(embeddedFields(jpeg).rating, 5);
    EXPECT_FALSE(QFileInfo::exists(xmpOf("IMG_2"))) << "a JPEG gets no sidecar";
    // One entry for each photo: the sidecar stands for the RAW, and the JPEG is itself the file
    // written.
    EXPECT_EQ(watched().writtenFiles(), (QStringList{sidecar, jpeg}));
    EXPECT_EQ(sidecarText(backupOf(sidecar)), sidecarBefore) << "safety copy of the sidecar";
    EXPECT_EQ(TestFiles::contents(backupOf(jpeg)), jpegBefore) << "safety copy of the whole photo";
}

// RAW files whose camera gave them 3 stars, with no sidecar yet: the sheet shows the
// camera's stars, and the sidecar a change makes keeps them unless the change is to the
// rating, even to none.
TEST_F(LibraryCull, ANewSidecarKeepsTheCameraStarsUnlessTheRatingChanged)
{
    // Each row changes one value of its own file. A.NEF gets colour class 2 and keeps the camera's
    // 3 stars, giving {3, 2, false}; C.NEF is set to 0 stars, which must be stored as a real
    // change and not filled in again with 3.
    const struct
    {
        const char *name;
        Library::PhotoChange change;
        XMP::Fields expected;
    } rows[] = {
        {"A.NEF", [](Photo &photo) { photo.setColorClass(2); }, {3, 2, false}},
        {"B.NEF", [](Photo &photo) { photo.setTagged(true); }, {3, 0, true}},
        {"C.NEF", [](Photo &photo) { photo.setRating(0); }, {0, 0, false}},
        {"D.NEF", [](Photo &photo) { photo.setRating(1); }, {1, 0, false}},
    };
    for (const auto &row : rows)
        Fixtures::writeRatedRaw(folder(), QString::fromLatin1(row.name), 3);
    const auto library = openWatched();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Looked up by name, so the test doesn't depend on the order in which the folder was
        // scanned.
        const int index = indexOf(*library, QString::fromLatin1(row.name));
        ASSERT_EQ(library->photos().at(index).rating(), 3) << "the camera's stars are shown";
        library->update({index}, row.change);
        library->waitForWrites();
        const QString sidecar = library->photos().at(index).sidecar();
        ASSERT_TRUE(QFileInfo::exists(sidecar));
        EXPECT_EQ(sidecarFields(sidecar), row.expected);
    }
}

// Another program wrote a PNG's XMP into the file: the sheet shows its stars until the
// photo has a sidecar, and the sidecar a change makes starts from that packet, so neither
// the stars nor the caption go.
TEST_F(LibraryCull, APngShowsItsOwnPacketAndItsFirstSidecarKeepsIt)
{
    const QString png = folder() + "/IMG_1.png";
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(png));
    // Rating and caption are both put in, because the caption is something a photo's cull values
    // don't carry; it can reach the sidecar only if the whole packet is taken over.
    ASSERT_TRUE(ImageFiles::exiftoolWrite({"-XMP-xmp:Rating=2", "-XMP-dc:Description=Their caption"}, png));
    const auto library = openWatched();
    ASSERT_EQ(library->photos().size(), 1);
    EXPECT_EQ(library->photos().at(0).rating(), 2);

    // Only the tag is touched, so the 2 stars expected in the sidecar must come from the PNG's
    // packet.
    library->update({0}, [](Photo &photo) { photo.setTagged(true); });
    library->waitForWrites();
    const QString sidecar = library->photos().at(0).sidecar();
    EXPECT_EQ(sidecarFields(sidecar), XMP::Fields({2, 0, true}));
    EXPECT_EQ(IPTC::read(sidecarText(sidecar)).value("Description/Caption"), "Their caption");
}

TEST_F(LibraryCull, UndoAndRedoRestoreTheValuesInMemoryAndInTheFiles)
{
    // All three start alike; IMG_2 is left out of the change and shows whether undo or redo
    // touches a neighbour.
    raw("IMG_1", {1, 0, false});
    raw("IMG_2", {1, 0, false});
    raw("IMG_3", {1, 0, false});
    const auto library = openWatched();
    library->update({0, 2}, [](Photo &photo) {
        photo.setRating(4);
        photo.setTagged(true);
    });
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().undoText(), "Changes");

    const XMP::Fields before{1, 0, false};
    const XMP::Fields after{4, 0, true};
    // Undo has to come first, since redo has nothing to bring back until a step was undone.
    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undo" : "redo");
        // Cleared on each pass, so the check below sees just the positions this undo or redo
        // reported.
        watched().changed.clear();
        undo ? stack().undo() : stack().redo();
        const XMP::Fields expected = undo ? before : after;
        library->waitForWrites();
        for (int position : {0, 2}) {
            EXPECT_EQ(valuesOf(library->photos().at(position)), expected);
            EXPECT_EQ(sidecarFields(library->photos().at(position).sidecar()), expected);
        }
        EXPECT_EQ(sidecarFields(library->photos().at(1).sidecar()), before);
        EXPECT_EQ(watched().changed, (QList<int>{0, 2}));
    }
    EXPECT_EQ(stack().count(), 1) << "undo and redo register nothing of their own";
}

// Two tabs on the same files, and another program editing a sidecar: a write carries only
// the values its change touched, so the other edits survive.
TEST_F(LibraryCull, AWriteChangesOnlyTheValuesItChanged)
{
    raw("IMG_1", {1, 0, false});
    const QString sidecar = xmpOf("IMG_1");
    const QString jpeg = Fixtures::writeJpeg(folder(), "IMG_2.jpg", {.xmp = Fixtures::xmpPacket({.rating = 1})});
    const auto first = openWatched();
    // Both sheets are open before the first change, so this one has read 1 star for both photos.
    const auto second = open();

    first->update({0, 1}, [](Photo &photo) { photo.setRating(3); });
    first->waitForWrites();
    // The files hold 3 stars by now. If this write carried all the values the second sheet read at
    // opening, it would put the 1 back.
    second->update({0, 1}, [](Photo &photo) { photo.setTagged(true); });
    second->waitForWrites();
    EXPECT_EQ(sidecarFields(sidecar), (XMP::Fields{3, 0, true}));
    EXPECT_EQ(embeddedFields(jpeg), (XMP::Fields{3, 0, true}));

    XMP::write({3, 6, true}, sidecar, "000001", ColorClasses::current()); // another program's colour class
    first->update({0}, [](Photo &photo) { photo.setRating(2); });
    first->waitForWrites();
    // The 2 comes from this change, while colour class 6 and the tag were already in the file.
    EXPECT_EQ(sidecarFields(sidecar), (XMP::Fields{2, 6, true}));
}

// Files changing replace a sheet's Library; positions then point elsewhere. An undo step
// finds its photos by path in the Library the sheet has then, or does nothing.
TEST_F(LibraryCull, UndoFollowsThePhotosIntoTheLibraryThatReplacedTheSheet)
{
    raw("IMG_1");
    raw("IMG_2");
    raw("IMG_3");
    std::shared_ptr<Library> shown = open();
    // The variable is captured by reference, so the undo step gets the Library shown at the time
    // of the undo, not the one that made the change.
    shown->setUndoStack(&stack(), [&shown] { return shown; });
    const int before = indexOf(*shown, "IMG_3.CR3");
    shown->update({before}, [](Photo &photo) { photo.setRating(5); });

    const QString gone = shown->photos().at(indexOf(*shown, "IMG_1.CR3")).url();
    QFile::remove(gone);
    shown->waitForWrites();
    shown = Library::derive(*shown, {gone}, {});
    ASSERT_TRUE(shown);
    const int after = indexOf(*shown, "IMG_3.CR3");
    // Guards the test itself: in name order IMG_3 moves from 2 to 1 when IMG_1 goes. With equal
    // positions, an undo by position would pass too.
    ASSERT_NE(after, before);

    stack().undo();
    shown->waitForWrites();
    EXPECT_EQ(shown->photos().at(after).rating(), 0);
    EXPECT_EQ(sidecarFields(xmpOf("IMG_3")).rating, 0);
    EXPECT_EQ(shown->photos().at(indexOf(*shown, "IMG_2.CR3")).rating(), 0);

    // Without a sheet to follow, the step dies with its Library.
    auto alone = open();
    // Here the stack is given without a function that finds the current Library.
    alone->setUndoStack(&stack());
    alone->update({0}, [](Photo &photo) { photo.setRating(4); });
    alone->waitForWrites();
    const int steps = stack().count();
    alone.reset();
    stack().undo();
    // An ordinary undo keeps its step for a redo and leaves the count as it was, so a lower count
    // means the step was discarded.
    EXPECT_EQ(stack().count(), steps - 1) << "the orphaned step leaves the stack";
    EXPECT_EQ(sidecarFields(xmpOf("IMG_2")).rating, 4) << "and writes nothing";
}

TEST_F(LibraryCull, AFailedWriteIsReportedAndTheOthersAreWritten)
{
    raw("IMG_1");
    raw("IMG_2");
    const QString locked = xmpOf("IMG_2");
    raw("IMG_3");
    const auto library = openWatched();
    const ImmutableFile guard(locked);
    // The immutable flag is what makes the write fail; where it can't be set there is nothing to
    // test.
    if (!guard.isSet())
        GTEST_SKIP() << "chattr +i is refused here";

    library->update({0, 1, 2}, [](Photo &photo) { photo.setRating(4); });
    library->waitForWrites();
    // The error can arrive after waitForWrites has returned, so the test polls for it.
    ASSERT_TRUE(Wait::until([&] { return !watched().errors.isEmpty(); }));
    ASSERT_EQ(watched().errors.size(), 1);
    // The message names the photo, although the file that couldn't be written is its sidecar.
    EXPECT_TRUE(watched().errors.first().startsWith("Couldn't save IMG_2.CR3: ")) << qPrintable(watched().errors.first());
    EXPECT_EQ(sidecarFields(library->photos().at(0).sidecar()).rating, 4);
    EXPECT_EQ(sidecarFields(locked).rating, 0);
    EXPECT_EQ(sidecarFields(library->photos().at(2).sidecar()).rating, 4);
    EXPECT_EQ(library->photos().at(1).rating(), 4) << "the change stays in memory";
    EXPECT_EQ(stack().count(), 1) << "and undoable";
}

TEST_F(LibraryCull, AChangeRightAfterOpeningLandsOnTheReadValues)
{
    raw("IMG_1", {1, 0, false});
    raw("IMG_2", {2, 3, true});
    // Uses make and not one of the open helpers, which would wait for the background reads; here
    // the update must come before they have been merged.
    const auto library = Library::make({folder()}, false);
    library->update({0}, [](Photo &photo) { photo.setRating(5); });
    EXPECT_EQ(valuesOf(library->photos().at(0)), (XMP::Fields{5, 0, false}));
    EXPECT_EQ(valuesOf(library->photos().at(1)), (XMP::Fields{2, 3, true}));
    // The condition never holds, so this waits the full 100 ms and gives a late read its chance to
    // arrive.
    Wait::until([] { return false; }, std::chrono::milliseconds(100)); // a late merge must not undo it
    EXPECT_EQ(library->photos().at(0).rating(), 5);
}

TEST_F(LibraryCull, ClosingTheSheetRightAfterAChangeStillWritesIt)
{
    raw("IMG_1");
    const QString sidecar = xmpOf("IMG_1");
    auto library = openWatched();
    for (int stars = 1; stars <= 5; ++stars)
        library->update({0}, [stars](Photo &photo) { photo.setRating(stars); });
    // There is no waitForWrites before this: the file is read straight afterwards, so closing must
    // itself finish the queued writes, ending with the fifth.
    library.reset();
    EXPECT_EQ(sidecarFields(sidecar).rating, 5);
}
