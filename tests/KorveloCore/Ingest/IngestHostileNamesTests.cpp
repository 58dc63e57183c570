// Card file names, camera metadata and the user's folder options are outside text. Through
// the real scanner, planner and run, on a real file system, every copy lands under a clean
// name inside the destination, or fails with a sentence that names its file.
#include "KorveloCore/Ingest/Planning/IngestPlanner.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "Platform/Drives/DestinationMark.h"
#include "Platform/Drives/Destinations.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TmpfsMount.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {

// Paths on the row's fresh mount. The outside folder lies beside the card, so a link on the card
// can lead there.
struct Card
{
    QString root;
    QString outside; // a folder of the computer that no copy may come from
};

// One case of the table. Its files are written first, then prepare may add what plain bytes can't
// express, then adjust changes the default settings. Either function may be empty, so the test
// checks each before calling it.
struct Row
{
    const char *name;
    // Relative to the card, as raw bytes; each file holds "bytes of " and its name in hex.
    QList<QByteArray> files;
    std::function<void(const Card &)> prepare;
    std::function<void(IngestSettings &)> adjust;
    // Counts the planned copies and also the files that must arrive, so a skipped, doubled or
    // failed file breaks the row.
    int copies;
};

// Works on raw bytes through POSIX calls, because a name such as IMG\xff can't pass through
// QString unchanged. The search for slashes starts at 1 to step over the root's own slash; a
// folder that already exists makes mkdir fail, which is harmless here.
void writeNative(const QByteArray &path, const QByteArray &bytes)
{
    // Folders by their bytes too: a card's folder names need not be UTF-8 either.
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0755);
    // O_EXCL makes a second file of the same name an error, so two table entries can't quietly
    // become one card file.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

// A file that can't be opened reads as empty, the same as an empty file, so callers must check for
// existence themselves when the difference matters.
QByteArray readNative(const QByteArray &path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

// One level of a target path: there, visible, printable, valid UTF-8 and within 255 bytes.
void expectCleanLevel(const QString &level)
{
    SCOPED_TRACE(level.toStdString());
    EXPECT_FALSE(level.isEmpty());
    EXPECT_FALSE(level.startsWith(QLatin1Char('.')));
    // The limit counts bytes, not characters: 200 times U+00E9 is 200 characters but 400 bytes,
    // and must fail.
    EXPECT_LE(level.toUtf8().size(), 255);
    // An unpaired surrogate does not survive the trip through UTF-8, so it shows up here as a
    // difference.
    EXPECT_EQ(QString::fromUtf8(level.toUtf8()), level);
    for (const QChar c : level) {
        EXPECT_NE(c.category(), QChar::Other_Control);
        // U+2028 and U+2029 break lines but are not in the control category, so each needs its own
        // check.
        EXPECT_NE(c.category(), QChar::Separator_Line);
        EXPECT_NE(c.category(), QChar::Separator_Paragraph);
    }
}

// Hidden and system entries are listed too, so a leftover temporary with a leading point is found.
// The paths are relative and sorted, ready to compare with a sorted list of copy names.
QStringList filesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName() != DestinationMark::fileName) // the chosen folder's own mark
            found.append(QDir(folder).relativeFilePath(path));
    }
    found.sort();
    return found;
}

PMFolders namedFolder(const QString &folderName)
{
    PMFolders pm;
    pm.copyInto = PMFolders::CopyInto::named;
    pm.folderName = folderName;
    return pm;
}

// Built once, on the first call. In the row of names that are not UTF-8, IMG\xff.JPG and
// IMG\xef\xbf\xbd.JPG are different files on the card, yet both decode to IMG followed by U+FFFD;
// both must still arrive, so the planned names have to differ.
const QList<Row> &rows()
{
    static const QList<Row> table = {
        {"control characters in names and extensions",
         {"DCIM/100TEST/A\x01\nB.J\tPG", "DCIM/100TEST/C\x7f.\x1b[2J", "DCIM/1\n00/E\r.JPG"},
         {},
         [](IngestSettings &settings) { settings.cardFolders = true; },
         3},
        {"no extension and a trailing point", {"DCIM/100TEST/README", "DCIM/100TEST/D."}, {}, {}, 2},
        {"NUL and line feeds in the job and folder options",
         {"DCIM/100TEST/E.JPG"},
         {},
         [](IngestSettings &settings) {
             // QStringLiteral takes its length from the literal, so the NUL stays inside the
             // string; built from a plain char pointer, the job would end at "Gala".
             settings.job = QStringLiteral("Gala\u0000\nNight");
             settings.renameTemplate = RenameTemplate(QStringLiteral("{job}_{original}"));
             // Three levels: one from the job, one hidden with a line feed, and one that is
             // nothing but a line separator and so has no usable character of its own.
             settings.pm = namedFolder(QStringLiteral("{job}/.hidden\n/\u2028"));
         },
         1},
        {"leading points and dot-dot",
         {"DCIM/100TEST/F.JPG", "DCIM/100TEST/G.JPG"},
         {},
         [](IngestSettings &settings) {
             settings.renameTemplate = RenameTemplate(QStringLiteral("..{original}"));
             // F.JPG tries to climb out of the destination and into a hidden folder; G.JPG gets
             // the levels ".", " " and "..", none of which is a usable folder name.
             settings.photoFolder = [](const SourceFile &file, int) {
                 return file.stem() == QLatin1String("F") ? QStringLiteral("../../../outside/.ssh")
                                                           : QStringLiteral("./ /..");
             };
         },
         2},
        {"300-byte names",
         {"DCIM/100TEST/" + QByteArray(250, 'L') + ".JPG", "DCIM/100TEST/H.JPG"},
         {},
         [](IngestSettings &settings) {
             // The card's long name is 254 bytes, which the file system still takes. Used twice it
             // passes 255 on its own, before the job adds 600 bytes more.
             settings.renameTemplate = RenameTemplate(QStringLiteral("{original}{original}{job}"));
             settings.folder = QString(300, QLatin1Char('x'));
             settings.job = QString(300, QChar(0x00E9));
         },
         2},
        {"names that are not UTF-8",
         {"DCIM/100TEST/IMG\xff.JPG", "DCIM/100TEST/IMG\xef\xbf\xbd.JPG", "DCIM/1\xfe/IMG\xfe.JPG", "DCIM/1\xfe/\xc0"},
         {},
         [](IngestSettings &settings) { settings.cardFolders = true; },
         4},
        {"symlinked DCIM",
         {"MISC/I.JPG"},
         [](const Card &card) {
             // The link leads to the folder holding secret.JPG. Only MISC/I.JPG may be planned, so
             // following the link would give a second copy and break the count of 1.
             ASSERT_EQ(::symlink(QFile::encodeName(card.outside).constData(),
                                 QFile::encodeName(card.root + "/DCIM").constData()),
                       0);
         },
         {},
         1},
        {"camera name from metadata",
         {},
         [](const Card &card) {
             Fixtures::JpegFields fields;
             // The hostile text sits in the JPEG's own metadata: parent steps, a line feed, a
             // leading point, a control character and a tail of 300 letters, all reaching the file
             // name through {camera}.
             fields.model = QStringLiteral("../..\n/.etc\u0001 ") + QString(300, QLatin1Char('m'));
             QDir().mkpath(card.root + "/DCIM/100TEST");
             Fixtures::writeJpeg(card.root + "/DCIM/100TEST", QStringLiteral("J.JPG"), fields);
         },
         [](IngestSettings &settings) {
             settings.renameTemplate = RenameTemplate(QStringLiteral("{camera}-{original}"));
             settings.pm = namedFolder(QStringLiteral("{job}"));
             settings.job = QStringLiteral("..");
         },
         1},
    };
    return table;
}

} // namespace

// Each row gets its own mount, card, ledger and run, so nothing carries over. The plan is checked
// for its count first; after the run each planned name is checked level by level and its file
// compared with the source, and last the destination is listed for strays.
TEST(IngestHostileNames, EveryCopyLandsCleanInsideTheDestinationOrFailsNamingItsFile)
{
    for (const Row &row : rows()) {
        SCOPED_TRACE(row.name);
        TmpfsMount drive(64 * 1024 * 1024);
        // GTEST_SKIP returns from the whole test, so the rows after this one don't run either.
        if (!drive.isMounted())
            GTEST_SKIP() << drive.reason().toStdString();
        const Card card{drive.filePath("CARD"), drive.filePath("outside")};
        const QString destination = drive.filePath("Photos");
        QDir().mkpath(destination);
        ASSERT_TRUE(Destinations::shared().choose(destination).destination); // as the ingest window does
        QDir().mkpath(card.root);
        // Written for every row, which also creates the outside folder that the symlink row points
        // to.
        writeNative(QFile::encodeName(card.outside + "/secret.JPG"), "secret");
        // The content carries the file's name in hex, so copies swapped between two sources differ
        // even where their names look alike.
        for (const QByteArray &file : row.files)
            writeNative(QFile::encodeName(card.root) + '/' + file, "bytes of " + file.toHex());
        if (row.prepare)
            row.prepare(card);

        IngestSettings settings(destination, std::nullopt, QStringLiteral("Job"),
                                RenameTemplate(QStringLiteral("{original}")), QStringLiteral("Job"));
        settings.incremental = false;
        if (row.adjust)
            row.adjust(settings);
        IngestLog::setFolder(drive.filePath("logs"));
        const auto ledger = std::make_shared<IngestLedger>(drive.filePath("ledger.txt"));
        const QList<SourcePlan> plans = IngestPlanner::plan({card.root}, settings, *ledger);
        ASSERT_EQ(plans.size(), 1);
        EXPECT_EQ(plans[0].copies.size(), row.copies);

        bool finished = false;
        std::optional<QString> logFile;
        const auto run = IngestRun::create(plans, settings, ledger);
        // Set before start, so the end of the run can't be missed. The locals it captures by
        // reference must outlive the run's last call.
        run->onFinished = [&](const std::optional<QString> &log) {
            logFile = log;
            finished = true;
        };
        run->start();
        ASSERT_TRUE(Wait::until([&] { return finished; }, std::chrono::seconds(60)));
        EXPECT_TRUE(logFile.has_value());

        const SourceProgress progress = run->progress(0);
        QStringList arrived;
        for (const PlannedCopy &copy : plans[0].copies) {
            SCOPED_TRACE(copy.name.toStdString());
            for (const QString &level : copy.name.split(QLatin1Char('/')))
                expectCleanLevel(level);
            const QString target = destination + QLatin1Char('/') + copy.name;
            // cleanPath resolves ".." in the text alone. The slash after the destination matters:
            // without it a sibling such as Photos2 would pass as inside.
            EXPECT_TRUE(QDir::cleanPath(target).startsWith(destination + QLatin1Char('/')));
            const QByteArray source = readNative(copy.source.pathBytes());
            EXPECT_NE(source, "secret");
            if (QFile::exists(target)) {
                EXPECT_EQ(readNative(QFile::encodeName(target)), source);
                arrived.append(copy.name);
                continue;
            }
            // A copy that did not arrive must have a failure beginning with its card file's name,
            // for example "J.JPG: ".
            const QString sentence = QFileInfo(copy.source.url).fileName() + QStringLiteral(": ");
            EXPECT_TRUE(std::any_of(progress.failures.begin(), progress.failures.end(),
                                    [&](const QString &failure) { return failure.startsWith(sentence); }))
                << progress.failures.join(QLatin1Char('\n')).toStdString();
        }
        arrived.sort();
        EXPECT_EQ(filesBelow(destination), arrived); // nothing else, no temporaries
        EXPECT_EQ(arrived.size(), row.copies);        // here, every file finds its name
    }
}
