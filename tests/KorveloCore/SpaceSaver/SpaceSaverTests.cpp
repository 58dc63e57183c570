/*
 * Runs real JPEG files in temporary folders through process and checks the Result: its outcome,
 * the sizes before and after, and the file written. An outcome is one of several alternatives,
 * such as Kept, Shrunk or Failed, so tests either compare it whole or take one alternative out
 * with outcomeAs. Other tests cover the folder scan, the estimates and the allowance that photos
 * of a batch share. Some lean on ExifTool, installed photographs or file attributes, and are
 * skipped where the photographs or attributes can't be had. The test of a change during saving
 * uses the metadata lock to stop the save at a known point.
 */
#include "KorveloCore/SpaceSaver/SpaceSaver.h"

#include "KorveloCore/SpaceSaver/BatchAllowance.h"
#include "KorveloCore/FileFormats/MultiPicture.h"
#include "KorveloCore/Metadata/XMP.h"
#include "tests/support/AfcpFile.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/MultiPictureFile.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/SpaceSaverJpegs.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UnseenSaving.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

using TestFiles::contents;

// Makes the parent folders first, so tests can name deep paths straight away. A failed ASSERT_TRUE
// returns from this helper only: the test is marked as failed, but its body goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString testPhoto(const QString &path, SpaceSaverJpegs::Layout layout = SpaceSaverJpegs::Layout::s420, int width = 640)
{
    return SpaceSaverJpegs::writePhoto(path, layout, width);
}

// Gives null when the result holds another alternative, so tests check the pointer before they
// read a message or size. It points into the result, which therefore has to outlive it; don't pass
// a temporary and keep the pointer.
template<typename T>
const T *outcomeAs(const SpaceSaver::Result &result)
{
    return std::get_if<T>(&result.outcome);
}

} // namespace

TEST(SpaceSaver, ScansJpegsByNameAndCountsOtherFiles)
{
    using namespace SpaceSaver;
    QTemporaryDir folder;
    // The names cover both cases of letters, three JPEG endings, a hidden file, another format and
    // a subfolder. IMG_10 is written before IMG_2 so that the expected order, 2 before 10, shows
    // numbers being compared as numbers.
    for (const char *name : {"a.JPG", "b.jpeg", "c.jpe", ".d.jpg", "e.png", "IMG_10.jpg", "IMG_2.jpg", "sub/f.jpg"})
        writeFile(folder.filePath(name), "x");
    // This link leads back to the folder above it. A deep scan that followed it would meet the
    // same photos again and count more than six.
    ASSERT_EQ(QFile::link(folder.path(), folder.filePath("sub/loop")), true);
    ASSERT_EQ(QFile::link(folder.filePath("a.JPG"), folder.filePath("link.jpg")), true);

    const Scan shallow = scan(folder.path(), false);
    QStringList names;
    for (const QString &path : shallow.jpegs)
        names.append(QFileInfo(path).fileName());
    EXPECT_EQ(names, QStringList({"a.JPG", "b.jpeg", "c.jpe", "IMG_2.jpg", "IMG_10.jpg"}));
    // Only e.png counts here: the hidden .d.jpg and the link link.jpg are neither photos nor
    // others.
    EXPECT_EQ(shallow.others, 1);
    const Scan deep = scan(folder.path(), true);
    // The five of the shallow scan and sub/f.jpg.
    EXPECT_EQ(deep.jpegs.size(), 6);
    EXPECT_TRUE(deep.jpegs.contains(folder.filePath("sub/f.jpg")));
}

TEST(SpaceSaver, CopiesAreSmallerUnseenAndNeverTakeAnotherFilesPlace)
{
    using namespace SpaceSaver;
    QTemporaryDir root;
    const QString first = testPhoto(root.filePath("card1/IMG_0001.jpg"));
    const QString second = testPhoto(root.filePath("card2/IMG_0001.jpg"));
    const QString out = root.filePath("out/IMG_0001.jpg");

    // The out folder doesn't exist yet; process has to make it.
    const Result a = process(first, out, {});
    ASSERT_TRUE(outcomeAs<Kept>(a)) << (outcomeAs<Failed>(a) ? outcomeAs<Failed>(a)->message.toStdString() : "");
    EXPECT_EQ(*outcomeAs<Kept>(a), Kept::saved);
    EXPECT_EQ(a.output, out);
    EXPECT_LT(a.after, a.before);
    EXPECT_EQ(fileSize(out), a.after);
    EXPECT_TRUE(SpaceSaverJpegs::decodesCleanly(out));

    // Another card's photo with the same name asks for the same place. It gets the suffix -A, so
    // the place of a copy has to be read from the result's output and not from the path asked for.
    const Result b = process(second, out, {});
    EXPECT_EQ(b.output, root.filePath("out/IMG_0001-A.jpg")) << "a taken name is never replaced";
    EXPECT_EQ(fileSize(out), a.after);

    // Through Space Saver already: copied unchanged.
    const Result again = process(out, root.filePath("again/IMG_0001.jpg"), {});
    EXPECT_EQ(*outcomeAs<Kept>(again), Kept::alreadySmall);
    EXPECT_EQ(contents(*again.output), contents(out));

    // A hard link is a second name of the same file, so comparing paths wouldn't show that output
    // and original are one. This case fails outright, where an ordinary taken name gets a suffix.
    ASSERT_EQ(::link(QFile::encodeName(second).constData(), QFile::encodeName(root.filePath("linked.jpg")).constData()), 0);
    EXPECT_EQ(process(second, root.filePath("linked.jpg"), {}).outcome,
              Outcome(Failed{QStringLiteral("the copy would replace the original")}));
}

TEST(SpaceSaver, AFineEvenTextureSavedUnseenLooksUntouchedAsAWhole)
{
    // The metric reads a large picture of wood grain several points lower whole than on any
    // tile of it: its blur's rounding builds up along whole rows and columns, and the SSIM
    // term counts that noise only as loss. Promised by its tiles alone, this photograph
    // kept 84.3 as a whole.
    using namespace SpaceSaver;
    const QString wood = QStringLiteral("/usr/share/backgrounds/mate/nature/Wood.jpg");
    if (!UnseenSaving::photographs().contains(wood))
        GTEST_SKIP() << "the photographs of mate-backgrounds are missing";
    QTemporaryDir root;
    const UnseenSaving::Saved saved = UnseenSaving::save(wood, root.path());
    ASSERT_EQ(saved.result.outcome, Outcome(Kept::saved));
    // The score is taken over the whole picture, not its tiles, and may lie up to half a point
    // under the target.
    EXPECT_GE(saved.wholeScore, target - 0.5);
    EXPECT_LT(saved.result.after, saved.result.before * 9 / 10) << "a photo kept nearly as it was proves nothing";
}

// A batch's photos of one scene: the first one's whole picture reads lower than its tiles,
// so its search asks the tiles for more; the next starts at that ask and ends where a photo
// searched alone would, as untouched as a whole.
TEST(SpaceSaver, ABatchsNextPhotoOfASceneStartsAtTheAskTheLastOneNeededAndSavesAlike)
{
    using namespace SpaceSaver;
    const QString aqua = QStringLiteral("/usr/share/backgrounds/mate/nature/Aqua.jpg");
    if (!UnseenSaving::photographs().contains(aqua))
        GTEST_SKIP() << "the photographs of mate-backgrounds are missing";
    // A folder for each save, so the three copies of one photo don't compete for a name.
    QTemporaryDir alone, first, next;
    const UnseenSaving::Saved byItself = UnseenSaving::save(aqua, alone.path());
    BatchAllowance batch;
    // The allowance is passed by pointer and outlives both saves: the first teaches it and the
    // second starts from it. The photo saved by itself gets none.
    const UnseenSaving::Saved firstOfBatch = UnseenSaving::save(aqua, first.path(), {.allowance = &batch});
    ASSERT_EQ(firstOfBatch.result.outcome, Outcome(Kept::saved));
    // Without this the comparison below would prove little, as the next photo would start just
    // where a lone one does.
    EXPECT_GT(batch.points(), 0) << "the whole picture read lower than its tiles";
    const UnseenSaving::Saved nextOfBatch = UnseenSaving::save(aqua, next.path(), {.allowance = &batch});
    EXPECT_EQ(firstOfBatch.result.after, byItself.result.after);
    EXPECT_EQ(nextOfBatch.result.after, byItself.result.after);
    EXPECT_GE(nextOfBatch.wholeScore, target - 0.5);
}

TEST(SpaceSaver, OnePhotoUnlikeTheRestDoesNotSetABatchsAsk)
{
    SpaceSaver::BatchAllowance batch;
    EXPECT_EQ(batch.points(), 0) << "before any photo passed";
    // The odd value comes last and is the largest, so neither the latest nor the highest would
    // pass. The mean wouldn't either: 7.35 / 4 is about 1.84, far above 0.8.
    for (const double points : {0.8, 0.7, 0.75, 5.1})
        batch.learn(points);
    EXPECT_GE(batch.points(), 0.7);
    EXPECT_LE(batch.points(), 0.8);
}

// A batch's ask may be far more than a photo unlike the rest needs (wood grain before a
// dune): its search comes down to the photo's own ask and saves about what it saves alone,
// within the tile search's slack, never below the target as a whole.
TEST(SpaceSaver, ABatchsAskFarAboveWhatAPhotoNeedsStillSavesAboutWhatItSavesAlone)
{
    using namespace SpaceSaver;
    QStringList photographs;
    for (const char *name : {"Dune.jpg", "FreshFlower.jpg", "LadyBird.jpg", "RainDrops.jpg"})
        photographs.append(QStringLiteral("/usr/share/backgrounds/mate/nature/") + QLatin1String(name));
    if (!UnseenSaving::photographs().contains(photographs.first()))
        GTEST_SKIP() << "the photographs of mate-backgrounds are missing";
    for (const QString &photograph : photographs) {
        QTemporaryDir alone, inBatch;
        // Made anew for each photograph, so what one teaches it doesn't soften the start of the
        // next.
        BatchAllowance batch;
        // Stands for earlier photos that needed a high ask, without the time it takes to save
        // them.
        batch.learn(5);
        const UnseenSaving::Saved byItself = UnseenSaving::save(photograph, alone.path());
        const UnseenSaving::Saved fromBatch = UnseenSaving::save(photograph, inBatch.path(), {.allowance = &batch});
        ASSERT_EQ(fromBatch.result.outcome, Outcome(Kept::saved)) << qPrintable(photograph);
        // At most seven per cent larger than alone: 100,000 bytes alone allow 107,000 here.
        EXPECT_LE(fromBatch.result.after, byItself.result.after * 107 / 100) << qPrintable(photograph);
        EXPECT_GE(fromBatch.wholeScore, target - 0.5) << qPrintable(photograph);
        EXPECT_LT(batch.points(), 5) << qPrintable(photograph) << " taught the batch its own ask";
    }
}

// The camera's sensor noise is the fine detail a coarser scale removes first: photos with
// it, as a camera writes them, saved as small as they go unseen, each look untouched as a
// whole.
TEST(SpaceSaver, CameraPhotosWithSensorNoiseSavedUnseenLookUntouchedAsAWhole)
{
    const QStringList pictures = UnseenSaving::noisyCameraPictures();
    // These pictures belong to the tests, so an absent one is a failure, not a reason to skip as
    // with the installed photographs.
    for (const QString &picture : pictures)
        ASSERT_TRUE(QFileInfo::exists(picture)) << qPrintable(picture) << " is one of the shared fixtures";
    QTemporaryDir root;
    // The count returned has to equal the number of pictures, so one that was passed over can't go
    // unnoticed.
    EXPECT_EQ(UnseenSaving::expectEachLooksUntouched(pictures, root.path()), pictures.size()) << "none is already small";
}

TEST(SpaceSaver, RefusedAndVanishedPhotosFailWithNothingWritten)
{
    using namespace SpaceSaver;
    QTemporaryDir root;
    const QString cmyk = testPhoto(root.filePath("in/cmyk.jpg"), SpaceSaverJpegs::Layout::cmyk);
    const Result refused = process(cmyk, root.filePath("out/cmyk.jpg"), {});
    EXPECT_EQ(refused.outcome, Outcome(Failed{QStringLiteral("CMYK JPEG")}));
    // A failed save names no output, so callers mustn't read it before they know the outcome.
    EXPECT_FALSE(refused.output);
    EXPECT_FALSE(QFileInfo::exists(root.filePath("out/cmyk.jpg")));

    Options limit;
    limit.maxBytes = 1'000'000;
    // Tried with and without a limit, since a file that isn't there can read as zero bytes, which
    // would fit under 1,000,000 and pass for already small.
    for (const Options &options : {Options{}, limit}) {
        const Result gone = process(root.filePath("in/gone.jpg"), root.filePath("in/gone.jpg"), options);
        ASSERT_TRUE(outcomeAs<Failed>(gone)) << "a vanished photo is no small photo";
        EXPECT_FALSE(outcomeAs<Failed>(gone)->message.isEmpty());
    }
    // Hidden entries are listed too, so a temporary file left by the refused photo would show up.
    // A folder that was never made gives an empty list as well.
    EXPECT_TRUE(QDir(root.filePath("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(SpaceSaver, InPlaceKeepsPermissionsAndTags)
{
    using namespace SpaceSaver;
    QTemporaryDir root;
    const QString path = testPhoto(root.filePath("IMG_0002.jpg"));
    // New files commonly get other permissions than 0640, so a rewrite that didn't carry them over
    // would show.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const QByteArray tags("Wedding,Best");
    if (::setxattr(QFile::encodeName(path).constData(), "user.xdg.tags", tags.constData(), size_t(tags.size()), 0) != 0)
        GTEST_SKIP() << "no user extended attributes here";
    // The same path as source and output means saving in place.
    const Result result = process(path, path, {});
    ASSERT_EQ(result.outcome, Outcome(Kept::saved));
    EXPECT_EQ(fileSize(path), result.after);
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type from the mode and keeps the permission bits along with the
    // set-ID and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // getxattr adds no terminator. The zeroed buffer, longer than the 12 bytes of the value,
    // supplies the one that QByteArray(value) needs below.
    char value[64] = {};
    EXPECT_EQ(::getxattr(QFile::encodeName(path).constData(), "user.xdg.tags", value, sizeof value), tags.size());
    EXPECT_EQ(QByteArray(value), tags);
    // The rewrite's temporary files have hidden names in the photo's own folder; none may stay
    // behind.
    EXPECT_TRUE(QDir(root.path()).entryList({".spacesaver-*"}, QDir::Hidden | QDir::Files).isEmpty());
}

// Another program rates the photo while it is being saved in place: the rewrite, ready
// and waiting for the metadata lock, sees the change and leaves the photo with its rating.
TEST(SpaceSaver, APhotoChangedWhileSavingKeepsTheChange)
{
    using namespace SpaceSaver;
    QTemporaryDir root;
    const QString path = testPhoto(root.filePath("IMG_0007.jpg"));
    // The future is declared before the lock: should a check below give up, the lock is let go
    // first and the future's end, which waits for the rewrite, doesn't wait for ever.
    std::future<Result> saving;
    std::unique_lock held(XMP::fileLock());
    // The async policy forces a thread of its own. A deferred call would run only at get(), and
    // the wait below would find nobody blocked on the lock.
    saving = std::async(std::launch::async, [&path] { return process(path, path, {}); });
    // The engine's search for the scale comes first, which takes tens of seconds instrumented
    // by the sanitizers on a busy machine.
    ASSERT_TRUE(Wait::untilBlockedOn(XMP::fileLock().native_handle(), std::chrono::minutes(2)))
        << "the smaller photo is written and waits";
    // ExifTool runs as a program of its own and doesn't wait for this lock. The rating has to be
    // written before the unlock, while the smaller photo is ready but hasn't taken the original's
    // place.
    ASSERT_TRUE(ImageFiles::exiftoolWrite({"-XMP:Rating=5"}, path));
    held.unlock();
    const Result result = saving.get();
    ASSERT_TRUE(outcomeAs<Failed>(result));
    EXPECT_EQ(outcomeAs<Failed>(result)->message, QStringLiteral("changed while saving; left as it was"));
    const QList<QJsonObject> read = ImageFiles::exiftoolRead({path}, {QStringLiteral("XMP:Rating")});
    ASSERT_EQ(read.size(), 1);
    // Read back from the file, since the message alone wouldn't show that the rating survived.
    EXPECT_EQ(read.first().value(QStringLiteral("Rating")).toInt(), 5);
    EXPECT_TRUE(QDir(root.path()).entryList({".spacesaver-*"}, QDir::Hidden | QDir::Files).isEmpty());
}

TEST(SpaceSaver, ALockedPhotoIsLeftAsItIs)
{
    using namespace SpaceSaver;
    QTemporaryDir root;
    const QString path = testPhoto(root.filePath("IMG_0005.jpg"));
    const QByteArray before = contents(path);
    // Declared after root and so destroyed before it, ahead of the removal of the temporary
    // folder. Setting the attribute needs privileges, hence the check that it took.
    ImmutableFile locked(path);
    if (!locked.isSet())
        GTEST_SKIP() << "chattr +i is refused here";
    const Result result = process(path, path, {});
    // Any failure will do, whatever its message; what matters is that the bytes stay the same.
    EXPECT_TRUE(outcomeAs<Failed>(result));
    EXPECT_EQ(contents(path), before);
}

TEST(SpaceSaver, PicturesAfterThePrimaryTravelAndTheIndexFollows)
{
    using namespace SpaceSaver;
    QTemporaryDir root;
    const QString main = testPhoto(root.filePath("main.jpg"));
    const QString thumbnail = testPhoto(root.filePath("thumb.jpg"), SpaceSaverJpegs::Layout::s420, 320);
    const QString camera = root.filePath("in/IMG_0003.jpg");
    // One file with two pictures: the 640 wide primary and, behind it, the 320 wide one that the
    // index finds by offset and size.
    writeFile(camera, MultiPictureFile::withExtraImage(contents(main), contents(thumbnail)));
    const QList<MultiPicture::Image> before = MultiPicture::largeThumbnails(contents(camera));
    ASSERT_EQ(before.size(), 1);

    const Result result = process(camera, root.filePath("out/IMG_0003.jpg"), {});
    ASSERT_EQ(result.outcome, Outcome(Kept::saved));
    const QByteArray written = contents(*result.output);
    const QList<MultiPicture::Image> after = MultiPicture::largeThumbnails(written);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.first().pixels, before.first().pixels);
    // The primary got smaller, so the second picture now starts earlier. Slicing at the offset
    // read from the new index gives its exact bytes only if the index was moved along with it.
    EXPECT_EQ(written.sliced(after.first().offset, after.first().size), contents(thumbnail));
    EXPECT_TRUE(written.endsWith(contents(thumbnail)));

    // A video after the end of a phone's motion photo.
    const QByteArray video("....ftypmp42 a short film");
    // No index leads to these bytes. They simply follow the end of the JPEG and have to be carried
    // over as they are.
    writeFile(root.filePath("in/MVIMG.jpg"), contents(main) + video);
    const Result motion = process(root.filePath("in/MVIMG.jpg"), root.filePath("out/MVIMG.jpg"), {});
    ASSERT_EQ(motion.outcome, Outcome(Kept::saved));
    EXPECT_TRUE(contents(*motion.output).endsWith(video));
}

// A picture desk's AFCP trailer counts its offsets from the start of the file: after a
// smaller primary, ExifTool still finds it whole.
TEST(SpaceSaver, AnAfcpTrailerTravelsPointedAtItsNewPlace)
{
    using namespace SpaceSaver;
    QTemporaryDir root;
    const QString camera = root.filePath("in/IMG_0006.jpg");
    const QByteArray photo = contents(testPhoto(root.filePath("main.jpg")));
    const QString desk = "sent by the picture desk";
    writeFile(camera, AfcpFile::withTrailer(photo, {{"TEXT", desk.toUtf8()}}));
    // Read from the source first, so a failure after saving can't come from a trailer that was
    // never readable.
    ASSERT_EQ(OutsideChecks::exiftool(camera, "AFCP:Text"), desk);

    const Result result = process(camera, root.filePath("out/IMG_0006.jpg"), {});
    ASSERT_EQ(result.outcome, Outcome(Kept::saved));
    // With an unchanged size the old offsets would still be right, and the next check would prove
    // nothing.
    ASSERT_LT(QFileInfo(*result.output).size(), QFileInfo(camera).size());
    EXPECT_EQ(OutsideChecks::exiftool(*result.output, "AFCP:Text"), desk);
}

TEST(SpaceSaver, ASizeLimitLeavesOrShrinksWhatCantFitUnseen)
{
    using namespace SpaceSaver;
    QTemporaryDir root;
    const QString source = testPhoto(root.filePath("in/IMG_0004.jpg"), SpaceSaverJpegs::Layout::s444, 800);
    // Gives the photo size tags to go out of date, so that the check after shrinking has something
    // to compare.
    ASSERT_TRUE(ImageFiles::exiftoolWrite({"-EXIF:ExifImageWidth=800", "-EXIF:ExifImageHeight=600"}, source));
    Options options;
    options.maxBytes = 20'000;
    options.tooBig = TooBig::leave;
    const Result left = process(source, root.filePath("left/IMG_0004.jpg"), options);
    // A photo left too big is still copied, byte for byte, though the copy is over the limit.
    EXPECT_EQ(left.outcome, Outcome(Kept::leftTooBig));
    EXPECT_EQ(contents(*left.output), contents(source));

    options.tooBig = TooBig::shrink;
    const Result shrunk = process(source, root.filePath("shrunk/IMG_0004.jpg"), options);
    const Shrunk *size = outcomeAs<Shrunk>(shrunk);
    ASSERT_TRUE(size) << (outcomeAs<Failed>(shrunk) ? outcomeAs<Failed>(shrunk)->message.toStdString() : "");
    // Shrinking cuts the pixel size, not just the quality, and the outcome reports the new width
    // and height.
    EXPECT_LT(size->width, 800);
    EXPECT_LE(shrunk.after, 20'000);
    const QList<QJsonObject> tags = ImageFiles::exiftoolRead({*shrunk.output}, {"EXIF:ExifImageWidth", "EXIF:ExifImageHeight"});
    // The tags have to follow the new size. If ExifTool returned nothing, value(0) would be an
    // empty object and the number 0, so the check fails without a crash.
    EXPECT_EQ(tags.value(0).value("ExifImageWidth").toInt(), size->width);
    EXPECT_EQ(tags.value(0).value("ExifImageHeight").toInt(), size->height);

    // The limit is inclusive: a photo of exactly that size fits already, so nothing is shrunk
    // although the choice is still shrink.
    options.maxBytes = fileSize(source);
    EXPECT_EQ(process(source, source, options).outcome, Outcome(Kept::alreadySmall));
}

TEST(SpaceSaver, EstimatesFallBackToAQuarterByteAPixel)
{
    using namespace SpaceSaver;
    QTemporaryDir root;
    const QString cmyk = testPhoto(root.filePath("cmyk.jpg"), SpaceSaverJpegs::Layout::cmyk);
    const QString normal = testPhoto(root.filePath("normal.jpg"));
    writeFile(root.filePath("broken.jpg"), "not a picture");

    const QList<Estimate> refused = estimate({cmyk, root.filePath("broken.jpg")}, 12);
    // The file that is no picture gets no estimate at all, so the list can be shorter than the
    // paths given, and positions in the two needn't match.
    ASSERT_EQ(refused.size(), 1);
    // A quarter of a byte for each of 640 x 480 pixels makes 76,800 bytes, but an estimate may not
    // exceed the file's present size, so the smaller of the two is expected.
    EXPECT_EQ(refused.first().autoBytes, std::min(refused.first().bytes, qint64(0.25 * 640 * 480)));

    // An ordinary photo and one that can't be saved again, together: both get an estimate, in the
    // order given.
    const QList<Estimate> both = estimate({normal, cmyk}, 1);
    ASSERT_EQ(both.size(), 2);
    EXPECT_GT(both.at(0).autoBytes, 0);
    EXPECT_LE(both.at(0).autoBytes, both.at(0).bytes);
    EXPECT_LE(both.at(1).autoBytes, both.at(1).bytes);
}

TEST(SpaceSaver, TooBigTexts)
{
    using namespace SpaceSaver;
    // Going through allTooBig() means that a choice added there is checked for its way to text and
    // back without a change here.
    for (TooBig each : allTooBig())
        EXPECT_EQ(tooBigFrom(text(each)), each);
    // A text that belongs to no choice gives no value; it doesn't fall back to a default.
    EXPECT_EQ(tooBigFrom(QStringLiteral("Make them smaller")), std::nullopt);
}
