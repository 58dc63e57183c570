/*
 * Tests the ways photos leave a sheet: e-mail through an account, the desktop's mail app, sharing
 * from a folder, and cuts for social sizes. A recording delivery takes the place of rendering,
 * sending, stored passwords and the file manager, while file names, folders, batches and messages
 * come from the code under test. Jobs can finish after the call that starts them, so a test waits
 * for a banner, an alert or a recorded call before it reads the records. Defaults, environment
 * variables and the static test hook outlive a test, so whichever test changes one also restores
 * it.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/DeliveryWindows/MailBatches.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/SocialCrop/SocialCropModel.h"
#include "Korvelo/SocialCrop/SocialCropView.h"
#include "KorveloCore/Export/ExportJob.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Named.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrlQuery>

#include <mutex>
#include <stdexcept>

namespace {

// Records what the controller asks of the outside world. Rendered files are written with
// `renderedSize` bytes, so e-mail batches can be steered; a photo named in `unrenderable`
// fails.
class RecordingDelivery : public OutputDelivery
{
public:
    void renderJpeg(const Photo &photo, std::optional<int> longEdge, double, const std::optional<Watermark> &watermark,
                    const IPTC::Values &, const QString &target) override
    {
        // Fails before the target is created, so a damaged photo leaves no file behind. The
        // exception's text is what the user later reads in the alert.
        if (unrenderable.contains(photo.name()))
            throw std::runtime_error("damaged file");
        QFile file(target);
        // NewOnly refuses a file that exists. Two photos prepared under one name therefore fail
        // here instead of the second silently replacing the first.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw std::runtime_error("the target exists");
        // Gives the file its length without writing a picture, as only the size matters for the
        // batches.
        file.resize(renderedSize);
        // Renders may run on several threads. Both lists are filled under one lock, so entries at
        // the same index belong to the same photo.
        const std::lock_guard lock(m_mutex);
        edges.append(longEdge);
        watermarks.append(watermark ? watermark->text : QStringLiteral("<none>"));
    }
    // Leaves an empty file at the target and records the cut, so tests can compare the size and
    // placement asked for without decoding a picture.
    void renderSocialJpeg(const Photo &photo, const SocialSize &size, const FramePlacement &placement, double,
                          const IPTC::Values &, const QString &target) override
    {
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw std::runtime_error("the target exists");
        const std::lock_guard lock(m_mutex);
        cuts.append({photo.name(), size, placement});
    }
    void deliver(const MailAccount &, const Mail &mail) override
    {
        // Attachments are looked up at the moment of sending, because the e-mail folder is removed
        // afterwards and a later look could not tell a file that was never made from one that was
        // deleted.
        QStringList present;
        for (const QString &path : mail.attachments)
            if (QFile::exists(path))
                present.append(QFileInfo(path).fileName());
        const std::lock_guard lock(m_mutex);
        mails.append(mail);
        attached.append(present);
    }
    std::optional<QString> appPassword(const QString &) override { return password; }
    // With no token to return, an account that uses Google sign-in is refused, which the test of
    // missing credentials relies on.
    std::optional<QString> googleRefreshToken(const QString &) override { return std::nullopt; }
    std::optional<QString> uploadPassword(const UploadConnection &) override { return std::nullopt; }
    // An empty result means the files were shown. A text is a message for the banner.
    std::optional<QString> share(const QStringList &files) override
    {
        shared.append(files);
        return unshown;
    }

    // Two files of this size fit in one message and a third does not, so four photos make two
    // e-mails unless a test changes it.
    qint64 renderedSize = 6'000'000;
    QStringList unrenderable;
    std::optional<QString> unshown; // what share() says, as a desktop that shows nothing
    std::optional<QString> password = QStringLiteral("app-password");
    QList<std::optional<int>> edges;
    QStringList watermarks;
    // One social cut as it was asked for. The defaulted comparison covers all three fields, so a
    // list of cuts can be checked in one expectation.
    struct Cut
    {
        QString photo;
        SocialSize size;
        FramePlacement placement;
        friend bool operator==(const Cut &, const Cut &) = default;
    };
    QList<Cut> cuts;
    QList<Mail> mails;
    QList<QStringList> attached; // the file names of each mail's attachments present when sent
    QList<QStringList> shared;

private:
    std::mutex m_mutex;
};

class MainControllerShare : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // Without a stored size the sharing tests get the default long edge of 3000.
        Defaults::standard().remove(QStringLiteral("shareSize"));
        controller.sheetOutput().delivery = delivery;
        controller.setGrid(&grid);
        // Message and explanation are joined with a bar, the form in which the expected texts are
        // written. Returning 0 picks the first button.
        controller.windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert.message + QStringLiteral(" | ") + alert.informative);
            return 0;
        });
    }
    void TearDown() override
    {
        Defaults::standard().remove(QStringLiteral("shareSize"));
        LibraryTest::TearDown();
    }

    // Four JPEGs, two of them "A.jpg" in different folders of a sheet that reads subfolders.
    void showFourWithOneStemTwice()
    {
        QDir(folder()).mkpath(QStringLiteral("second"));
        for (const QString name : {"A.jpg", "B.jpg", "C.jpg"})
            Fixtures::writeJpeg(folder(), name);
        Fixtures::writeJpeg(folder() + QStringLiteral("/second"), QStringLiteral("A.jpg"));
        // Subfolders are read too, so there are four photos. Indices 1 and 2 are B.jpg and C.jpg,
        // which later tests rely on, and 0 and 3 are the two files named A.jpg.
        controller.setLibrary(open(true));
        grid.reloadData();
    }
    bool bannerSays(const QString &start) const { return controller.windowMessages().banner().text.trimmed().startsWith(start); }

    // Shared with the controller, so a test can change the answers between calls and read the
    // records afterwards.
    std::shared_ptr<RecordingDelivery> delivery = std::make_shared<RecordingDelivery>();
    GridView grid;
    MainController controller;
    QStringList alerts;
    // Uses an app password and not Google sign-in. The lambda fills the fields so that the member
    // itself can be const.
    const MailAccount account = [] {
        MailAccount other;
        other.provider = MailAccount::Provider::other;
        other.address = QStringLiteral("me@example.com");
        return other;
    }();
};

} // namespace

// Files keep their order, and a new message starts when the next file would pass the limit. Files
// of 6,000,000 bytes go in pairs, as 12,000,000 fits and 18,000,000 does not; two of 8,000,000
// still fit together. A file of 20,000,000 is over the limit by itself and gets its own message,
// and the small files on either side of it are not brought together, since that would change the
// order. No files give no messages.
TEST(MailBatches, FilesGoInOrderIntoMessagesUnderTheLimitAndALargerOneAlone)
{
    const struct
    {
        QList<qint64> sizes;
        QList<QList<int>> batches;
    } cases[] = {
        {{6'000'000, 6'000'000, 6'000'000, 6'000'000}, {{0, 1}, {2, 3}}},
        {{8'000'000, 8'000'000}, {{0, 1}}},
        {{1, 20'000'000, 1}, {{0}, {1}, {2}}},
        {{}, {}},
    };
    for (const auto &example : cases)
        EXPECT_EQ(MailBatches::batches(example.sizes, MailBatches::limit), example.batches) << example.sizes.size();
    // Commas and semicolons both separate addresses, with or without a space, and outer spaces are
    // dropped.
    EXPECT_EQ(MailBatches::recipients(" ann@example.com, bob@example.com;cy@example.com "),
              (QStringList{"ann@example.com", "bob@example.com", "cy@example.com"}));
}

TEST_F(MainControllerShare, FourPhotosOverTheLimitGoInTwoNumberedEmailsWithEveryPhotoOnce)
{
    showFourWithOneStemTwice();
    const EmailSettings settings{.to = QStringLiteral("ann@example.com"), .subject = QStringLiteral("Wedding"),
                                 .body = QStringLiteral("Hello"), .longEdge = 2048};
    controller.sheetOutput().sendEmail(settings, {0, 1, 2, 3}, controller.library(), account);
    // Waiting for an alert as well ends the wait at once on a failure, and the next line then
    // prints its text.
    ASSERT_TRUE(Wait::until([&] { return bannerSays("Emailed") || !alerts.isEmpty(); }));
    ASSERT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "Emailed 4 photos to ann@example.com in 2 emails");
    ASSERT_EQ(delivery->mails.size(), 2);
    EXPECT_EQ(delivery->mails[0].subject, "Wedding (1 of 2)");
    EXPECT_EQ(delivery->mails[1].subject, "Wedding (2 of 2)");
    EXPECT_EQ(delivery->mails[0].to, QStringList{"ann@example.com"});
    EXPECT_TRUE(delivery->mails[0].boundary.startsWith("KV-"));
    // Four photos are rendered once each at the long edge from the settings; the second e-mail
    // renders nothing again.
    EXPECT_EQ(delivery->edges, (QList<std::optional<int>>(4, 2048)));
    EXPECT_EQ(delivery->watermarks, QStringList(4, "<none>"));
    // Taken over both messages together: four names, all different, so no photo is sent twice or
    // left out.
    const QStringList names = delivery->attached[0] + delivery->attached[1];
    EXPECT_EQ(names.size(), 4);
    EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()).size(), 4) << "two photos named A become two files";
    EXPECT_EQ(names.filter(QRegularExpression("^A.*\\.jpg$")).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(delivery->mails[0].attachments.first()).path()))
        << "the e-mail folder is removed";
    // The two messages are one job and share a single row.
    ASSERT_EQ(controller.views().navigator->tasks().size(), 1);
    const TaskRow &done = controller.views().navigator->tasks().first();
    EXPECT_EQ(done.title, "Emailed 4 photos to ann@example.com");
    EXPECT_EQ(done.state, TaskRow::State::Done);
    // Only the start is compared, because the time that follows depends on the clock and the
    // locale.
    EXPECT_TRUE(done.detail.value_or(QString()).startsWith("2 emails · sent "));
}

// The sent e-mail's time follows the desktop's locale, as every shown date does.
TEST_F(MainControllerShare, TheSentEmailsTimeIsInTheDesktopsClock)
{
    const struct
    {
        const char *locale; // the desktop's, in LC_ALL
        // US English has a 12-hour clock with a narrow no-break space before AM or PM. The other
        // two have a 24-hour clock with two-digit hours.
        const char *time;   // the pattern of the sent time
    } locales[] = {
        {"en_US.UTF-8", "\\d{1,2}:\\d\\d\u202f[AP]M"},
        {"de_DE.UTF-8", "\\d\\d:\\d\\d"},
        {"C.UTF-8", "\\d\\d:\\d\\d"},
    };
    showFourWithOneStemTwice();
    for (const auto &locale : locales) {
        SCOPED_TRACE(locale.locale);
        // The variable is put back at the end of each round, so one locale does not carry over
        // into the next.
        const ScopedEnvironmentVariable all("LC_ALL", locale.locale);
        // Rows of earlier rounds remain in the list, so a new one can be told only by the growing
        // count.
        const qsizetype before = controller.views().navigator->tasks().size();
        const EmailSettings settings{.to = QStringLiteral("ann@example.com"), .subject = QStringLiteral("Proofs")};
        controller.sheetOutput().sendEmail(settings, {0}, controller.library(), account);
        // The e-mail's row is the newest, last; it reads "sent" once the e-mail went.
        const auto newest = [&] {
            // Until the new row is there, the last row is from the round before and already reads
            // as sent. The count check keeps the wait from ending on it.
            const QList<TaskRow> rows = controller.views().navigator->tasks();
            return rows.size() > before ? rows.last().detail.value_or(QString()) : QString();
        };
        ASSERT_TRUE(Wait::until([&] { return newest().startsWith(QStringLiteral("sent ")) || !alerts.isEmpty(); }))
            << alerts.join(u'\n').toStdString();
        const QString detail = newest();
        // The pattern is anchored at both ends, so an AM or PM after a 24-hour time would fail.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^sent ") + QString::fromUtf8(locale.time) + u'$').match(detail).hasMatch())
            << detail.toStdString();
    }
}

TEST_F(MainControllerShare, SeparateEmailsCarryNoNumberingAndAFailedDeliveryReportsHowManyWent)
{
    showFourWithOneStemTwice();
    // Here a space alone separates the two addresses. With separate set there is one message per
    // photo, and the file name in the subject makes the two differ.
    EmailSettings settings{.to = QStringLiteral("ann@example.com bob@example.com"), .subject = QStringLiteral("{filename}"),
                           .separate = true};
    controller.sheetOutput().sendEmail(settings, {1, 2}, controller.library(), account);
    ASSERT_TRUE(Wait::until([&] { return bannerSays("Emailed"); }));
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "Emailed 2 photos to 2 people in 2 emails");
    ASSERT_EQ(delivery->mails.size(), 2);
    EXPECT_FALSE(delivery->mails[0].subject.contains(" of "));
    EXPECT_NE(delivery->mails[0].subject, delivery->mails[1].subject) << "each with its own photo's context";
}

// The watermark is the last export job's design, its text filled for each photo.
TEST_F(MainControllerShare, AWatermarkedEmailDrawsTheSavedExportJobsWatermark)
{
    showFourWithOneStemTwice();
    ExportJob job;
    job.watermark.text = QStringLiteral("© {filenamebase}");
    job.watermark.position = Watermark::Position::Top;
    // The e-mail settings hold only a switch for the watermark, so its text and position have to
    // come from the saved export job.
    ExportJob::setSaved(job);
    const EmailSettings settings{.to = QStringLiteral("ann@example.com"), .watermark = true, .separate = true};
    controller.sheetOutput().sendEmail(settings, {1, 2}, controller.library(), account);
    ASSERT_TRUE(Wait::until([&] { return bannerSays("Emailed") || !alerts.isEmpty(); }));
    // Removed only after the job has ended, so the job cannot find its design gone halfway.
    Defaults::standard().remove(ExportJob::defaultsKey);
    // The filenamebase field leaves out the extension: B.jpg gives B. The filename field used in
    // the last test keeps it.
    EXPECT_EQ(delivery->watermarks, (QStringList{"© B", "© C"}));
}

TEST_F(MainControllerShare, MissingCredentialsOrAnUnpreparablePhotoSendNothing)
{
    showFourWithOneStemTwice();
    const EmailSettings settings{.to = QStringLiteral("ann@example.com"), .subject = QStringLiteral("Wedding")};
    // Without a password the refusal comes before sendEmail returns, so the alert is read without
    // a wait.
    delivery->password.reset();
    controller.sheetOutput().sendEmail(settings, {0}, controller.library(), account);
    EXPECT_EQ(alerts, QStringList{"The email wasn't sent | me@example.com has no app password saved on this computer. "
                                  "Add it in File › Send Photos via Email › Edit…, then send again."});
    MailAccount google;
    google.address = QStringLiteral("me@gmail.com");
    google.googleSignIn = true;
    controller.sheetOutput().sendEmail(settings, {0}, controller.library(), google);
    EXPECT_TRUE(alerts.last().endsWith("Sign in with Google again: File › Send Photos via Email › Edit… › Sign in with Google."));
    // Credentials are checked before any photo is rendered, so a refused e-mail costs no work.
    EXPECT_TRUE(delivery->edges.isEmpty()) << "nothing was prepared";

    delivery->password = QStringLiteral("app-password");
    // One photo of the four fails, and the whole e-mail is given up instead of going out without
    // it.
    delivery->unrenderable = {QStringLiteral("C.jpg")};
    alerts.clear();
    controller.sheetOutput().sendEmail(settings, {0, 1, 2, 3}, controller.library(), account);
    ASSERT_TRUE(Wait::until([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.first(), "The email wasn't sent | C.jpg couldn't be prepared: damaged file");
    EXPECT_TRUE(delivery->mails.isEmpty());
}

TEST_F(MainControllerShare, SharedPhotosArePreparedInAPrivateFolderEachUnderANameOfItsOwn)
{
    showFourWithOneStemTwice();
    grid.setSelection({0, 1, 2, 3});
    // An empty optional means the photos selected in the grid; a list names the photos itself, as
    // in the next test.
    controller.sheetOutput().sharePhotos(std::nullopt);
    // The row is there as soon as the call returns. When the job ends, the list still has one row,
    // now with the result and a way to show the files.
    EXPECT_TRUE(controller.views().navigator->tasks().first().title == "Preparing 4 photos to share");
    ASSERT_TRUE(Wait::until([&] { return !delivery->shared.isEmpty(); }));
    const QStringList files = delivery->shared.first();
    ASSERT_EQ(files.size(), 4);
    EXPECT_EQ(QSet<QString>(files.cbegin(), files.cend()).size(), 4);
    const QFileInfo shareFolder(QFileInfo(files.first()).path());
    EXPECT_TRUE(shareFolder.fileName().startsWith("Korvelo Share "));
    // Other users can neither list nor enter the folder, and the group cannot list it.
    EXPECT_EQ(shareFolder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
    EXPECT_EQ(delivery->edges, (QList<std::optional<int>>(4, 3000))) << "the phone size";
    // Where the files are, for a desktop whose file manager shows nothing, and the row
    // that shows them again.
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(),
              "4 photos ready to share in " + shareFolder.filePath() + ".");
    ASSERT_EQ(controller.views().navigator->tasks().size(), 1);
    const TaskRow &row = controller.views().navigator->tasks().first();
    EXPECT_EQ(row.title, "4 photos ready to share");
    EXPECT_EQ(row.detail, shareFolder.filePath());
    EXPECT_EQ(row.key, SheetOutput::sharedTaskKey);
    EXPECT_EQ(row.action, "Show");
    // Shows the files that were prepared before: the same list is handed over a second time, with
    // nothing made anew.
    controller.sheetOutput().showShared();
    EXPECT_EQ(delivery->shared, (QList<QStringList>{files, files}));
    // From now on the desktop reports that it showed nothing, and its own words must appear in the
    // banner.
    delivery->unshown = "No file manager on this desktop opened " + shareFolder.filePath() + ".";
    controller.sheetOutput().showShared();
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), *delivery->unshown);
    // Sharing leaves the folder in place for whatever program takes the files, so the test has to
    // remove it.
    QDir(shareFolder.filePath()).removeRecursively();
}

TEST_F(MainControllerShare, FullSizeSharesJpegsAsTheyAreAndTooManyOrNoneAreRefused)
{
    showFourWithOneStemTwice();
    Defaults::standard().setValue(QStringLiteral("shareSize"), QStringLiteral("full"));
    controller.sheetOutput().sharePhotos(QList<int>{1});
    ASSERT_TRUE(Wait::until([&] { return !delivery->shared.isEmpty(); }));
    // At full size a JPEG is handed over under its own path in the sheet's folder. No copy is
    // made, and the empty list of edges shows that nothing was rendered.
    EXPECT_EQ(delivery->shared.first(), QStringList{controller.library()->photos().at(1).url()});
    EXPECT_TRUE(delivery->edges.isEmpty());

    // Photo 0 listed 51 times: the limit of 50 goes by the number of entries, not of different
    // photos.
    controller.sheetOutput().sharePhotos(QList<int>(51, 0));
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "Share up to 50 photos at a time (51 are selected).");
    grid.setSelection({});
    controller.sheetOutput().sharePhotos(std::nullopt);
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "Select the photos to share first.");
    // Still the one share from the start, so neither refused call handed anything over.
    EXPECT_EQ(delivery->shared.size(), 1);
}

TEST_F(MainControllerShare, SocialSharesAreCutEachByThePlacementAtItsPosition)
{
    showFourWithOneStemTwice();
    const SocialSize feed{QStringLiteral("Feed"), 1080, 1350};
    const FramePlacement left{0, 0.5, 2};
    const FramePlacement low{0.5, 1, 1.5};
    // Two placements for three photos. They are matched by position, and the third photo, which
    // has none, is cut at the centre.
    controller.sheetOutput().sharePhotos(QList<int>{0, 1, 2}, SheetOutput::SocialCut{feed, {left, low}});
    ASSERT_TRUE(Wait::until([&] { return !delivery->shared.isEmpty(); }));
    const QList<Photo> &photos = controller.library()->photos();
    EXPECT_EQ(delivery->cuts, (QList<RecordingDelivery::Cut>{{photos[0].name(), feed, left},
                                                             {photos[1].name(), feed, low},
                                                             {photos[2].name(), feed, FramePlacement::centre()}}));
    // The social cut takes the place of the ordinary rendering and does not come on top of it.
    EXPECT_TRUE(delivery->edges.isEmpty());
    QDir(QFileInfo(delivery->shared.first().first()).path()).removeRecursively();
}

TEST_F(MainControllerShare, ShareForSocialCropsThePhotosWithoutVideosAndSharesWhatWasConfirmed)
{
    for (const QString name : {"A.jpg", "B.jpg", "C.jpg"})
        Fixtures::writeJpeg(folder(), name);
    // An empty file with this extension is enough to appear on the sheet as a video.
    QFile clip(folder() + QStringLiteral("/D.mov"));
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.close();
    controller.setLibrary(open(false));
    grid.reloadData();
    const QList<Photo> &photos = controller.library()->photos();
    ASSERT_EQ(photos.size(), 4);
    QList<int> stills;
    int video = -1;
    // The indices are looked up instead of assumed, so the test does not depend on where the video
    // is sorted.
    for (int i = 0; i < photos.size(); ++i)
        photos[i].isVideo() ? void(video = i) : stills.append(i);

    // A selection of videos alone counts as no photos at all and gets the same message as an empty
    // one.
    grid.setSelection({video});
    controller.sheetOutput().shareForSocial();
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "Select the photos to share first.");

    grid.setSelection({0, 1, 2, 3});
    controller.sheetOutput().shareForSocial();
    auto *view = controller.window()->findChild<SocialCropView *>();
    ASSERT_TRUE(view);
    // The button counts three of the four selected files, as the video is left out.
    auto *share = named<QPushButton>(view, QStringLiteral("Share 3 Photos"));
    ASSERT_TRUE(share);
    // Changes the first photo only. The last must still come out centred, so a placement may not
    // spread to the others.
    view->model().setPlacement({0.25, 0.5, 2});
    QTest::mouseClick(share, Qt::LeftButton);
    ASSERT_TRUE(Wait::until([&] { return !delivery->shared.isEmpty(); }));
    ASSERT_EQ(delivery->cuts.size(), 3);
    EXPECT_EQ(delivery->cuts[0].photo, photos[stills[0]].name());
    EXPECT_EQ(delivery->cuts[0].placement, (FramePlacement{0.25, 0.5, 2}));
    EXPECT_EQ(delivery->cuts[2].placement, FramePlacement::centre());
    EXPECT_EQ(delivery->cuts[0].size, SocialSize::standard().first());
    // Work still running on the pool could use the folder, so it has to end before the folder is
    // removed.
    QThreadPool::globalInstance()->waitForDone();
    QDir(QFileInfo(delivery->shared.first().first()).path()).removeRecursively();
}

TEST_F(MainControllerShare, ShareForSocialTakesAtMostFiftyPhotos)
{
    // One photo more than the limit of 50.
    for (int i = 0; i < 51; ++i)
        Fixtures::writeJpeg(folder(), QStringLiteral("P%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    controller.setLibrary(open(false));
    grid.reloadData();
    QList<int> all;
    for (int i = 0; i < 51; ++i)
        all.append(i);
    grid.setSelection(QSet<int>(all.cbegin(), all.cend()));
    controller.sheetOutput().shareForSocial();
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "Share up to 50 photos at a time (51 are selected).");
    // The refusal comes before the crop view opens, so nobody places 51 pictures in vain.
    EXPECT_FALSE(controller.window()->findChild<SocialCropView *>());
}

// Without the account the photos are prepared and handed to the desktop's composer
// (xdg-email, here with a mail app that notes the message it is asked to open): addressed,
// a typed piece beginning with "-" still an address, subject and body expanded for the
// first photo, the pictures attached; one message per photo with `separate`. With no
// composer at all, a red banner says so.
TEST_F(MainControllerShare, TheMailAppRouteHandsTheComposerEachMessageWithItsPictures)
{
    showFourWithOneStemTwice();
    QTemporaryDir tools;
    const QString mailApp = tools.filePath(QStringLiteral("mail-app"));
    const QString opened = tools.filePath(QStringLiteral("opened"));
    QFile script(mailApp);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script adds its first argument, the message's address with all its fields, as one line
    // to a file. It appends because separate e-mails start it once each.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.toUtf8() + "'\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    // MAILER names the program that xdg-email is to start with the message.
    qputenv("MAILER", QFile::encodeName(mailApp));
    // Reads the noted lines back as one query per message. While the file does not exist the list
    // is empty, so this can be polled in a wait.
    const auto messages = [&] {
        QFile file(opened);
        QList<QUrlQuery> read;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    read.append(QUrlQuery(QUrl::fromEncoded(line)));
        return read;
    };
    EmailSettings settings;
    // The trailing comma must not add an empty recipient.
    settings.to = QStringLiteral("-rf@example.com; bob@example.com,");
    settings.subject = QStringLiteral("Proofs & {filename}");
    settings.body = QStringLiteral("Hi,\nsee below");
    controller.sheetOutput().runEmail(settings, {1, 2}, controller.library());
    ASSERT_TRUE(Wait::until([&] { return !messages().isEmpty() || !alerts.isEmpty(); }));
    ASSERT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
    QList<QUrlQuery> sent = messages();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].allQueryItemValues("to", QUrl::FullyDecoded), (QStringList{"-rf@example.com", "bob@example.com"}));
    // The message is for photos 1 and 2, and the field takes the name of the first, B.jpg. The
    // ampersand must come through the encoding without splitting the query.
    EXPECT_EQ(sent[0].queryItemValue("subject", QUrl::FullyDecoded), "Proofs & B.jpg");
    EXPECT_EQ(sent[0].queryItemValue("body", QUrl::FullyDecoded), "Hi,\r\nsee below") << "a mail body's line break";
    const QStringList attached = sent[0].allQueryItemValues("attach", QUrl::FullyDecoded);
    ASSERT_EQ(attached.size(), 2);
    // Unlike the folder of an e-mail sent through an account, this one has to stay, because the
    // mail app reads the pictures after the call. The test removes it itself.
    for (const QString &file : attached)
        EXPECT_TRUE(QFileInfo::exists(file)) << "the mail app attaches them from there";
    EXPECT_TRUE(delivery->mails.isEmpty());
    QDir(QFileInfo(attached.first()).path()).removeRecursively();

    // Starts the record anew, so the wait below counts only the messages of the second round.
    QFile::remove(opened);
    settings.separate = true;
    settings.body.clear();
    controller.sheetOutput().runEmail(settings, {1, 2}, controller.library());
    ASSERT_TRUE(Wait::until([&] { return messages().size() == 2; }));
    sent = messages();
    QStringList subjects; // the two messages open side by side, in either order
    for (const QUrlQuery &message : sent) {
        subjects.append(message.queryItemValue("subject", QUrl::FullyDecoded));
        EXPECT_EQ(message.allQueryItemValues("attach").size(), 1);
        // An empty body is left out of the address altogether, not passed on as an empty field.
        EXPECT_FALSE(message.hasQueryItem("body"));
    }
    subjects.sort();
    EXPECT_EQ(subjects, (QStringList{"Proofs & B.jpg", "Proofs & C.jpg"}));
    QDir(QFileInfo(sent[0].queryItemValue("attach", QUrl::FullyDecoded)).path()).removeRecursively();

    const QByteArray path = qgetenv("PATH");
    // With only the test's own folder on the path, xdg-email cannot be found, which stands for a
    // desktop without a composer.
    qputenv("PATH", QFile::encodeName(tools.path()));
    controller.sheetOutput().runEmail(settings, {1}, controller.library());
    ASSERT_TRUE(Wait::until([&] { return bannerSays("No email app"); }));
    // Put back before the last check, since the rest of the process needs the path as well.
    qputenv("PATH", path);
    qunsetenv("MAILER");
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "No email app is set up on this computer.");
}

// The export job's watermark words go on the pictures, expanded for each; the self-test
// hook takes the alerts and the banner's words in place of the windows.
TEST_F(MainControllerShare, TheWatermarkIsExpandedForEachPhotoAndTheTestHookHearsTheOutcome)
{
    showFourWithOneStemTwice();
    ExportJob job;
    job.watermark.text = QStringLiteral("© {filename}");
    ExportJob::setSaved(job);
    QStringList heard;
    QList<bool> failed;
    // The hook is static and holds references to two local lists, so it must be cleared before the
    // test returns.
    SheetOutput::emailTestOutcome = [&heard, &failed](const QString &outcome, bool failure) {
        heard.append(outcome);
        failed.append(failure);
    };
    EmailSettings settings;
    settings.to = QStringLiteral("ann@example.com");
    settings.watermark = true;
    controller.sheetOutput().sendEmail(settings, {1, 2}, controller.library(), account);
    ASSERT_TRUE(Wait::until([&] { return !heard.isEmpty(); }));
    // The word before the colon tells which window would have carried the text: banner for the
    // result, alert for the refusal further down.
    EXPECT_EQ(heard, QStringList{"banner: Emailed 2 photos to ann@example.com"});
    EXPECT_EQ(failed, QList<bool>{false});
    EXPECT_EQ(delivery->watermarks, (QStringList{"© B.jpg", "© C.jpg"}));

    heard.clear();
    failed.clear();
    delivery->password.reset();
    controller.sheetOutput().sendEmail(settings, {1}, controller.library(), account);
    // The refusal has already been reported when sendEmail returns, so the hook can go at once,
    // before the expectations.
    SheetOutput::emailTestOutcome = nullptr;
    Defaults::standard().remove(ExportJob::defaultsKey);
    EXPECT_EQ(heard, QStringList{"alert: The email wasn't sent | me@example.com has no app password saved on this "
                                 "computer. Add it in File › Send Photos via Email › Edit…, then send again."});
    EXPECT_EQ(failed, QList<bool>{true});
    // The hook stands in for the alert runner, so the fixture's own list stays empty even though
    // an alert was raised.
    EXPECT_TRUE(alerts.isEmpty());
}

