#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Photos/Photo.h"
#include "Platform/Files/FileSystemFaults.h"
#include "tests/KorveloCore/Metadata/OtherWriterAtFlush.h"
#include "tests/KorveloCore/Metadata/WithoutLabels.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/TmpfsMount.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <future>
#include <sys/stat.h>
#include "tests/support/TestFiles.h"

using TestFiles::put;
using TestFiles::contents;
namespace {

const QString frame = QStringLiteral("001234");

// The error a write throws, or none.
std::optional<XMP::WriteError> writeError(const std::function<void()> &write)
{
    try {
        write();
    } catch (const XMP::WriteError &error) {
        return error;
    }
    return std::nullopt;
}

QStringList hiddenEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot).filter(QStringLiteral(".kv-"));
}

class XmpSidecar : public testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString backupRoot() const { return m_dir.filePath(QStringLiteral("Sidecar backups")); }
    QString backupOf(const QString &file) const { return backupRoot() + file; }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(XmpSidecar, WritesANewSidecarFromTheEmptyPacket)
{
    const QString sidecar = path(QStringLiteral("IMG_1234.XMP"));
    XMP::write({3, 2, true}, sidecar, frame, withoutLabels(), backupRoot());

    EXPECT_EQ(contents(sidecar), XMP::patch(XMP::emptyPacket(), {3, 2, true}, frame, withoutLabels()).toUtf8());
    EXPECT_EQ(XMP::readFile(sidecar, withoutLabels()), XMP::Fields({3, 2, true}));
    EXPECT_FALSE(QFileInfo::exists(backupRoot())) << "a new sidecar has nothing to keep";
    EXPECT_TRUE(hiddenEntries(m_dir.path()).isEmpty());
}

TEST_F(XmpSidecar, WritingTheSameFieldsAgainTouchesNothing)
{
    const QString sidecar = path(QStringLiteral("IMG_1.XMP"));
    XMP::write({2, 0, false}, sidecar, frame, withoutLabels());
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(sidecar).constData(), &before), 0);

    XMP::write({2, 0, false}, sidecar, frame, withoutLabels(), backupRoot());

    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(sidecar).constData(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_FALSE(QFileInfo::exists(backupRoot()));
}

TEST_F(XmpSidecar, KeepsOtherProgramsPropertiesAndOneSafetyCopy)
{
    const QString sidecar = path(QStringLiteral("IMG_2.XMP"));
    const QByteArray original = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                                "  <rdf:Description rdf:about=\"\"\n    xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\"\n"
                                "    crs:Exposure2012=\"+0.35\">\n   <crs:ToneCurve><rdf:Seq><rdf:li>0, 0</rdf:li></rdf:Seq></crs:ToneCurve>\n"
                                "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n";
    put(sidecar, original);

    XMP::write({5, 1, false}, sidecar, frame, ColorClasses::pm6Qel(), backupRoot());
    const QByteArray first = contents(sidecar);
    EXPECT_TRUE(first.contains("crs:Exposure2012=\"+0.35\""));
    EXPECT_TRUE(first.contains("<crs:ToneCurve><rdf:Seq><rdf:li>0, 0</rdf:li></rdf:Seq></crs:ToneCurve>"));
    EXPECT_TRUE(first.contains("\n    xmp:Rating=\"5\"\n    xmp:Label=\"Red\""));
    EXPECT_EQ(contents(backupOf(sidecar)), original);

    XMP::write({1, 1, false}, sidecar, frame, ColorClasses::pm6Qel(), backupRoot());
    EXPECT_EQ(XMP::readFile(sidecar, ColorClasses::pm6Qel()).rating, 1);
    EXPECT_EQ(contents(backupOf(sidecar)), original) << "only the version before the first change is kept";
    EXPECT_TRUE(hiddenEntries(QFileInfo(backupOf(sidecar)).absolutePath()).isEmpty());
}

// Culling writes leave, edit after edit, the bytes they have always left in sidecars as
// this program and others lay them out: a tool that compares files (a backup, a version
// history) would otherwise see changes where none was made. Each row's digests were taken
// of the files that earlier versions of the writer wrote.
TEST_F(XmpSidecar, CullingWritesLeaveTheSameBytesAsEver)
{
    const QString open = QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                                        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n  <rdf:Description rdf:about=\"\"");
    const QString close = QStringLiteral(" </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>");
    const QString xmp = QStringLiteral("xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"");
    const QString photoMechanic = QStringLiteral("xmlns:photomechanic=\"http://ns.camerabits.com/photomechanic/1.0/\"");
    struct Case
    {
        const char *name;
        QString sidecar; // none: the write makes it
        const char *digests[3]; // of the file after each edit, the first 16 hexadecimal digits of its SHA-256
    };
    const Case cases[] = {
        {"made by the write", QString(), {"b80e5656a9a5cd90", "db4200dc99151201", "4790793e88543330"}},
        {"one attribute a line",
         open + QStringLiteral("\n    ") + xmp + QStringLiteral("\n    ") + photoMechanic
             + QStringLiteral("\n    xmp:Rating=\"2\"\n    xmp:Label=\"Red\"\n    photomechanic:ColorClass=\"1\"\n    photomechanic:Tagged=\"True\"\n"
                              "    photomechanic:Prefs=\"1:1:2:000042\">\n  </rdf:Description>\n")
             + close,
         {"84e4cdaea4facb69", "1dc273456513a20a", "3ee1f03cb91c8342"}},
        {"elements under other prefixes",
         open + QStringLiteral(" xmlns:pm=\"http://ns.camerabits.com/photomechanic/1.0/\" xmlns:xap=\"http://ns.adobe.com/xap/1.0/\">\n"
                               "   <xap:Rating>3</xap:Rating>\n   <pm:ColorClass>2</pm:ColorClass>\n   <pm:Prefs>0:2:3:000777</pm:Prefs>\n"
                               "  </rdf:Description>\n")
             + close,
         {"750500d15a870f64", "26af7b7f19ec8992", "916934a8e6337200"}},
        {"another program's properties and arrays",
         QString::fromUtf8(Fixtures::xmpPacket(
             {3, QStringLiteral("Red"), QStringLiteral("Toast"), {}, {QStringLiteral("Ann")}, {QStringLiteral("cake"), QStringLiteral("dance")}})),
         {"29bde2c70b664d52", "a83e007f00278604", "dfaac5093941ece4"}},
        {"two descriptions, the second for the cull fields",
         open + QStringLiteral(" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"/>\n  <rdf:Description rdf:about=\"\" ") + photoMechanic
             + QStringLiteral(" photomechanic:Tagged=\"False\"/>\n") + close,
         {"9920a03803353cb5", "03ca3c089ad1a567", "edca9fdebe0a6625"}},
        {"the xmp prefix bound to another namespace", open + QStringLiteral(" xmlns:xmp=\"http://example.com/other/\" xmp:Rating=\"9\"/>\n") + close,
         {"367a95cdde3d9d9d", "89ed7390b126c99d", "5ff9713d5d0cf332"}},
    };
    const XMP::Fields edits[] = {{4, 3, true}, {0, 0, false}, {5, 9, false}};
    for (qsizetype row = 0; row < qsizetype(std::size(cases)); ++row) {
        const Case &c = cases[row];
        SCOPED_TRACE(c.name);
        const QString sidecar = path(QStringLiteral("IMG_%1.XMP").arg(row));
        if (!c.sidecar.isNull())
            put(sidecar, c.sidecar.toUtf8());
        for (int edit = 0; edit < 3; ++edit) {
            XMP::write(edits[edit], sidecar, frame, ColorClasses::pm6Qel(), backupRoot());
            const QByteArray written = contents(sidecar);
            EXPECT_EQ(QCryptographicHash::hash(written, QCryptographicHash::Sha256).toHex().left(16).toStdString(), c.digests[edit])
                << "after edit " << edit << ":\n" << written.constData();
        }
    }
}

// A write whose fields would not read back as written is refused, the sidecar left as it
// was: here a class without a name leaves another program's label, which names one, in
// place; a class that reads back is written.
TEST_F(XmpSidecar, AWriteThatWouldNotReadBackIsRefused)
{
    const QString sidecar = path(QStringLiteral("IMG_5.XMP"));
    const QByteArray labelled = QString(XMP::emptyPacket())
                                    .replace(QStringLiteral("rdf:about=\"\""),
                                             QStringLiteral("rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Label=\"Red\""))
                                    .toUtf8();
    put(sidecar, labelled);
    for (const QString &frameNumber : {QStringLiteral("000001"), QStringLiteral("123456")}) {
        const auto error = writeError([&] { XMP::write({2, 12, false}, sidecar, frameNumber, withoutLabels(), backupRoot()); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason(), XMP::WriteError::Reason::NotXMP);
        EXPECT_EQ(contents(sidecar), labelled);
    }
    XMP::write({2, 3, false}, sidecar, frame, withoutLabels(), backupRoot());
    EXPECT_EQ(XMP::readFile(sidecar, withoutLabels()), XMP::Fields({2, 3, false}));
}

TEST_F(XmpSidecar, APacketWithoutADescriptionGetsOneForTheWrite)
{
    const QByteArray original = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                                " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n </rdf:RDF>\n</x:xmpmeta>\n";
    const QString sidecar = path(QStringLiteral("IMG_9.XMP"));
    put(sidecar, original);
    XMP::write({4, 2, true}, sidecar, frame, withoutLabels(), backupRoot());
    EXPECT_EQ(XMP::readFile(sidecar, withoutLabels()), XMP::Fields({4, 2, true}));

    put(sidecar, original);
    IPTC::write({{QStringLiteral("Headline"), IPTC::Value(QStringLiteral("Toast"))}}, Photo(path(QStringLiteral("IMG_9.CR3")), sidecar),
                backupRoot());
    EXPECT_EQ(IPTC::read(QString::fromUtf8(contents(sidecar))).value(QStringLiteral("Headline")), "Toast");

    put(sidecar, original);
    XMP::rewriteSidecar(sidecar, backupRoot(), [](const std::optional<QString> &old) { return *old; });
    EXPECT_EQ(contents(sidecar), original) << "an edit that changes nothing writes nothing";
}

TEST_F(XmpSidecar, RefusesAnEditThatWouldNotParse)
{
    const QString sidecar = path(QStringLiteral("IMG_3.XMP"));
    const QByteArray original = QString(XMP::emptyPacket()).replace(QStringLiteral("rdf:about=\"\""),
                                                           QStringLiteral("rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating='3'")).toUtf8();
    put(sidecar, original);

    const auto error = writeError([&] { XMP::write({4, 0, false}, sidecar, frame, withoutLabels(), backupRoot()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), XMP::WriteError::Reason::WouldBreakFile);
    EXPECT_STREQ(error->what(), "Left IMG_3.XMP untouched: the edit would have made it unreadable.");
    EXPECT_EQ(error->path(), sidecar);
    EXPECT_EQ(contents(sidecar), original);
    EXPECT_FALSE(QFileInfo::exists(backupOf(sidecar)));
}

// Clearing the stars of a RAW file that has no sidecar yet must stick, however many stars
// the camera gave: the camera seeds a new sidecar only when asked to.
TEST_F(XmpSidecar, CameraStarsSeedOnlyWhenAsked)
{
    const QString raw = path(QStringLiteral("DSC_0042.NEF"));
    put(raw, "some maker bytes <x:xmpmeta><rdf:Description xmp:Rating=\"4\"/></x:xmpmeta>");
    const ColorClasses classes = withoutLabels();

    const QString fresh = XMP::newSidecar(raw);
    EXPECT_EQ(XMP::read(fresh, classes), XMP::Fields({4, 0, false}));
    EXPECT_TRUE(fresh.contains(QStringLiteral("photomechanic:Prefs=\"0:0:4:000000\"")));
    const QString jpeg = path(QStringLiteral("DSC_0042.JPG"));
    put(jpeg, contents(raw));
    EXPECT_EQ(XMP::newSidecar(jpeg), XMP::emptyPacket());
    EXPECT_EQ(XMP::newSidecar(std::nullopt), XMP::emptyPacket());

    struct Case
    {
        const char *name;
        qint64 rating;
        bool seeded;
        qint64 expected;
    };
    const Case cases[] = {
        {"stars cleared by the user", 0, false, 0},
        {"never rated, seeded", 0, true, 4},
        {"rated by the user, seeded", 2, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString sidecar = path(QStringLiteral("DSC_0042.XMP"));
        QFile::remove(sidecar);
        const auto seed = c.seeded ? std::optional(XMP::RatingSeed{raw}) : std::nullopt;
        XMP::write({c.rating, 3, false}, sidecar, frame, classes, backupRoot(), seed);
        EXPECT_EQ(XMP::readFile(sidecar, classes), XMP::Fields({c.expected, 3, false}));
    }
}

TEST_F(XmpSidecar, DamagedSidecarsReadQuietlyAndAreNeverWritten)
{
    const QByteArray good = XMP::patch(XMP::emptyPacket(), {3, 0, false}, frame, withoutLabels()).toUtf8();
    QByteArray utf16;
    {
        const QString text = QString::fromUtf8(good);
        utf16 = QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
    struct Case
    {
        const char *name;
        QByteArray bytes;
        XMP::Fields readsAs;
    };
    const Case cases[] = {
        {"truncated", good.left(good.indexOf("</rdf:RDF>")), {3, 0, false}},
        {"unclosed tag", QByteArray(good).replace("</x:xmpmeta>", "</x:xmpmeta"), {3, 0, false}},
        {"DTD with entities", "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>\n" + good, {3, 0, false}},
        {"UTF-16", utf16, {}},
        {"Latin-1", QByteArray(good).replace("rdf:about=\"\"", "rdf:about=\"caf\xE9\""), {}},
        {"no description", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>", {}},
        {"empty", QByteArray(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString sidecar = path(QStringLiteral("IMG_4.XMP"));
        put(sidecar, c.bytes);
        EXPECT_EQ(XMP::readFile(sidecar, withoutLabels()), c.readsAs);
        EXPECT_TRUE(IPTC::read(QString::fromUtf8(c.bytes)).isEmpty());

        const auto error = writeError([&] { XMP::write({5, 1, true}, sidecar, frame, withoutLabels(), backupRoot()); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->reason(), XMP::WriteError::Reason::NotXMP);
        EXPECT_STREQ(error->what(), "Left IMG_4.XMP untouched: it isn't readable XMP.");
        EXPECT_EQ(contents(sidecar), c.bytes);
        EXPECT_FALSE(QFileInfo::exists(backupOf(sidecar)));
    }
    EXPECT_EQ(XMP::readFile(path(QStringLiteral("missing.XMP")), withoutLabels()), XMP::Fields());
    EXPECT_TRUE(hiddenEntries(m_dir.path()).isEmpty());
}

TEST_F(XmpSidecar, AStrayControlByteInThePacketWrapperIsIgnored)
{
    const QString good = IPTC::patch(XMP::patch(XMP::emptyPacket(), {3, 0, false}, frame, withoutLabels()),
                                     {{QStringLiteral("Headline"), IPTC::Value(QStringLiteral("Toast"))}}, false);
    const QByteArray stray = good.toUtf8().replace("begin=\"\xEF\xBB\xBF\"", "begin=\"\x1A\"");
    ASSERT_NE(stray, good.toUtf8()) << "the packet has the usual wrapper";
    const QString sidecar = path(QStringLiteral("IMG_6.XMP"));
    put(sidecar, stray);

    EXPECT_EQ(XMP::readFile(sidecar, withoutLabels()), XMP::Fields({3, 0, false}));
    const std::optional<QString> text = XMP::sidecarText(sidecar, path(QStringLiteral("IMG_6.CR3")));
    ASSERT_TRUE(text);
    EXPECT_EQ(IPTC::read(*text).value(QStringLiteral("Headline")), "Toast");

    XMP::write({5, 0, false}, sidecar, frame, withoutLabels(), backupRoot());
    EXPECT_EQ(XMP::readFile(sidecar, withoutLabels()), XMP::Fields({5, 0, false}));
    EXPECT_FALSE(contents(sidecar).contains('\x1A'));
    EXPECT_EQ(contents(backupOf(sidecar)), stray) << "the sidecar as it was is kept before the first change";
}

TEST_F(XmpSidecar, ReadOnlySidecarsStayAsTheyAre)
{
    const QString sidecar = path(QStringLiteral("IMG_5.XMP"));
    XMP::write({1, 0, false}, sidecar, frame, withoutLabels());
    const QByteArray before = contents(sidecar);
    ASSERT_EQ(::chmod(QFile::encodeName(sidecar).constData(), 0444), 0);

    auto error = writeError([&] { XMP::write({2, 0, false}, sidecar, frame, withoutLabels(), backupRoot()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), XMP::WriteError::Reason::ReadOnly);
    EXPECT_STREQ(error->what(), "Left IMG_5.XMP untouched: it is locked or read-only.");
    EXPECT_EQ(contents(sidecar), before);
    EXPECT_NO_THROW(XMP::write({1, 0, false}, sidecar, frame, withoutLabels())) << "no change, nothing to refuse";

    ASSERT_EQ(::chmod(QFile::encodeName(sidecar).constData(), 0644), 0);
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), sidecar}) != 0)
        GTEST_SKIP() << "chattr +i refused here; the immutable flag is not tried";
    error = writeError([&] { XMP::write({2, 0, false}, sidecar, frame, withoutLabels()); });
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), sidecar});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), XMP::WriteError::Reason::ReadOnly);
    EXPECT_EQ(contents(sidecar), before);
}

TEST_F(XmpSidecar, FileSystemFailuresLeaveTheSidecarAlone)
{
    TmpfsMount volume(256 * 1024);
    if (!volume.isMounted())
        GTEST_SKIP() << qPrintable(volume.reason());
    const QString sidecar = volume.filePath(QStringLiteral("IMG_6.XMP"));
    XMP::write({1, 0, false}, sidecar, frame, withoutLabels());
    const QByteArray before = contents(sidecar);

    // The safety copy goes first; when it can't be made the sidecar is not written.
    QFile filler(volume.filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    auto error = writeError([&] { XMP::write({2, 0, false}, sidecar, frame, withoutLabels(), volume.filePath(QStringLiteral("backups"))); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), XMP::WriteError::Reason::BackupFailed);
    EXPECT_EQ(error->error(), ENOSPC);
    EXPECT_EQ(contents(sidecar), before);

    error = writeError([&] { XMP::write({2, 0, false}, sidecar, frame, withoutLabels()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), XMP::WriteError::Reason::FileFailed);
    EXPECT_STREQ(error->what(), "Left IMG_6.XMP untouched: No space left on device.");
    EXPECT_EQ(contents(sidecar), before);
    EXPECT_TRUE(hiddenEntries(volume.path()).isEmpty());

    QFile::remove(volume.filePath(QStringLiteral("filler")));
    ASSERT_TRUE(volume.remountReadOnly()) << qPrintable(volume.reason());
    error = writeError([&] { XMP::write({2, 0, false}, sidecar, frame, withoutLabels()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), XMP::WriteError::Reason::ReadOnly);
    EXPECT_STREQ(error->what(), "Left IMG_6.XMP untouched: its disk is read-only.");
    EXPECT_EQ(contents(sidecar), before);
}

TEST_F(XmpSidecar, SafetyCopyIsWholeOrAbsent)
{
    TmpfsMount volume(64 * 1024);
    if (!volume.isMounted())
        GTEST_SKIP() << qPrintable(volume.reason());
    const QString photo = path(QStringLiteral("IMG_8.JPG"));
    const QString root = volume.filePath(QStringLiteral("backups"));
    const QString copy = XMP::backupPath(photo, root);

    // A photo larger than the volume has room for: a partial copy would stand for the
    // first version from then on, since an existing copy is never replaced.
    const auto error = writeError([&] { XMP::backupOnce(photo, QByteArray(200 * 1024, 'p'), root); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason(), XMP::WriteError::Reason::BackupFailed);
    EXPECT_EQ(error->error(), ENOSPC);
    EXPECT_FALSE(QFileInfo::exists(copy)) << "part of a copy was left";
    EXPECT_TRUE(hiddenEntries(QFileInfo(copy).absolutePath()).isEmpty());

    XMP::backupOnce(photo, QByteArray(8 * 1024, 'q'), root);
    EXPECT_EQ(contents(copy), QByteArray(8 * 1024, 'q'));
}

TEST_F(XmpSidecar, ConcurrentWritersNeverInterleave)
{
    const QString sidecar = path(QStringLiteral("IMG_7.XMP"));
    QList<QThread *> writers;
    for (int thread = 0; thread < 6; ++thread) {
        writers.append(QThread::create([&, thread] {
            for (int i = 0; i < 5; ++i)
                XMP::write({1 + (thread + i) % 5, thread % 9, i % 2 == 0}, sidecar, frame, withoutLabels(), backupRoot());
        }));
        writers.last()->start();
    }
    for (QThread *writer : writers) {
        writer->wait();
        delete writer;
    }
    const QString text = QString::fromUtf8(contents(sidecar));
    EXPECT_TRUE(XMP::isWellFormed(text));
    EXPECT_EQ(text.count(QStringLiteral("xmp:Rating=")), 1);
    EXPECT_TRUE(hiddenEntries(m_dir.path()).isEmpty());
}

// The flush of one sidecar (an ingest's copy thread marking its copy) holds no other writer
// back, and an edit that lands meanwhile on the same sidecar is kept: the flushed text is
// made again on top of it.
TEST_F(XmpSidecar, AWriteBeingFlushedHoldsNoOtherWriterBackAndLosesNoEdit)
{
    const QString sidecar = path(QStringLiteral("IMG_8.XMP"));
    XMP::write({0, 0, true}, sidecar, frame, withoutLabels());
    const auto setting = [](const std::function<void(XMP::Fields &)> &change) {
        return [change](const std::optional<QString> &old) {
            const QString text = old.value_or(XMP::emptyPacket());
            XMP::Fields fields = XMP::read(text, withoutLabels());
            change(fields);
            return XMP::patch(text, fields, frame, withoutLabels());
        };
    };
    bool otherWriterWent = false;
    const FileSystemFaults::Scope flushes(otherWriterAtFlush(otherWriterWent, [&] {
        XMP::rewriteSidecar(sidecar, std::nullopt, setting([](XMP::Fields &fields) { fields.colorClass = 2; }));
    }));

    XMP::rewriteSidecar(sidecar, std::nullopt, setting([](XMP::Fields &fields) { fields.rating = 3; }));

    EXPECT_TRUE(otherWriterWent) << "the other writer waited on the flush";
    EXPECT_EQ(XMP::readFile(sidecar, withoutLabels()), XMP::Fields({3, 2, true}));
    EXPECT_TRUE(hiddenEntries(m_dir.path()).isEmpty());
}

// What is written here must read back the same in an independent XMP reader.
TEST_F(XmpSidecar, ExifToolReadsBackWhatWasWritten)
{
    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    if (exiftool.isEmpty())
        GTEST_SKIP() << "exiftool is not installed (scripts/install-deps.sh installs it)";
    const QString sidecar = path(QStringLiteral("IMG_8.XMP"));
    XMP::write({4, 2, true}, sidecar, frame, ColorClasses::pm6Qel());
    IPTC::Changes changes{
        {QStringLiteral("Description/Caption"), QStringLiteral("Toast & <speeches>")},
        {QStringLiteral("Keywords"), IPTC::Value::fromItems({QStringLiteral("Smith, John"), QStringLiteral("wedding")})},
        {QStringLiteral("Creator/Photographer"), QStringLiteral("Ann Lee")},
        {QStringLiteral("City"), QStringLiteral("Ghent")},
        {QStringLiteral("Emails"), QStringLiteral("ann@example.com")},
    };
    const QString text = IPTC::patch(QString::fromUtf8(contents(sidecar)), changes, false);
    ASSERT_TRUE(XMP::isWellFormed(text));
    put(sidecar, text.toUtf8());

    QProcess process;
    process.start(exiftool, {QStringLiteral("-j"), QStringLiteral("-n"), QStringLiteral("-G1"), QStringLiteral("-struct"), sidecar});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QJsonObject tags = QJsonDocument::fromJson(process.readAllStandardOutput()).array().first().toObject();
    EXPECT_EQ(tags.value("XMP-xmp:Rating").toInt(), 4);
    EXPECT_EQ(tags.value("XMP-xmp:Label").toString(), "Yellow");
    EXPECT_EQ(tags.value("XMP-photomech:ColorClass").toInt(), 2);
    EXPECT_EQ(tags.value("XMP-photomech:Tagged").toBool(), true);
    EXPECT_EQ(tags.value("XMP-photomech:Prefs").toString(), "1:2:4:001234");
    EXPECT_EQ(tags.value("XMP-dc:Description").toString(), "Toast & <speeches>");
    EXPECT_EQ(tags.value("XMP-dc:Subject").toArray(), QJsonArray({"Smith, John", "wedding"}));
    EXPECT_EQ(tags.value("XMP-dc:Creator").toArray(), QJsonArray({"Ann Lee"}));
    EXPECT_EQ(tags.value("XMP-photoshop:City").toString(), "Ghent");
    EXPECT_EQ(tags.value("XMP-iptcCore:CreatorContactInfo").toObject().value("CiEmailWork").toString(), "ann@example.com");
    EXPECT_FALSE(tags.contains("ExifTool:Warning")) << qPrintable(tags.value("ExifTool:Warning").toString());
}

// Other programs write XMP into PNG, WebP and DNG files, which keep this program's values in
// sidecars: until a photo has one its own packet shows, the first sidecar of a cull write or
// an IPTC edit starts from it, and from then on the sidecar wins.
TEST_F(XmpSidecar, PngWebPAndDngStartFromTheirOwnPacket)
{
    const ColorClasses classes = withoutLabels();
    QStringList photos;
    for (const char *name : {"cull-png.png", "iptc-png.png", "cull-webp.webp", "iptc-webp.webp"}) {
        QImage picture(16, 12, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(path(QString::fromLatin1(name))));
        photos.append(path(QString::fromLatin1(name)));
    }
    photos.append(ImageFiles::copySample(QStringLiteral("DNG.dng"), m_dir.path(), QStringLiteral("cull-dng.dng")));
    photos.append(ImageFiles::copySample(QStringLiteral("DNG.dng"), m_dir.path(), QStringLiteral("iptc-dng.dng")));
    for (const QString &photo : photos) {
        ASSERT_TRUE(ImageFiles::exiftoolWrite({"-XMP-dc:Description=Their caption", "-XMP-xmp:Rating=2",
                                               "-XMP-photoshop:Headline=Their headline"},
                                              photo));
    }

    QStringList sidecars;
    for (const QString &photo : photos) {
        SCOPED_TRACE(photo.toStdString());
        const Photo shown(photo);
        EXPECT_EQ(XMP::read(XMP::sidecarText(shown.sidecar(), photo).value_or(QString()), classes).rating, 2);
        EXPECT_EQ(IPTC::read(shown).value(QStringLiteral("Description/Caption")), QStringLiteral("Their caption"));
        if (QFileInfo(photo).fileName().startsWith(QStringLiteral("cull")))
            XMP::write({4, 3, true}, shown.sidecar(), frame, classes, backupRoot(), std::nullopt, photo);
        else
            IPTC::write({{QStringLiteral("Headline"), IPTC::Value(QStringLiteral("Our headline"))}}, shown, backupRoot());
        sidecars.append(shown.sidecar());
    }

    const QList<OutsideChecks::Report> reports =
        OutsideChecks::exiftool(sidecars, {"XMP-dc:Description", "XMP-xmp:Rating", "XMP-photoshop:Headline"});
    ASSERT_EQ(reports.size(), sidecars.size());
    for (qsizetype i = 0; i < sidecars.size(); ++i) {
        SCOPED_TRACE(sidecars[i].toStdString());
        const bool cull = QFileInfo(sidecars[i]).fileName().startsWith(QStringLiteral("cull"));
        EXPECT_EQ(reports[i].warnings.filter(QRegularExpression(QStringLiteral("^(?!Validate:)"))), QStringList());
        const OutsideChecks::Exiv2Xmp exiv2 = OutsideChecks::exiv2Xmp(sidecars[i]);
        EXPECT_TRUE(exiv2.errors.isEmpty()) << exiv2.errors.join('\n').toStdString();
        for (const QMap<QString, QString> &read :
             {reports[i].values, QMap<QString, QString>{{"XMP-dc:Description", exiv2.values.value("Xmp.dc.description")},
                                                        {"XMP-xmp:Rating", exiv2.values.value("Xmp.xmp.Rating")},
                                                        {"XMP-photoshop:Headline", exiv2.values.value("Xmp.photoshop.Headline")}}}) {
            EXPECT_TRUE(read.value("XMP-dc:Description").endsWith("Their caption")); // Exiv2 puts the language first
            EXPECT_EQ(read.value("XMP-xmp:Rating"), cull ? "4" : "2");
            EXPECT_EQ(read.value("XMP-photoshop:Headline"), cull ? "Their headline" : "Our headline");
        }
        EXPECT_EQ(XMP::readFile(sidecars[i], classes), cull ? XMP::Fields({4, 3, true}) : XMP::Fields({2, 0, false}));
    }

    // The sidecar wins once there is one, even when it holds less.
    const Photo png(photos.first());
    put(png.sidecar(), XMP::emptyPacket().toUtf8());
    EXPECT_TRUE(IPTC::read(png).isEmpty());
    EXPECT_EQ(XMP::sidecarText(png.sidecar(), png.url()), XMP::emptyPacket());
}

// A packet that is not UTF-8 is no starting point: read with replacement characters, its
// text would be written into the sidecar as if the other program had written that.
TEST_F(XmpSidecar, AnOwnPacketThatIsNotUtf8IsNotTaken)
{
    const QString webp = path(QStringLiteral("latin.webp"));
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(webp));
    ASSERT_TRUE(ImageFiles::exiftoolWrite({"-XMP-dc:Description=Caf-"}, webp));
    // RIFF chunks carry no checksum: one byte of the caption becomes Latin-1.
    QByteArray bytes = contents(webp);
    ASSERT_EQ(bytes.count("Caf-"), 1);
    put(webp, bytes.replace("Caf-", "Caf\xE9"));

    EXPECT_FALSE(XMP::ownPacket(webp));
    const Photo photo(webp);
    XMP::write({1, 0, false}, photo.sidecar(), frame, withoutLabels(), backupRoot(), std::nullopt, webp);
    EXPECT_FALSE(QString::fromUtf8(contents(photo.sidecar())).contains(QChar::ReplacementCharacter));
}

namespace {

const QString rdfUri = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QString dcUri = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString xmpUri = QStringLiteral("http://ns.adobe.com/xap/1.0/");
const QString notesUri = QStringLiteral("http://ns.example.com/notes/1.0/");

// A sidecar's text: `descriptions` in an rdf:RDF in an x:xmpmeta, which bind their
// prefixes to the URIs given.
QString sidecarText(const QString &descriptions, const QString &meta = QStringLiteral("adobe:ns:meta/"), const QString &rdf = rdfUri)
{
    return QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<x:xmpmeta xmlns:x=\"%1\">\n"
                          " <rdf:RDF xmlns:rdf=\"%2\">\n%3 </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>\n")
        .arg(meta, rdf, descriptions);
}

// The two writes a photo's sidecar takes: its keywords and its stars.
void writeKeywordsAndStars(const QString &sidecar)
{
    const Photo photo(QFileInfo(sidecar).dir().filePath(QStringLiteral("IMG_1.CR3")), sidecar);
    IPTC::write({{QStringLiteral("Keywords"), IPTC::Value::fromItems({QStringLiteral("new")})}}, photo, std::nullopt);
    XMP::write({4, 0, false}, sidecar, frame, withoutLabels());
}

} // namespace

// A prefix stands for the namespace its declarations in scope give it there: the same
// prefix may name another schema elsewhere in the packet, and a schema may go by a prefix
// of the writer's choosing. The write changes the one property readers see, once.
TEST_F(XmpSidecar, PropertiesAreToldByTheNamespaceInScope)
{
    const struct
    {
        const char *name;
        QString descriptions;
    } cases[] = {
        {"usual prefixes bound to another schema in an earlier description",
         QStringLiteral("  <rdf:Description rdf:about=\"\" xmlns:dc=\"%1\" xmlns:xmp=\"%1\" xmp:Rating=\"9\">\n"
                        "   <dc:subject>not a keyword</dc:subject>\n  </rdf:Description>\n"
                        "  <rdf:Description rdf:about=\"\" xmlns:dc=\"%2\" xmlns:xmp=\"%3\" xmp:Rating=\"1\">\n"
                        "   <dc:subject><rdf:Bag><rdf:li>old</rdf:li></rdf:Bag></dc:subject>\n  </rdf:Description>\n")
             .arg(notesUri, dcUri, xmpUri)},
        {"prefixes of the writer's choosing that a nested element binds to another schema",
         QStringLiteral("  <rdf:Description rdf:about=\"\" xmlns:k=\"%2\" xmlns:r=\"%3\" r:Rating=\"1\">\n"
                        "   <k:subject><rdf:Bag><rdf:li>old</rdf:li></rdf:Bag></k:subject>\n"
                        "   <n:Note xmlns:n=\"%1\" xmlns:k=\"%1\" xmlns:r=\"%1\">\n    <rdf:Description r:Rating=\"9\">\n"
                        "     <k:subject>not a keyword</k:subject>\n    </rdf:Description>\n   </n:Note>\n  </rdf:Description>\n")
             .arg(notesUri, dcUri, xmpUri)},
        {"usual prefixes bound to another schema where the new properties go",
         QStringLiteral("  <rdf:Description rdf:about=\"\" xmlns:dc=\"%1\" xmlns:xmp=\"%1\" xmp:Rating=\"9\">\n"
                        "   <dc:subject>not a keyword</dc:subject>\n  </rdf:Description>\n")
             .arg(notesUri)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString sidecar = path(QStringLiteral("IMG_1.XMP"));
        put(sidecar, sidecarText(c.descriptions).toUtf8());

        writeKeywordsAndStars(sidecar);

        const QString text = QString::fromUtf8(contents(sidecar));
        EXPECT_TRUE(text.contains(QStringLiteral(">not a keyword</"))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral(":Rating=\"9\""))) << "the other schema's properties stay";
        const OutsideChecks::Report report =
            OutsideChecks::exiftool({sidecar}, {QStringLiteral("XMP-dc:Subject"), QStringLiteral("XMP-xmp:Rating")}).first();
        EXPECT_EQ(report.values.value(QStringLiteral("XMP-dc:Subject")), QStringLiteral("new"));
        EXPECT_EQ(report.values.value(QStringLiteral("XMP-xmp:Rating")), QStringLiteral("4"));
        EXPECT_EQ(report.warnings.filter(QStringLiteral("Duplicate")), QStringList()) << qPrintable(text);
        const OutsideChecks::Exiv2Xmp exiv2 = OutsideChecks::exiv2Xmp(sidecar);
        EXPECT_EQ(exiv2.errors, QStringList());
        EXPECT_EQ(exiv2.values.value(QStringLiteral("Xmp.dc.subject")), QStringLiteral("new"));
        EXPECT_EQ(exiv2.values.value(QStringLiteral("Xmp.xmp.Rating")), QStringLiteral("4"));
        EXPECT_EQ(IPTC::read(text).value(QStringLiteral("Keywords")), QStringLiteral("new"));
        EXPECT_EQ(XMP::read(text, withoutLabels()).rating, 4);
    }
}

// Readers look for rdf:RDF in the RDF namespace, inside an x:xmpmeta in Adobe's: a packet
// that binds those prefixes to other namespaces holds nothing they read, and an edit of it
// would report a change that nobody sees.
TEST_F(XmpSidecar, APacketWhoseStructureReadersMissIsRefused)
{
    const QString description = QStringLiteral("  <rdf:Description rdf:about=\"\" xmlns:dc=\"%1\">\n"
                                               "   <dc:subject><rdf:Bag><rdf:li>old</rdf:li></rdf:Bag></dc:subject>\n  </rdf:Description>\n")
                                    .arg(dcUri);
    const struct
    {
        const char *name;
        QString text;
    } cases[] = {
        {"x bound to another namespace", sidecarText(description, QStringLiteral("urn:example:meta"))},
        {"rdf bound to another namespace", sidecarText(description, QStringLiteral("adobe:ns:meta/"), QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString sidecar = path(QStringLiteral("IMG_1.XMP"));
        put(sidecar, c.text.toUtf8());
        const Photo photo(path(QStringLiteral("IMG_1.CR3")), sidecar);

        for (const auto &write : std::initializer_list<std::function<void()>>{
                 [&] { IPTC::write({{QStringLiteral("Keywords"), IPTC::Value(QStringLiteral("new"))}}, photo, backupRoot()); },
                 [&] { XMP::write({4, 0, false}, sidecar, frame, withoutLabels(), backupRoot()); }}) {
            const auto error = writeError(write);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->reason(), XMP::WriteError::Reason::NotXMP);
            EXPECT_EQ(QString::fromUtf8(error->what()),
                      QStringLiteral("Left IMG_1.XMP untouched: its XMP is laid out in a way this program can't change safely."));
        }
        EXPECT_EQ(QString::fromUtf8(contents(sidecar)), c.text);
        EXPECT_FALSE(QFileInfo::exists(backupOf(sidecar)));
    }
}

// RDF lets a property name its value, a blank node, by rdf:nodeID and give it elsewhere,
// as general RDF writers do; XMP readers expect it in place. Such a packet is read, and a
// write gives it the plain form that every reader takes.
TEST_F(XmpSidecar, APacketWithBlankNodesIsReadAndWrittenInThePlainForm)
{
    const QString sidecar = path(QStringLiteral("IMG_1.XMP"));
    const QString core = QStringLiteral("http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/");
    put(sidecar, sidecarText(QStringLiteral("  <rdf:Description rdf:about=\"\" xmlns:dc=\"%1\" xmlns:xmp=\"%2\" xmlns:Iptc4xmpCore=\"%3\" xmp:Rating=\"2\">\n"
                                             "   <dc:subject rdf:nodeID=\"keywords\"/>\n   <dc:title rdf:nodeID=\"title\"/>\n"
                                             "   <Iptc4xmpCore:CreatorContactInfo rdf:nodeID=\"contact\"/>\n  </rdf:Description>\n"
                                             "  <rdf:Description rdf:nodeID=\"keywords\">\n"
                                             "   <rdf:type rdf:resource=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#Bag\"/>\n"
                                             "   <rdf:_2>first dance</rdf:_2>\n   <rdf:_1>bride</rdf:_1>\n  </rdf:Description>\n"
                                             "  <rdf:Alt rdf:nodeID=\"title\">\n   <rdf:li xml:lang=\"x-default\">First dance</rdf:li>\n  </rdf:Alt>\n"
                                             "  <rdf:Description rdf:nodeID=\"contact\" xmlns:Iptc4xmpCore=\"%3\">\n"
                                             "   <Iptc4xmpCore:CiAdrCity>Ghent</Iptc4xmpCore:CiAdrCity>\n  </rdf:Description>\n")
                                  .arg(dcUri, xmpUri, core))
                          .toUtf8());
    const Photo photo(path(QStringLiteral("IMG_1.CR3")), sidecar);
    const IPTC::Values expected{{QStringLiteral("Keywords"), QStringLiteral("bride, first dance")},
                                {QStringLiteral("Title/Object Name"), QStringLiteral("First dance")},
                                {QStringLiteral("City (Contact)"), QStringLiteral("Ghent")}};
    EXPECT_EQ(IPTC::read(photo), expected);

    IPTC::write({{QStringLiteral("Headline"), IPTC::Value(QStringLiteral("Toast"))}}, photo, backupRoot());
    XMP::write({4, 0, false}, sidecar, frame, withoutLabels(), backupRoot());

    const QString text = QString::fromUtf8(contents(sidecar));
    EXPECT_FALSE(text.contains(QStringLiteral("nodeID"))) << qPrintable(text);
    IPTC::Values written = expected;
    written.insert(QStringLiteral("Headline"), QStringLiteral("Toast"));
    EXPECT_EQ(IPTC::read(text), written);
    const OutsideChecks::Report report = OutsideChecks::exiftool(
        {sidecar}, {QStringLiteral("XMP-dc:Subject"), QStringLiteral("XMP-dc:Title"), QStringLiteral("XMP-iptcCore:CreatorCity"),
                    QStringLiteral("XMP-photoshop:Headline"), QStringLiteral("XMP-xmp:Rating")}).first();
    EXPECT_EQ(report.values.value(QStringLiteral("XMP-dc:Subject")), QStringLiteral("bride, first dance"));
    EXPECT_EQ(report.values.value(QStringLiteral("XMP-dc:Title")), QStringLiteral("First dance"));
    EXPECT_EQ(report.values.value(QStringLiteral("XMP-iptcCore:CreatorCity")), QStringLiteral("Ghent"));
    EXPECT_EQ(report.values.value(QStringLiteral("XMP-photoshop:Headline")), QStringLiteral("Toast"));
    EXPECT_EQ(report.values.value(QStringLiteral("XMP-xmp:Rating")), QStringLiteral("4"));
    const OutsideChecks::Exiv2Xmp exiv2 = OutsideChecks::exiv2Xmp(sidecar);
    EXPECT_EQ(exiv2.errors, QStringList());
    EXPECT_EQ(exiv2.values.value(QStringLiteral("Xmp.dc.subject")), QStringLiteral("bride, first dance"));
    EXPECT_EQ(exiv2.values.value(QStringLiteral("Xmp.dc.title")), QStringLiteral("lang=\"x-default\" First dance"));
    EXPECT_EQ(exiv2.values.value(QStringLiteral("Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiAdrCity")), QStringLiteral("Ghent"));
    EXPECT_EQ(exiv2.values.value(QStringLiteral("Xmp.photoshop.Headline")), QStringLiteral("Toast"));
    EXPECT_EQ(exiv2.values.value(QStringLiteral("Xmp.xmp.Rating")), QStringLiteral("4"));
}
