/*
 * These tests run whole ingests from a mounted card or a folder and check what is left once the
 * run has ended: sidecars and their backups, chimes, warnings, unfinished batches and the two
 * kinds of sequence number. The fixture swaps the chime's player for one that records sound names,
 * dates the card files on the project's day and works out from the plans where a copy will go. A
 * test sets up the card and the project or options, waits for reading and planning, starts the run
 * and waits for its end. Backups and the template can still be under way at that point, so the
 * tests wait for those separately.
 */
#include "tests/Korvelo/IngestModel/RunFixture.h"

#include "Korvelo/Common/Desktop/Chime.h"
#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "KorveloCore/Ingest/IngestRunFaults.h"
#include "KorveloCore/Projects/CameraOwners.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Photos/Photo.h"
#include "tests/support/ChosenFolder.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QDirIterator>
#include <QStandardPaths>

#include <memory>
#include <mutex>

namespace {

// Base time for the card files; the helpers below add a few seconds to it, so the photos stay on
// one day and keep a known order.
const QDateTime projectDay(QDate(2024, 6, 14), QTime(12, 0));

class IngestRunEnd : public RunFixture
{
protected:
    // The base fixture is set up first, then the sound files are put in place, then the player is
    // replaced, so a run started by a test finds both.
    void SetUp() override
    {
        RunFixture::SetUp();
        // The chime's sounds, where the tests' own data folder holds the theme.
        const QString stereo =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/sounds/freedesktop/stereo";
        QDir().mkpath(stereo);
        for (const char *sound : {"complete.oga", "dialog-warning.oga"})
            TestFiles::put(stereo + "/" + sound, "");
        // Stores the base name of the sound, so ".../stereo/complete.oga" is recorded as
        // "complete". The lambda captures this fixture and writes to its list, so it may be called
        // only while the fixture is alive.
        Chime::setPlayer([this](const QString &file) { m_chimes.append(QFileInfo(file).completeBaseName()); });
    }
    // Posted events are delivered before the base class takes its part down, while the list the
    // player writes to still exists.
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(); // chimes still queued, heard here
        RunFixture::TearDown();
    }

    // A card file dated on the project's day.
    static QString dated(const QString &path, int second)
    {
        // Qt sets a file's time through an open file. ReadWrite opens it without cutting its
        // contents, which WriteOnly alone would do.
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(projectDay.addSecs(second), QFileDevice::FileModificationTime);
        return path;
    }

    // Writes the same moment into the capture date and the file's modification time, so both agree
    // on the day. With second 1 the capture date reads "2024:06:14 12:00:01".
    static QString jpeg(const QString &folder, const QString &name, int second)
    {
        Fixtures::JpegFields fields;
        fields.dateTimeOriginal = projectDay.addSecs(second).toString("yyyy:MM:dd HH:mm:ss");
        return dated(Fixtures::writeJpeg(folder, name, fields), second);
    }

    // The copy of a card file the plan names, under the settings' main destination.
    static QString target(const IngestModel &model, const QString &name)
    {
        // Planned names may carry folders. Matching on "/" plus the name keeps a longer file name
        // with the same ending from passing, and the second comparison covers a copy planned
        // without a folder.
        for (const SourcePlan &plan : model.plans())
            for (const PlannedCopy &copy : plan.copies)
                if (copy.name.endsWith("/" + name) || copy.name == name)
                    return model.settings()->primary + "/" + copy.name;
        // A file that no plan names gives a null string, not a failure, so a wrong name shows up
        // only in the caller's later checks.
        return {};
    }

    static QString sidecar(const QString &photo) { return Photo(photo).sidecar(); }

    // Returns as soon as one chime is recorded and leaves the list as it is. The tests then
    // compare the whole list, so a wrong or second sound recorded by then fails them too.
    bool chimed()
    {
        return Wait::until([&] { return !m_chimes.isEmpty(); });
    }

    // A finished run may still have its template being written, so both conditions have to hold at
    // once. The limit is a minute because this covers the copying as well as the template.
    bool templateDone(const IngestModel &model)
    {
        return Wait::until([&] { return model.isFinished() && !model.runner().isTemplateRunning(); },
                           std::chrono::seconds(60));
    }

    QStringList m_chimes;
};

} // namespace

// Three RAWs cover three cases: one with 3 stars, one locked without stars, and one with 5 stars
// whose sidecar can't be written. The first two must reach the project and its backup, and the
// third must be reported without spoiling the run.
TEST_F(IngestRunEnd, starsAndLocksReachTheProjectsSidecarsAndTheirBackupsAndARefusedWriteIsTold)
{
    TmpfsMount card(16'000'000);
    if (!card.isMounted())
        GTEST_SKIP() << card.reason().toStdString();
    const QString dcim = card.path() + "/DCIM/100NCZ_9";
    QDir().mkpath(dcim);
    // The RAW and the JPEG of a pair share a base name and a second, here DSC_0001 at 12:00:01.
    dated(Fixtures::writeRatedRaw(dcim, "DSC_0001.NEF", 3), 1);
    jpeg(dcim, "DSC_0001.JPG", 1);
    const QString lockedRaw = dated(Fixtures::writeRatedRaw(dcim, "DSC_0002.NEF", 0), 2);
    const QString lockedJpeg = jpeg(dcim, "DSC_0002.JPG", 2);
    dated(Fixtures::writeRatedRaw(dcim, "DSC_0003.NEF", 5), 3);
    // The locks come after the files have been written and dated, since an immutable file accepts
    // neither change. They are declared after the card, so they are destroyed before it.
    const ImmutableFile rawLock(lockedRaw), jpegLock(lockedJpeg);
    if (!rawLock.isSet() || !jpegLock.isSet())
        GTEST_SKIP() << "chattr +i is refused here";

    // The project sorts by day alone and has a backup folder of its own. It is saved before the
    // model receives it.
    Project p = project();
    p.folderPlan = FolderPlan{};
    p.folderPlan->steps = {FolderPlan::Step{QUuid::createUuid(), FolderPlan::Step::Kind::day}};
    p.backupPath = chosenFolder(m_base + "/Backup");
    QDir().mkpath(*p.backupPath);
    p.save();
    IngestModel model;
    model.setProject(p);
    ASSERT_TRUE(readAndPlanned(model, {card.path()}));
    ASSERT_TRUE(ownersNamed(model));
    ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
    // Where the copies go, read before the run: its end plans afresh, without them.
    const QString primary = model.settings()->primary;
    // Sidecar paths are derived from the planned copies, so the test doesn't repeat the rules for
    // folder and file names.
    const QString rated = sidecar(target(model, "DSC_0001.NEF"));
    const QString locked = sidecar(target(model, "DSC_0002.NEF"));
    const QString pairedJpeg = sidecar(target(model, "DSC_0002.JPG"));
    const QString refused = sidecar(target(model, "DSC_0003.NEF"));
    // Another program left a sidecar that is no XMP where the third RAW goes.
    QDir().mkpath(QFileInfo(refused).path());
    TestFiles::put(refused, "CAMERA SIDECAR v1");

    model.requestStart();
    ASSERT_TRUE(finished(model));
    // The end of the run doesn't mean the backups are written; without this wait the comparison
    // with the backup folder below could come too early.
    m_queue->waitUntilIdle();

    EXPECT_EQ(XMP::readFile(rated, ColorClasses::current()).rating, 3);
    // The locked RAW has 0 stars, so its sidecar exists for the lock's sake, and the photo must
    // arrive tagged as well.
    const QString lockedText = QString::fromUtf8(TestFiles::contents(locked));
    EXPECT_TRUE(XMP::isLocked(lockedText));
    EXPECT_TRUE(XMP::read(lockedText, ColorClasses::current()).tagged);
    // The pair's JPEG leaves the lock to its RAW: no sidecar of its own.
    if (pairedJpeg != locked)
        EXPECT_FALSE(QFileInfo::exists(pairedJpeg));
    // Cutting the primary folder off the front leaves a path that starts with a slash, which is
    // appended to the backup folder: "<primary>/x.xmp" becomes "<backup>/x.xmp".
    for (const QString &written : {rated, locked}) {
        const QString backup = *p.backupPath + written.mid(primary.size());
        EXPECT_EQ(TestFiles::contents(backup), TestFiles::contents(written)) << backup.toStdString();
    }
    // The foreign sidecar must be unchanged to the byte: the run reports it and doesn't overwrite
    // it.
    EXPECT_EQ(TestFiles::contents(refused), "CAMERA SIDECAR v1");
    // The reason between the file name and the closing sentence isn't pinned down, so only the
    // start and the end of the message are compared.
    ASSERT_TRUE(model.runner().starWarning());
    EXPECT_TRUE(model.runner().starWarning()->startsWith(
        "1 photo's camera stars, lock or clock fix didn't reach the sidecar: DSC_0003.NEF: "))
        << model.runner().starWarning()->toStdString();
    EXPECT_TRUE(model.runner().starWarning()->endsWith(". The stars are still in the RAW files."));
    ASSERT_TRUE(chimed());
    // A sidecar that couldn't be written is a warning in text; the copying itself was complete, so
    // the sound is the one for success.
    EXPECT_EQ(m_chimes, QStringList{"complete"});
}

// The plan has a batch step below the day, which gives the run a batch to remember. The pull
// happens after the first of 30 copies, so the run must end incomplete and leave enough behind to
// continue later.
TEST_F(IngestRunEnd, aCardPulledMidRunChimesTheWarningKeepsItsBatchAndSaysWhy)
{
    TmpfsMount card(16'000'000);
    if (!card.isMounted())
        GTEST_SKIP() << card.reason().toStdString();
    fillCard(card.path(), 30);
    Project p = project();
    FolderPlan plan;
    plan.steps = {FolderPlan::Step{QUuid::createUuid(), FolderPlan::Step::Kind::day},
                  FolderPlan::Step{QUuid::createUuid(), FolderPlan::Step::Kind::batch}};
    p.folderPlan = plan;
    p.save();
    IngestModel model;
    model.setProject(p);
    ASSERT_TRUE(readAndPlanned(model, {card.path()}));
    ASSERT_TRUE(ownersNamed(model));
    ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
    ASSERT_FALSE(model.batches().isEmpty());
    // The key is worked out before the run, from the batch as planned, and looked up among the
    // unfinished batches afterwards.
    const QString batch = model.unfinishedKey(model.batches().first().key);
    // The fault has to be in place before the start and stays in force until this object goes out
    // of scope at the end of the test.
    const IngestRunFaults::Scope pull(pullAfterFirstCopy(card));
    model.requestStart();
    ASSERT_TRUE(finished(model));

    ASSERT_TRUE(chimed());
    EXPECT_EQ(m_chimes, QStringList{"dialog-warning"});
    EXPECT_TRUE(IngestModel::unfinishedBatches().contains(batch));
    EXPECT_TRUE(model.runner().incomplete());
    const std::optional<QString> text = model.runner().problemText();
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->startsWith(QFileInfo(card.path()).fileName() + " was taken out after ")) << text->toStdString();
    // The total of 30 is fixed but the number already copied isn't, so the message is checked
    // around that number.
    EXPECT_TRUE(text->contains(" of 30 photos. Put it back in to copy the rest."));
    EXPECT_FALSE(model.project()->ingested);
}

// Runs the same ingest twice, once with the card pulled and once undisturbed. From "01", the first
// must leave the folder sequence at "01" and the second must move it to "02".
TEST_F(IngestRunEnd, theFolderSequenceMovesOnOnlyAfterACompleteRun)
{
    struct Row
    {
        const char *name;
        bool pulled;
        QString after;
    } rows[] = {{"card pulled", true, "01"}, {"complete", false, "02"}};
    for (const Row &row : rows) {
        TmpfsMount card(16'000'000);
        if (!card.isMounted())
            GTEST_SKIP() << card.reason().toStdString();
        fillCard(card.path(), 30);
        IngestModel model;
        // Each row gets a destination and backup of its own, so copies from the pulled run can't
        // count as already copied in the complete one.
        folderIngest(model, m_base + "/Dest-" + row.name, m_base + "/Backup-" + row.name);
        model.options().setPmCopyInto(IngestModel::CopyInto::named);
        model.options().setPmFolderName("Job {iseq}");
        model.options().setPmFolderSequence("01");
        ASSERT_TRUE(readAndPlanned(model, {card.path()}));
        ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
        // Left empty for the complete row. It is declared after the card, so the fault ends before
        // that card is destroyed.
        std::optional<IngestRunFaults::Scope> pull;
        if (row.pulled)
            pull.emplace(pullAfterFirstCopy(card));
        model.requestStart();
        ASSERT_TRUE(finished(model)) << row.name;
        EXPECT_EQ(model.runner().incomplete(), row.pulled) << row.name;
        EXPECT_EQ(model.options().pmFolderSequence(), row.after) << row.name;
    }
}

// The template takes its numbers when the run ends, so a rename that takes numbers while
// the template is still being written gets numbers of its own, and the next ingest goes on
// from there: every photo is numbered once.
TEST_F(IngestRunEnd, twoIngestsInARowNumberEachPhotoOnceThroughTheTemplate)
{
    MetadataTemplate caption;
    // The value holds the number placeholder and the entry in the apply set selects the field.
    // Both are set before the models are made.
    caption.values.insert("Description/Caption", "Shot {seqn}");
    caption.apply.insert("Description/Caption");
    MetadataTemplate::setIngestLocal(caption);
    const QString dest = m_base + "/Dest";
    QStringList renameTook;
    for (int ingest = 0; ingest < 2; ++ingest) {
        IngestModel model;
        model.setPmSourceKind(IngestModel::SourceKind::folders);
        model.options().setPrimary(chosenFolder(dest));
        model.options().setApplyTemplate(true);
        model.options().setTemplateSource(IngestModel::TemplateSource::local);
        // The last argument is 0 and then 3, which shifts the second card's photos past those of
        // the first.
        ASSERT_TRUE(readAndPlanned(model, {fillCard(m_base + QString("/Card%1").arg(ingest), 3, ingest * 3)}));
        // The signal can also report that the model is no longer finished, hence the check.
        // Numbers are taken inside the handler, at the very moment the run ends, to meet the
        // template while it is at work.
        QObject::connect(&model, &IngestModel::finishedChanged, &model, [&] {
            if (model.isFinished())
                renameTook.append(SequenceNumber::take(2).text());
        });
        model.requestStart();
        ASSERT_TRUE(templateDone(model));
        EXPECT_EQ(model.runner().templating(), std::nullopt);
    }
    // From 0001 the first ingest uses 0001 to 0003 and the rename takes 0004 and 0005. The second
    // ingest uses 0006 to 0008, the rename takes 0009 and 0010, and 0011 is next.
    EXPECT_EQ(renameTook, (QStringList{"0004", "0009"}));
    EXPECT_EQ(SequenceNumber::current().text(), "0011");

    QStringList captions;
    QDirIterator it(dest, {"*.JPG"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        captions.append(IPTC::readEmbedded(it.next()).value("Description/Caption"));
    // A directory iterator promises no order, so the captions are sorted before they are compared.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"Shot 0001", "Shot 0002", "Shot 0003", "Shot 0006", "Shot 0007", "Shot 0008"}));
}
