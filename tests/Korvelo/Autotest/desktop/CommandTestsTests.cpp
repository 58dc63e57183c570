/*
 * Starts the real program on one self-test switch at a time, over photos made in a temporary
 * folder, and checks it from outside. The checks cover the printed lines, the exit status, and
 * what tags, sidecars, settings, pictures or mail are left behind. A test prepares its files,
 * settings and environment variables first, since the program is a separate process that sees them
 * only through the disk and its environment. Tests with a table of rows launch once per row
 * against the same fixture, so variables set for one row stay set for the next and the row order
 * can matter.
 */
#include "Korvelo/DeliveryWindows/EmailSettings.h"
#include "KorveloCore/Delivery/MailAccount.h"
#include "KorveloCore/Metadata/Tools.h"
#include "KorveloCore/Photos/Photo.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/ClockShots.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/TestSigner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The real program's self-tests of the sheet's commands, as a script runs them on a folder
// of real photos: the lines they print, what they leave in the files, and the status they
// end with.
namespace {

// Google Test builds a new fixture object for each test, so the temporary folder and the variables
// set on `run` don't carry over between tests. They do carry over between launches inside one
// test.
class CommandTestsRun : public testing::Test
{
protected:
    // A default Answer has no lines and status -1, which is none of the statuses expected below (0
    // and 1), so a program that didn't start can't pass for one that ended.
    struct Answer
    {
        QStringList lines;
        int status = -1;

        // Compares the whole line, padding and trailing spaces included: "select rotated: 0 → "
        // matches only with its last space. Where part of a line varies, the tests use
        // `lines.filter` with a piece of text or a pattern instead.
        bool has(const QString &line) const { return lines.contains(line); }
        QString all() const { return lines.join(u'\n'); }
    };

    // Runs the program to its end and collects what it printed. Standard error is kept on its own
    // channel, so warnings don't get into `lines` and upset the tests that compare the exact list
    // or count.
    Answer launch(const QStringList &arguments)
    {
        QProcess program;
        if (!run.start(program, arguments, QProcess::SeparateChannels))
            return {};
        // A run that never ends still shows how far it got.
        const bool ended = ProgramRun::finished(program);
        // The wait after the kill lets the process go before its output is read and before the
        // local QProcess is destroyed.
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        // Empty parts are dropped, so the newline after the last line doesn't count as a line, and
        // blank lines the program prints don't shift the indexes the tests use.
        QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        if (!ended)
            lines.append(QStringLiteral("(never ended)"));
        // The exit code means something only for a process that ended by itself; a killed run gets
        // -1.
        return {lines, ended ? program.exitCode() : -1};
    }

    // mkpath makes missing parents too and succeeds on a folder that exists, so a name such as
    // "kept/day1" works in one call.
    QString folder(const QString &name)
    {
        const QString path = files.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    // One value exiftool reads from `file` ("-XMP:Rating"), as printed.
    static QString tag(const QString &file, const QString &name)
    {
        // With -s3 exiftool prints the bare value without the tag's name. A tag that isn't there,
        // a file that isn't there and an exiftool that can't be started all come back as an empty
        // string, so an expected empty value means nothing was read.
        QProcess exiftool;
        exiftool.start(QStringLiteral("exiftool"), {QStringLiteral("-s3"), name, file});
        exiftool.waitForFinished();
        return QString::fromUtf8(exiftool.readAllStandardOutput()).trimmed();
    }

    // Returns the path even when writing failed. ADD_FAILURE marks the test as failed without
    // leaving it, which is needed here because the ASSERT macros can't be used in a function that
    // returns a value. The file is closed, and so flushed, on return, before a launch reads it.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "couldn't write " << name.toStdString();
        return path;
    }

    ProgramRun run{QStringLiteral(KORVELO_BINARY)};
    QTemporaryDir files;
};

// Pads to four digits, 7 giving IMG_0007.JPG, so sorting by name is also sorting by number. The
// expected orders below rest on that.
QString photoName(int number)
{
    return QStringLiteral("IMG_%1.JPG").arg(number, 4, 10, QLatin1Char('0'));
}

} // namespace

// Twelve photos, two cameras, growing widths, one turned by its camera: every sort, the arrangement and
// its file, Select Others, the selections and the hot codes give what the commands must,
// and the two settings the run changes are as before, an absent one staying absent.
TEST_F(CommandTestsRun, SortTestSortsArrangesSelectsAndExpandsHotCodes)
{
    const QString photos = folder(QStringLiteral("Gala"));
    // Odd photo numbers are the Canon's and even ones the Nikon's, because the number is i + 1.
    // Widths run from 64 to 64 + 8 * 11 = 152 and hours from 08 to 19, so name, width and time
    // rise together. IMG_0005 (i = 4) carries orientation 6, yet the Width line expects its stored
    // 96 and not its height of 48.
    for (int i = 0; i < 12; ++i)
        Fixtures::writeJpeg(photos, photoName(i + 1),
                            {.size = QSize(64 + 8 * i, 48),
                             .make = i % 2 ? QStringLiteral("Nikon") : QStringLiteral("Canon"),
                             .model = i % 2 ? QStringLiteral("NIKON Z 9") : QStringLiteral("Canon EOS R5"),
                             .dateTimeOriginal = QStringLiteral("2024:06:15 %1:00:00").arg(8 + i, 2, 10, QLatin1Char('0')),
                             .orientation = i == 4 ? 6 : 1});
    const QString codes = files.filePath(QStringLiteral("codes.txt"));
    {
        // The block closes the file, which puts its buffered bytes on disk before the program is
        // launched.
        QFile file(codes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("//##Code\tFull\tLast\n//==\t{rating}\n//??\tNo One\tOne\n3\tAnn Lee\tLee\n");
    }
    // A sort of the user's own, there before the run. It is compared after the run, so a self-test
    // that left its own sorts in the setting, or dropped this one, would fail.
    const QJsonArray userSorts{QJsonObject{{"id", "6F1A2B3C-0000-4000-8000-000000000001"},
                                           {"name", "Mine"},
                                           {"primary", "{headline}"},
                                           {"secondary", ""},
                                           {"reverseSecondary", false}}};
    {
        // Written and synced in a block of its own, so the settings file is complete, and this
        // object gone, before the other process opens it.
        Defaults settings(run.settingsFile());
        settings.setValue(QStringLiteral("customSorts"), userSorts.toVariantList());
        settings.sync();
    }

    const Answer answer = launch({QStringLiteral("--sorttest"), photos, codes});

    QStringList byName;
    for (int i = 1; i <= 12; ++i)
        byName.append(photoName(i));
    const QString names = byName.join(QStringLiteral(", "));
    // In the Camera line the models go up while the photos within a model go down, 11 to 1 and
    // then 12 to 2. Moving two photos first leaves the other ten in their old order, and Select
    // Others turns those 2 selected into 12 - 2 = 10. The class 2 line is the three-star photos
    // (4, 10) and the unrated ones (1, 7) together.
    const QStringList expected{
        QStringLiteral("filename:      ") + names,
        QStringLiteral("custom Camera: Canon EOS R5/IMG_0011.JPG, Canon EOS R5/IMG_0009.JPG, Canon EOS R5/IMG_0007.JPG, "
                       "Canon EOS R5/IMG_0005.JPG, Canon EOS R5/IMG_0003.JPG, Canon EOS R5/IMG_0001.JPG, "
                       "NIKON Z 9/IMG_0012.JPG, NIKON Z 9/IMG_0010.JPG, NIKON Z 9/IMG_0008.JPG, NIKON Z 9/IMG_0006.JPG, "
                       "NIKON Z 9/IMG_0004.JPG, NIKON Z 9/IMG_0002.JPG"),
        QStringLiteral("custom Width:  64, 72, 80, 88, 96, 104, 112, 120, 128, 136, 144, 152"),
        QStringLiteral("arranged:      ") + names,
        QStringLiteral("moved 2 first: IMG_0012.JPG, IMG_0002.JPG, IMG_0001.JPG, IMG_0003.JPG, IMG_0004.JPG, IMG_0005.JPG, "
                       "IMG_0006.JPG, IMG_0007.JPG, IMG_0008.JPG, IMG_0009.JPG, IMG_0010.JPG, IMG_0011.JPG"),
        QStringLiteral("saved:         IMG_0012.JPG, IMG_0002.JPG, IMG_0001.JPG, IMG_0003.JPG, IMG_0004.JPG, IMG_0005.JPG, "
                       "IMG_0006.JPG, IMG_0007.JPG, IMG_0008.JPG, IMG_0009.JPG, IMG_0010.JPG, IMG_0011.JPG"),
        QStringLiteral("select others: 10 of 12 (was 2)"),
        QStringLiteral("select 3 stars: 2 → IMG_0004.JPG★3c2 IMG_0010.JPG★3c2"),
        QStringLiteral("select unrated: 2 → IMG_0001.JPG★0c2 IMG_0007.JPG★0c2"),
        QStringLiteral("select class 2: 4 → IMG_0001.JPG★0c2 IMG_0004.JPG★3c2 IMG_0007.JPG★0c2 IMG_0010.JPG★3c2"),
        // A camera's own turn is no rotation by the photographer.
        QStringLiteral("select rotated: 0 → "),
        QStringLiteral("hot code IMG_0004.JPG: Ann Lee (Lee)"),
        QStringLiteral("hot code IMG_0005.JPG: No One (One)"),
    };
    // Looks for the lines wherever they stand, so their order isn't checked. EXPECT lets the loop
    // go on and report the other missing lines too.
    for (const QString &line : expected)
        EXPECT_TRUE(answer.has(line)) << line.toStdString() << "\n--- got:\n" << answer.all().toStdString();
    // Ten is the twelve photos less the two unrated ones, IMG_0001 and IMG_0007. Only the start of
    // the line is compared, not the photos after the arrow.
    EXPECT_EQ(answer.lines.filter(QStringLiteral("select any rating: 10 → ")).size(), 1) << answer.all().toStdString();
    // The order after a random sort can't be known beforehand, so it is enough that the line is
    // there once.
    EXPECT_EQ(answer.lines.filter(QStringLiteral("random again:  ")).size(), 1) << answer.all().toStdString();
    EXPECT_TRUE(answer.lines.filter(QStringLiteral("WRONG")).isEmpty()) << answer.all().toStdString();
    EXPECT_EQ(answer.status, 0) << answer.all().toStdString();

    // The ratings and classes reached the files.
    EXPECT_EQ(tag(QDir(photos).filePath(photoName(6)), QStringLiteral("-XMP:Rating")), QStringLiteral("5"));
    // Opened only now, after the program has ended, so it reads what the run left in the file.
    const Defaults after(run.settingsFile());
    EXPECT_EQ(after.value(QStringLiteral("customSorts")), QVariant(userSorts.toVariantList()));
    // The key itself must be gone: `contains` would still be true for a key left behind with an
    // empty value.
    EXPECT_FALSE(after.contains(QStringLiteral("codeReplacementFiles")));
}

// The rating run gives the named photos their stars in their sidecars and waits for the
// backups; stars that are no number rate 0, and names matching nothing choose nothing.
TEST_F(CommandTestsRun, RateTestRatesTheNamedPhotos)
{
    struct Row
    {
        // The row's name is also the name of its photo folder, so names must differ between rows
        // and be valid as folder names. The other tables here that make a folder per row work the
        // same way.
        const char *name;
        QString stars;
        QStringList names;
        QString line;
        QStringList rated;   // the photos whose sidecars hold the stars then
        QString starsInFile; // none for 0 stars
    };
    // In the first row a.dng is named twice but counted once, hence 2 photos. In the second,
    // "four" gives 0 stars and nobody.dng matches nothing, which leaves 1 photo.
    const QList<Row> rows{
        {"two-photos-four-stars", QStringLiteral("4"), {QStringLiteral("a.dng"), QStringLiteral("b.dng"), QStringLiteral("a.dng")},
         QStringLiteral("rating 2 photos 4 stars"), {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("4")},
        {"stars-that-are-no-number-rate-0", QStringLiteral("four"), {QStringLiteral("c.dng"), QStringLiteral("nobody.dng")},
         QStringLiteral("rating 1 photos 0 stars"), {QStringLiteral("c")}, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString photos = folder(QString::fromLatin1(row.name));
        for (const char *name : {"a", "b", "c"})
            Fixtures::writeDng(photos, QString::fromLatin1(name) + QStringLiteral(".dng"));
        // Two stars to start with, so a rating of 0 is a change that gets written.
        QFile rated(QDir(photos).filePath(QStringLiteral("c.XMP")));
        // c.XMP exists in both rows. In the first, c isn't named, so its two stars must survive
        // the run.
        ASSERT_TRUE(rated.open(QIODevice::WriteOnly));
        rated.write(Fixtures::xmpPacket({.rating = 2}));
        // Closed by hand because `rated` lives until the end of the loop body, and the launch
        // below needs the bytes on disk.
        rated.close();
        const Answer answer = launch(QStringList{QStringLiteral("--ratetest"), photos, row.stars} + row.names);
        EXPECT_EQ(answer.lines, QStringList({row.line, QStringLiteral("rating done; backup queue empty")}));
        EXPECT_EQ(answer.status, 0);
        // The ratings before the run, which photos that weren't named must still have: none for a
        // and b, 2 for c.
        const QHash<QString, QString> before{{"a", ""}, {"b", ""}, {"c", "2"}};
        for (const char *name : {"a", "b", "c"}) {
            const QString sidecar = QDir(photos).filePath(QString::fromLatin1(name) + QStringLiteral(".XMP"));
            // In the first row a and b expect "4" and c its old "2". In the second c expects an
            // empty value, as a rating of 0 must take the 2 away, and a and b stay empty.
            const QString stars = row.rated.contains(QString::fromLatin1(name)) ? row.starsInFile : before.value(name);
            EXPECT_EQ(tag(sidecar, QStringLiteral("-XMP:Rating")), stars) << name;
        }
    }
}

// The keyword drop puts the keyword (under its hierarchy, when one is given) on the named
// photos only.
TEST_F(CommandTestsRun, KeywordDropTestPutsTheKeywordOnTheNamedPhotos)
{
    struct Row
    {
        const char *name;
        QString hierarchy;
        QString line;
        QString hierarchical;
    };
    // "-" in the hierarchy's place means the keyword is given without one; the printed line then
    // has no brackets and the hierarchical tag stays empty.
    const QList<Row> rows{
        {"under-a-hierarchy", QStringLiteral("People|Bride"),
         QStringLiteral("dropping 1 photos onto keyword Bride (People|Bride)"), QStringLiteral("People|Bride")},
        {"without-one", QStringLiteral("-"), QStringLiteral("dropping 1 photos onto keyword Bride"), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString photos = folder(QString::fromLatin1(row.name));
        const QString chosen = Fixtures::writeJpeg(photos, QStringLiteral("a.jpg"));
        const QString other = Fixtures::writeJpeg(photos, QStringLiteral("b.jpg"));
        const Answer answer =
            launch({QStringLiteral("--keyworddroptest"), photos, QStringLiteral("Bride"), row.hierarchy, QStringLiteral("a.jpg")});
        EXPECT_EQ(answer.lines, QStringList({row.line, QStringLiteral("keyword drop done; backup queue empty")}));
        EXPECT_EQ(answer.status, 0);
        EXPECT_EQ(tag(chosen, QStringLiteral("-XMP:Subject")), QStringLiteral("Bride"));
        EXPECT_EQ(tag(chosen, QStringLiteral("-XMP:HierarchicalSubject")), row.hierarchical);
        // b.jpg lies in the same folder but wasn't named, so it must have no keyword.
        EXPECT_EQ(tag(other, QStringLiteral("-XMP:Subject")), QString());
    }
}

// The drop run copies, or with exactly "move" moves, the named photos into the folder; a
// drop that fails says so and fails the run, leaving the photo where it was.
TEST_F(CommandTestsRun, DropTestCopiesOrMovesTheNamedPhotos)
{
    struct Row
    {
        const char *name;
        QString mode;
        // What happens to the source photo, not what was asked for: the failing row asks for
        // "move" but has false here, because its photo must stay.
        bool moves;
        bool fails; // the destination lies below a file
    };
    const QList<Row> rows{
        {"move-moves", QStringLiteral("move"), true, false},
        {"Move-with-a-capital-copies", QStringLiteral("Move"), false, false},
        {"a-destination-below-a-file-fails", QStringLiteral("move"), false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString photos = folder(QString::fromLatin1(row.name));
        QString dest = folder(QString::fromLatin1(row.name) + QStringLiteral("-dest"));
        // The parent of this destination is a regular file, so no folder can be made there and the
        // drop has to fail.
        if (row.fails)
            dest = QDir(write(QString::fromLatin1(row.name) + QStringLiteral("-file"), "not a folder")).filePath(QStringLiteral("dest"));
        Fixtures::writeJpeg(photos, QStringLiteral("a.jpg"));
        Fixtures::writeJpeg(photos, QStringLiteral("b.jpg"));
        // gone.jpg is in no folder. It must be left out of the printed list without making the
        // drop fail.
        const Answer answer = launch({QStringLiteral("--droptest"), photos, dest, row.mode, QStringLiteral("b.jpg"),
                                      QStringLiteral("gone.jpg")});
        // The failing row prints one line more, the failures between the first and the last. This
        // is an ASSERT because the lines are indexed below.
        ASSERT_EQ(answer.lines.size(), row.fails ? 3 : 2) << answer.all().toStdString();
        // The word in brackets follows the exact mode text, so "Move" is announced as a copy,
        // while the failing row still says move.
        EXPECT_EQ(answer.lines.first(), QStringLiteral("dropping [\"b.jpg\"] onto ") + dest
                                            + (row.mode == QLatin1String("move") ? QStringLiteral(" (move)") : QStringLiteral(" (copy)")));
        if (row.fails)
            EXPECT_TRUE(answer.lines[1].startsWith(QStringLiteral("drop failures: "))) << answer.lines[1].toStdString();
        EXPECT_EQ(answer.lines.last(), QStringLiteral("drop done; backup queue empty"));
        EXPECT_EQ(answer.status, row.fails ? 1 : 0);
        // With "move" b.jpg is in the destination and gone from the source; with "Move" it is in
        // both; in the failing row it is in the source only. a.jpg, which wasn't named, must not
        // reach the destination.
        EXPECT_EQ(QFile::exists(QDir(dest).filePath(QStringLiteral("b.jpg"))), !row.fails);
        EXPECT_FALSE(QFile::exists(QDir(dest).filePath(QStringLiteral("a.jpg"))));
        EXPECT_EQ(QFile::exists(QDir(photos).filePath(QStringLiteral("b.jpg"))), !row.moves);
    }
}

// Without its code file the hot codes stay as typed, and the run says why and fails.
TEST_F(CommandTestsRun, SortTestWithoutItsCodeFileSaysSo)
{
    const QString photos = folder(QStringLiteral("Gala"));
    for (int i = 1; i <= 2; ++i)
        Fixtures::writeJpeg(photos, photoName(i));
    const QString codes = files.filePath(QStringLiteral("gone.txt"));
    const Answer answer = launch({QStringLiteral("--sorttest"), photos, codes});
    // The message gives the full path of the code file, unlike the e-mail and print runs, whose
    // messages give bare file names.
    EXPECT_TRUE(answer.has(QStringLiteral("hot codes: couldn't read ") + codes)) << answer.all().toStdString();
    // With no codes to put in, the two placeholders must come out as they were typed, brackets
    // included.
    EXPECT_TRUE(answer.has(QStringLiteral("hot code IMG_0001.JPG: [full] ([last])"))) << answer.all().toStdString();
    EXPECT_EQ(answer.status, 1);
}

// Ratings from a key are held back while every photo is selected, the menu's are not; undo,
// redo, a rotation and its undo, and the rating reaches the second photo's sidecar.
TEST_F(CommandTestsRun, MenuTestBlocksTheWholeSheetKeyAndUndoesAndRedoes)
{
    const QString photos = folder(QStringLiteral("Gala"));
    for (const char *name : {"a", "b", "c"})
        Fixtures::writeDng(photos, QString::fromLatin1(name) + QStringLiteral(".dng"));
    const Answer answer = launch({QStringLiteral("--menutest"), photos});
    // The three digits are the stars of a, b and c. The key with everything selected leaves 000,
    // the menu gives 333, undo and redo go to 000 and back, and key 5 on one photo gives 533. The
    // second photo therefore still has the 3 that its sidecar must show. The padding counts, as
    // whole lines are compared.
    const QStringList expected{
        QStringLiteral("start:            000"),
        QStringLiteral("key 3, all sel:   000  (unchanged = blocked)"),
        QStringLiteral("menu 3 Stars:     333"),
        QStringLiteral("undo:             000  menu says: Redo Rating"),
        QStringLiteral("redo:             333"),
        QStringLiteral("key 5, one sel:   533"),
        QStringLiteral("photo 2 sidecar rating: xmp:Rating=\"3\""),
    };
    for (const QString &line : expected)
        EXPECT_TRUE(answer.has(line)) << line.toStdString() << "\n--- got:\n" << answer.all().toStdString();
    // Only the 6 in the middle is fixed. The values before the rotation and after the undo are
    // matched as text without spaces and aren't compared with each other.
    EXPECT_EQ(answer.lines.filter(QRegularExpression(QStringLiteral("^rotate: \\S+ → 6 → undo → \\S+$"))).size(), 1)
        << answer.all().toStdString();
    EXPECT_EQ(answer.lines.filter(QRegularExpression(QStringLiteral("^menu: .+ \\| .+"))).size(), 1) << answer.all().toStdString();
    EXPECT_EQ(answer.status, 0) << answer.all().toStdString();
}

// Two photos copied and pasted twice: the second paste adds them under new names.
TEST_F(CommandTestsRun, PasteTestPastesTwiceWithoutReplacingAFile)
{
    const QString photos = folder(QStringLiteral("Gala"));
    const QString dest = folder(QStringLiteral("Picked"));
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        Fixtures::writeJpeg(photos, QString::fromLatin1(name));
    const Answer answer = launch({QStringLiteral("--pastetest"), photos, dest});
    EXPECT_TRUE(answer.has(QStringLiteral("on clipboard: a.jpg, b.jpg"))) << answer.all().toStdString();
    // The names the second paste chooses aren't fixed here. The test needs 2 + 2 = 4 files with
    // a.jpg and b.jpg among them, then expects the program's own list to match this one, so both
    // must be in the same name order.
    const QStringList after = QDir(dest).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(after.size(), 4) << after.join(u' ').toStdString();
    EXPECT_TRUE(after.contains(QStringLiteral("a.jpg")) && after.contains(QStringLiteral("b.jpg")));
    EXPECT_TRUE(answer.has(QStringLiteral("dest now: ") + after.join(QStringLiteral(", ")))) << answer.all().toStdString();
    EXPECT_EQ(answer.status, 0) << answer.all().toStdString();
}

// E-mail through a real SMTP server on loopback: the photos arrive; a server that refuses
// the login, or files that can't be read, end the run with status 1.
TEST_F(CommandTestsRun, EmailTestSendsThroughARealServerAndFailsWhenItRefuses)
{
    const QString address = QStringLiteral("anna@example.com");
    // Made before the variables below are set, since the URL needs the port this server listens
    // on. The one server stays up for all the rows.
    SmtpTestServer server(SmtpTestServer::Tls::implicit, address, QStringLiteral("app-password"));
    if (!server.isRunning())
        GTEST_SKIP() << server.reason().toStdString();
    // curl takes the certificates it trusts from this variable. The test's own value is handed to
    // the program, which has to accept the test server's certificate over TLS.
    run.setVariable(QStringLiteral("CURL_CA_BUNDLE"), qEnvironmentVariable("CURL_CA_BUNDLE"));
    run.setVariable(QStringLiteral("KV_SMTP_URL"), QStringLiteral("smtps://127.0.0.1:%1").arg(server.port()));
    const QString photos = folder(QStringLiteral("Gala"));
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        Fixtures::writeJpeg(photos, QString::fromLatin1(name), {.size = QSize(320, 240)});
    EmailSettings email;
    email.to = QStringLiteral("ben@example.com");
    const QString settings = write(QStringLiteral("email.json"), email.encode());
    MailAccount account;
    // With the provider `other` the account names its host itself, here the loopback address.
    account.provider = MailAccount::Provider::other;
    account.address = address;
    account.host = QStringLiteral("127.0.0.1");
    const QString accountFile = write(QStringLiteral("account.json"), QJsonDocument(account.toJson()).toJson());
    const QString notJson = write(QStringLiteral("broken.json"), "{ not json");

    struct Row
    {
        const char *name;
        QString password;
        QStringList arguments;
        QString outcome; // a pattern
        int status;
        // Counted over the whole test, because the server is shared: one message after the first
        // row, two after the second, and still two after the rows that must fail. Moving a row
        // changes these numbers.
        int messages;    // what the server holds afterwards
    };
    // The last argument is how many photos to send: 2 sends a.jpg and b.jpg, -1 sends the three
    // there are. The last two rows fail on the password and on the settings file, so their counts
    // don't show in the outcome.
    const QList<Row> rows{
        {"two-of-three", QStringLiteral("app-password"), {settings, accountFile, QStringLiteral("2")},
         QStringLiteral(R"(emailtest outcome after \d+\.\d s: banner: Emailed 2 photos to ben@example\.com)"), 0, 1},
        {"a-negative-count-sends-all", QStringLiteral("app-password"), {settings, accountFile, QStringLiteral("-1")},
         QStringLiteral(R"(emailtest outcome after \d+\.\d s: banner: Emailed 3 photos to ben@example\.com)"), 0, 2},
        {"a-refusing-server", QStringLiteral("wrong"), {settings, accountFile, QStringLiteral("0")},
         QStringLiteral(R"(emailtest outcome after \d+\.\d s: alert: The email wasn't sent \| .+)"), 1, 2},
        {"settings-that-are-no-json", QStringLiteral("app-password"), {notJson, accountFile, QStringLiteral("1")},
         QStringLiteral("emailtest: couldn't read broken\\.json or account\\.json"), 1, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Set anew for each row, as address=password. The server knows one password, so the row
        // with "wrong" is refused at the login.
        run.setVariable(QStringLiteral("KV_SMTP_PASSWORDS"), address + u'=' + row.password);
        const Answer answer = launch(QStringList{QStringLiteral("--emailtest"), photos} + row.arguments);
        // anchoredPattern makes the pattern cover the whole line, so extra text before or after
        // the outcome fails the row.
        EXPECT_EQ(answer.lines.filter(QRegularExpression(QRegularExpression::anchoredPattern(row.outcome))).size(), 1)
            << answer.all().toStdString();
        EXPECT_EQ(answer.status, row.status) << answer.all().toStdString();
        EXPECT_EQ(server.messages().size(), row.messages);
    }
    // `value` gives an empty array when there is no such message, so a missing mail fails the
    // checks instead of crashing the test. The first mail must hold a.jpg and b.jpg without c.jpg;
    // the second, sent with -1, must hold c.jpg too.
    const QByteArray message = server.messages().value(0);
    EXPECT_TRUE(message.contains("filename=\"a.jpg\"") && message.contains("filename=\"b.jpg\""));
    EXPECT_FALSE(message.contains("filename=\"c.jpg\""));
    EXPECT_TRUE(server.messages().value(1).contains("filename=\"c.jpg\""));
}

// Ten photos print on two contact-sheet pages of nine; a file that can't be written fails
// the run.
TEST_F(CommandTestsRun, PrintTestPrintsTheSheetIntoAPdf)
{
    const QString photos = folder(QStringLiteral("Gala"));
    for (int i = 1; i <= 10; ++i)
        Fixtures::writeJpeg(photos, photoName(i));
    struct Row
    {
        const char *name;
        QString out;
        QString line;
        int status;
    };
    // The second path lies in a folder that doesn't exist, so the PDF can't be created. The
    // success line names the file without its folder.
    const QList<Row> rows{
        {"ten-photos", files.filePath(QStringLiteral("contact.pdf")), QStringLiteral("printed 10 photos to contact.pdf"), 0},
        {"a-folder-that-is-not-there", files.filePath(QStringLiteral("gone/contact.pdf")), QStringLiteral("print failed"), 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Answer answer = launch({QStringLiteral("--printtest"), photos, row.out});
        EXPECT_EQ(answer.lines, QStringList{row.line});
        EXPECT_EQ(answer.status, row.status);
    }
    // Looks at the first row's PDF after both runs; the failing run was given another path. Ten
    // photos at nine a page need two pages. If pdfinfo can't be started its output is empty and
    // the check fails.
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {rows.first().out});
    pdfinfo.waitForFinished();
    EXPECT_TRUE(QString::fromUtf8(pdfinfo.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
}

// Every photo exported signed in the four formats reads back with credentials of its own,
// and a photo that came with credentials becomes their ingredient.
TEST_F(CommandTestsRun, CredentialsTestSignsEveryExportInEveryFormat)
{
    const QString photos = folder(QStringLiteral("Gala"));
    Fixtures::writeJpeg(photos, QStringLiteral("plain.jpg"), {.size = QSize(320, 240)});
    {
        // Written beside the photo folder and not in it, so the unsigned original isn't exported
        // as a third photo.
        QFile source(Fixtures::writeJpeg(files.path(), QStringLiteral("source.jpg"), {.size = QSize(320, 240)}));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QFile signedPhoto(QDir(photos).filePath(QStringLiteral("signed.jpg")));
        ASSERT_TRUE(signedPhoto.open(QIODevice::WriteOnly));
        // The signed bytes reach the disk when the block closes the file, before the launch.
        signedPhoto.write(TestSigner().signJpeg(source.readAll()));
    }
    // Only a path: unlike `folder`, this doesn't create the directory, yet the exports are
    // expected to be in it afterwards.
    const QString out = files.filePath(QStringLiteral("out"));
    run.setVariable(QStringLiteral("KV_C2PA_EPHEMERAL"), QStringLiteral("1"));
    const Answer answer = launch({QStringLiteral("--c2patest"), photos, out});

    EXPECT_TRUE(answer.has(QStringLiteral("scan plain.jpg: none"))) << answer.all().toStdString();
    EXPECT_EQ(answer.lines.filter(QRegularExpression(QStringLiteral("^scan signed\\.jpg: Content Credentials"))).size(), 1)
        << answer.all().toStdString();
    // The groups are the photo, the format, the state of the credentials, what the photo was made
    // from and the length of its history. The duration at the end varies and isn't captured.
    const QRegularExpression exported(QStringLiteral(R"(^export (plain|signed)\.jpg → (jpg|tif|heic|webp): (\w+) \| from (.*) \| .* \| history (\d+) \(\d+ ms\)$)"));
    int lines = 0;
    for (const QString &line : answer.lines) {
        const QRegularExpressionMatch match = exported.match(line);
        if (!match.hasMatch())
            continue;
        // Lines that don't match are skipped, so without this count a run that printed no export
        // lines would pass the loop. Two photos in four formats make 8.
        ++lines;
        EXPECT_EQ(match.captured(3), QStringLiteral("untrusted")) << line.toStdString();
        if (match.captured(1) == QLatin1String("signed"))
            EXPECT_FALSE(match.captured(4).isEmpty()) << line.toStdString();
        // The format stands twice in a file's name: signed.jpg exported as HEIC is
        // signed-heic.heic.
        EXPECT_TRUE(QFile::exists(QDir(out).filePath(match.captured(1) + u'-' + match.captured(2) + u'.' + match.captured(2))));
    }
    EXPECT_EQ(lines, 8) << answer.all().toStdString();
    EXPECT_EQ(answer.status, 0) << answer.all().toStdString();
}

// The sidecars' capture times go into the RAW files of the folder and its subfolders, and
// the cameras' own times come back; "RAWTIMES_KEEP" stops with the written times.
TEST_F(CommandTestsRun, RawTimesTestWritesTheTimesAndPutsThemBack)
{
    struct Row
    {
        const char *name;
        bool keep;
        QStringList after; // the lines after "written"
        bool sidecarTime;  // the RAWs end with the sidecars' time, else the camera's
    };
    // Three photos are selected but 2 are written and 2 put back: the JPEG is selected with the
    // two RAW files and isn't counted among them.
    const QList<Row> rows{
        {"written-and-put-back", false,
         {QStringLiteral("still selected after the sheet refreshed: 3"), QStringLiteral(R"(put back: 2 in \d+\.\d s, failures: 0 )")},
         false},
        {"kept", true, {QStringLiteral("kept")}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString photos = folder(QString::fromLatin1(row.name));
        // The RAW files lie one level below the folder given to the program and the JPEG directly
        // in it, so a run that didn't look into subfolders wouldn't select 3 photos.
        const QString day = folder(QString::fromLatin1(row.name) + QStringLiteral("/day1"));
        QStringList raws;
        for (const char *name : {"IMG_1.CR2", "IMG_2.CR2"})
            raws.append(ImageFiles::copySample(QStringLiteral("CanonRaw.cr2"), day, QString::fromLatin1(name)));
        ImageFiles::copySample(QStringLiteral("Canon.jpg"), photos, QStringLiteral("IMG_3.JPG"));
        // Must be read before the run, which writes this very tag. One reading serves both files,
        // as they are copies of the same sample.
        const QString cameraTime = tag(raws.first(), QStringLiteral("-DateTimeOriginal"));
        // Gives each RAW file's sidecar a capture time, 1 May 2024 at 10:00:00, which the run is
        // to carry into the RAW file itself.
        for (const QString &raw : raws)
            Tools::patchSidecar(Photo(raw), std::nullopt, [](const QString &text) {
                return Tools::patchCaptureDate(text, QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0)));
            });
        // Present at all, the switch is on: the row that keeps comes last.
        if (row.keep)
            run.setVariable(QStringLiteral("RAWTIMES_KEEP"), QStringLiteral("1"));
        const Answer answer = launch({QStringLiteral("--rawtimestest"), photos, files.filePath(QStringLiteral("out"))});
        const QStringList expected = QStringList{QStringLiteral("selected 3 photos"),
                                                 QStringLiteral(R"(written: 2 in \d+\.\d s, failures: 0 )")}
                                     + row.after;
        // Stops here when the number of lines differs, since the loop below indexes both lists
        // together. The expected lines are patterns, so durations may vary, but the space after
        // "failures: 0" must be there.
        ASSERT_EQ(answer.lines.size(), expected.size()) << answer.all().toStdString();
        for (qsizetype at = 0; at < expected.size(); ++at)
            EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(expected[at])).match(answer.lines[at]).hasMatch())
                << answer.lines[at].toStdString();
        EXPECT_EQ(answer.status, 0);
        // Reads the RAW file, not its sidecar: the kept row must show the sidecar's time, the
        // other the camera's time from before the run.
        for (const QString &raw : raws)
            EXPECT_EQ(tag(raw, QStringLiteral("-DateTimeOriginal")),
                      row.sidecarTime ? QStringLiteral("2024:05:01 10:00:00") : cameraTime);
    }
}

// A camera whose last photo shows the clock a minute and a half ahead: its offset is
// found and applied to its photos; with "CLOCK_NO_APPLY" the view is drawn and nothing
// changes.
TEST_F(CommandTestsRun, ClockTestFindsACamerasOffsetAndAppliesIt)
{
    struct Row
    {
        const char *name;
        bool apply;
        QString last; // the line after the camera's
        QString firstTaken;
    };
    // The applied offset moves IMG_0001 from 10:00:00 by 90 seconds to 10:01:30; in the other row
    // it must stay at 10:00:00. The row that doesn't apply comes last, because the variables it
    // sets would stay set for a row after it.
    const QList<Row> rows{
        {"applied", true, QStringLiteral("applied"), QStringLiteral("2024:06:14 10:01:30")},
        {"drawn-not-applied", false, QStringLiteral("saved clocks.png"), QStringLiteral("2024:06:14 10:00:00")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString photos = folder(QString::fromLatin1(row.name));
        for (int i = 0; i < 3; ++i)
            Fixtures::writeJpeg(photos, photoName(i + 1),
                                {.make = QStringLiteral("FUJIFILM"), .model = QStringLiteral("X100V"),
                                 .dateTimeOriginal = QStringLiteral("2024:06:14 10:00:%1").arg(i, 2, 10, QLatin1Char('0')),
                                 .subSecTimeOriginal = QString()});
        // The photographed clock reads 10:01:33 while the camera stamped the photo 10:00:03, so
        // the camera is 90 seconds behind. The model is that of the three photos above, so the
        // four are expected as one camera.
        ClockShots::write(photos, QStringLiteral("IMG_9999.JPG"), QDateTime(QDate(2024, 6, 14), QTime(10, 1, 33), Qt::LocalTime),
                          false, QStringLiteral("2024:06:14 10:00:03"), QString(), QStringLiteral("X100V"));
        if (!row.apply) {
            run.setVariable(QStringLiteral("CLOCK_NO_APPLY"), QStringLiteral("1"));
            run.setVariable(QStringLiteral("CLOCK_SNAPSHOT"), files.filePath(QStringLiteral("clocks.png")));
        }
        const Answer answer = launch({QStringLiteral("--clocktest"), photos});
        ASSERT_EQ(answer.lines.size(), 4) << answer.all().toStdString();
        EXPECT_EQ(answer.lines[0], QStringLiteral("sheet has 4 photos"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^searched 4 photos in \d+\.\d s$)")).match(answer.lines[1]).hasMatch());
        // The thousandths are left open, and an offset a little over 90 seconds may be rounded to
        // 1 min 31 s, so both 30 and 31 are accepted.
        EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^.*X100V.*: 4 photos, clock photos \["IMG_9999\.JPG"\], offset \+90\.\d{3} s \(1 min 3[01] s slow\)$)"))
                        .match(answer.lines[2])
                        .hasMatch())
            << answer.lines[2].toStdString();
        EXPECT_EQ(answer.lines[3], row.last);
        EXPECT_EQ(answer.status, 0);
        EXPECT_EQ(tag(QDir(photos).filePath(photoName(1)), QStringLiteral("-DateTimeOriginal")), row.firstTaken);
    }
    // Only the second row asks for a snapshot, so this is its picture. QImage is null when the
    // file is missing or can't be read as an image.
    EXPECT_FALSE(QImage(files.filePath(QStringLiteral("clocks.png"))).isNull());
}

// The project's delivery folders made, one filled, the plan edited: the empty folders off
// the plan go, the filled one stays and is named as kept.
TEST_F(CommandTestsRun, FinalsTestKeepsADeliveryFolderThatHoldsAPhoto)
{
    const QString root = folder(QStringLiteral("Events"));
    const Answer answer = launch({QStringLiteral("--finalstest"), root});
    // This heading splits the output into the folders before the plan's edit and those after it.
    // Its index is -1 when it is missing, and 0 would leave no room for "made:" before it, so it
    // must be greater than 0.
    const qsizetype after = answer.lines.indexOf(QStringLiteral("after the edit (kept [\"Day 1 - 8th/02_FinalsTest_Keynote\"]):"));
    ASSERT_GT(after, 0) << answer.all().toStdString();
    EXPECT_EQ(answer.lines.first(), QStringLiteral("made:"));
    const QStringList made = answer.lines.mid(1, after - 1);
    const QStringList edited = answer.lines.mid(after + 1);
    const QString highlights = QStringLiteral("    FINALS › Event Finals › 01_FinalsTest_Highlights");
    const QString photo = QStringLiteral("    FINALS › Event Finals › Day 1 - 8th › 02_FinalsTest_Keynote › FinalsTest_Keynote-1.jpg");
    const QString panel = QStringLiteral("    FINALS › Event Finals › Day 1 - 8th › 02_FinalsTest_Panel");
    // Highlights is there before the edit and gone after it, as an empty folder off the plan;
    // Panel comes with the edit. Keynote stays because the photo was put in it after the first
    // list was printed.
    EXPECT_TRUE(made.contains(highlights) && !made.contains(photo) && !made.contains(panel)) << answer.all().toStdString();
    EXPECT_TRUE(!edited.contains(highlights) && edited.contains(photo) && edited.contains(panel)) << answer.all().toStdString();
    EXPECT_EQ(answer.status, 0);
    // The photo must still have its 100 bytes after the edit. A missing file has size 0, so this
    // also checks that it is there.
    EXPECT_EQ(QFileInfo(QDir(root).filePath(QStringLiteral("FinalsTest_08-Nov-2026/FINALS/Event Finals/Day 1 - 8th/"
                                                            "02_FinalsTest_Keynote/FinalsTest_Keynote-1.jpg")))
                  .size(),
              100);
}

// The live request sheet drawn for a new request and for adding to the last one.
TEST_F(CommandTestsRun, LiveSheetTestDrawsBothForms)
{
    const QString out = folder(QStringLiteral("Sheets"));
    const Answer answer = launch({QStringLiteral("--livesheettest"), out});
    EXPECT_EQ(answer.lines, QStringList({QStringLiteral("saved live-sheet.png"), QStringLiteral("saved live-sheet-add.png")}));
    EXPECT_EQ(answer.status, 0);
    const QImage fresh(QDir(out).filePath(QStringLiteral("live-sheet.png")));
    const QImage adding(QDir(out).filePath(QStringLiteral("live-sheet-add.png")));
    // A picture that couldn't be loaded has an empty size and fails here. The two pictures must
    // have the same size and differ in what they show.
    EXPECT_EQ(fresh.size(), QSize(500, 340));
    EXPECT_EQ(adding.size(), QSize(500, 340));
    EXPECT_NE(fresh, adding);
}

// The export window drawn before and after a preset and changes, the photos exported
// renamed, the ingest window drawn; the window's open sections are left as they were.
TEST_F(CommandTestsRun, DialogTestExportsRenamedAndDrawsTheWindows)
{
    const QString photos = folder(QStringLiteral("Gala"));
    // The card is a folder of its own with one photo, IMG_0100.JPG, so what is exported from Gala
    // can't be mixed up with what would be ingested.
    const QString card = folder(QStringLiteral("Card"));
    for (int i = 1; i <= 2; ++i)
        Fixtures::writeJpeg(photos, photoName(i), {.size = QSize(320, 240)});
    Fixtures::writeJpeg(card, photoName(100));
    const QString out = files.filePath(QStringLiteral("out"));
    const Answer answer = launch({QStringLiteral("--dialogtest"), photos, out, card});
    // Six lines in a fixed order, indexed below, so a wrong count ends the test here. Of the two
    // previews just the beginning is compared.
    ASSERT_EQ(answer.lines.size(), 6) << answer.all().toStdString();
    EXPECT_EQ(answer.lines.mid(0, 2), QStringList({QStringLiteral("saved export-1.png"), QStringLiteral("saved export-2.png")}));
    EXPECT_TRUE(answer.lines[2].startsWith(QStringLiteral("preview: "))) << answer.lines[2].toStdString();
    EXPECT_EQ(answer.lines[3], QStringLiteral("saved ingest.png"));
    EXPECT_TRUE(answer.lines[4].startsWith(QStringLiteral("ingest preview: "))) << answer.lines[4].toStdString();
    // Both photos get the prefix Test_ and their .JPG becomes .jpg. The card's photo must not be
    // in the list.
    EXPECT_EQ(answer.lines[5], QStringLiteral("exported: Test_IMG_0001.jpg, Test_IMG_0002.jpg"));
    EXPECT_EQ(answer.status, 0);
    for (const char *picture : {"export-1.png", "export-2.png", "ingest.png"})
        EXPECT_FALSE(QImage(QDir(out).filePath(QString::fromLatin1(picture))).isNull()) << picture;
    // The test doesn't set this key beforehand, so leaving the open sections as they were means
    // the key is still absent after the run.
    EXPECT_FALSE(Defaults(run.settingsFile()).contains(QStringLiteral("exportOpenSections")));
}
