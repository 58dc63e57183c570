#include "KorveloCore/Previews/SidecarEdits.h"

#include "Platform/Settings/Defaults.h"
#include "tests/support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray sidecarText(const QByteArray &attributes, const QByteArray &elements = {})
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\" "
           + attributes + ">" + elements + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

const QByteArray bookkeeping = R"(crs:Version="15.0" crs:ProcessVersion="11.0" crs:RawFileName="A.CR3")";

class SidecarEditsTest : public testing::Test
{
protected:
    void SetUp() override { QDir(SidecarEdits::cacheFolder()).removeRecursively(); }
    void TearDown() override
    {
        SidecarEdits::setConverter(std::nullopt);
        QDir(SidecarEdits::cacheFolder()).removeRecursively();
    }

    // A RAW with its sidecar holding `attributes`.
    QString edited(const QString &name, const QByteArray &attributes, const QByteArray &elements = {})
    {
        const QString raw = temp.filePath(name);
        TestFiles::put(raw, "raw bytes of " + name.toUtf8());
        TestFiles::put(QFileInfo(raw).path() + u'/' + QFileInfo(raw).completeBaseName() + QStringLiteral(".xmp"),
                       sidecarText(attributes, elements));
        return raw;
    }

    // A stand-in converter: a script that does what `body` says with the folder ($7) and
    // the RAW ($8), and notes its arguments.
    void installConverter(const QByteArray &body)
    {
        const QString script = temp.filePath(QStringLiteral("converter.sh"));
        TestFiles::put(script, "#!/bin/sh\necho \"$@\" > '" + temp.filePath(QStringLiteral("arguments")).toUtf8() + "'\n" + body + "\n");
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
        SidecarEdits::setConverter(script);
    }

    static void setModified(const QString &path, int seconds)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(1'700'000'000 + seconds), QFileDevice::FileModificationTime));
    }

    static int workFolders() { return int(QDir(QDir::tempPath()).entryList({QStringLiteral("kv-edits-*")}, QDir::Dirs).size()); }

    QTemporaryDir temp;
};

TEST_F(SidecarEditsTest, OnlySidecarsWithDevelopSettingsQualify)
{
    const struct
    {
        const char *name;
        QByteArray attributes;
        QByteArray elements;
        bool qualifies;
    } cases[] = {
        {"bookkeeping only", bookkeeping, {}, false},
        {"has settings", bookkeeping + R"( crs:HasSettings="True")", {}, true},
        {"exposure", bookkeeping + R"( crs:Exposure2012="+0.35")", {}, true},
        {"exposure as an element", bookkeeping, "<crs:Exposure2012>+0.35</crs:Exposure2012>", true},
    };
    for (const auto &row : cases)
        EXPECT_EQ(SidecarEdits::hasEdits(edited(QStringLiteral("A.CR3"), row.attributes, row.elements)), row.qualifies) << row.name;

    const QString attribute = *SidecarEdits::settings(*SidecarEdits::sidecar(edited(QStringLiteral("B.NEF"), bookkeeping + R"( crs:Exposure2012="+0.35")")));
    const QString element = *SidecarEdits::settings(*SidecarEdits::sidecar(edited(QStringLiteral("C.NEF"), bookkeeping, "<crs:Exposure2012>+0.35</crs:Exposure2012>")));
    EXPECT_EQ(attribute, element);

    EXPECT_FALSE(SidecarEdits::hasEdits(edited(QStringLiteral("D.dng"), R"(crs:HasSettings="True")"))) << "a DNG carries its own";
    const QString latin1 = edited(QStringLiteral("E.CR3"), {});
    TestFiles::put(temp.filePath(QStringLiteral("E.xmp")), "crs:Exposure2012=\"caf\xE9\"");
    EXPECT_FALSE(SidecarEdits::hasEdits(latin1)) << "not UTF-8";

    const QString both = edited(QStringLiteral("F.CR3"), R"(crs:HasSettings="True")");
    TestFiles::put(temp.filePath(QStringLiteral("F.XMP")), sidecarText(bookkeeping));
    EXPECT_EQ(SidecarEdits::sidecar(both), temp.filePath(QStringLiteral("F.xmp")));
    EXPECT_FALSE(Defaults::standard().boolValue(SidecarEdits::enabledKey).has_value());
    EXPECT_FALSE(SidecarEdits::enabled());
}

TEST_F(SidecarEditsTest, TheCacheNameFollowsThePhotoAndItsSettingsNotTheirOrder)
{
    const QByteArray settings = R"(crs:Exposure2012="+0.35" crs:Contrast2012="+10")";
    const QString raw = edited(QStringLiteral("Day 1/A.CR3"), settings);
    setModified(raw, 0);
    const std::optional<QString> first = SidecarEdits::cacheFile(raw);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->startsWith(SidecarEdits::cacheFolder() + u'/'));
    EXPECT_TRUE(QFileInfo(*first).fileName().contains(QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\.dng$"))));
    EXPECT_NE(SidecarEdits::cacheFile(edited(QStringLiteral("Day 2/A.CR3"), settings)), first) << "same name elsewhere";

    edited(QStringLiteral("Day 1/A.CR3"), R"(crs:Contrast2012="+10" crs:Exposure2012="+0.35")");
    setModified(raw, 0);
    EXPECT_EQ(SidecarEdits::cacheFile(raw), first) << "reordered";
    setModified(raw, 1);
    EXPECT_NE(SidecarEdits::cacheFile(raw), first) << "touched";
    edited(QStringLiteral("Day 1/A.CR3"), R"(crs:Exposure2012="+0.40" crs:Contrast2012="+10")");
    setModified(raw, 0);
    EXPECT_NE(SidecarEdits::cacheFile(raw), first) << "another develop value";
    EXPECT_EQ(SidecarEdits::cacheFile(edited(QStringLiteral("G.CR3"), bookkeeping)), std::nullopt);
}

TEST_F(SidecarEditsTest, TheConverterWritesIntoItsOwnFolderAndOnlyAFinishedDngIsKept)
{
    const QString raw = edited(QStringLiteral("A.CR3"), R"(crs:Exposure2012="+0.35")");
    EXPECT_FALSE(SidecarEdits::available());
    EXPECT_EQ(SidecarEdits::convert(raw), std::nullopt);

    const int before = workFolders();
    const struct
    {
        const char *name;
        QByteArray body;
        bool converted;
    } cases[] = {
        {"fails", "exit 3", false},
        {"writes nothing", "exit 0", false},
        {"writes a DNG", "printf 'converted' > \"$7/A.DNG\"", true},
    };
    for (const auto &row : cases) {
        installConverter(row.body);
        ASSERT_TRUE(SidecarEdits::available());
        const std::optional<QString> converted = SidecarEdits::convert(raw);
        EXPECT_EQ(converted.has_value(), row.converted) << row.name;
        EXPECT_EQ(workFolders(), before) << row.name;
    }
    EXPECT_EQ(SidecarEdits::cached(raw), SidecarEdits::cacheFile(raw));
    EXPECT_EQ(TestFiles::contents(*SidecarEdits::cached(raw)), "converted");
    const QStringList arguments = QString::fromUtf8(TestFiles::contents(temp.filePath(QStringLiteral("arguments")))).trimmed().split(u' ');
    ASSERT_EQ(arguments.size(), 8);
    EXPECT_EQ(arguments.first(6), QStringList({"-c", "-p2", "-lossy", "-side", "4096", "-d"}));
    EXPECT_TRUE(arguments.at(6).startsWith(QDir::tempPath() + QStringLiteral("/kv-edits-")));
    EXPECT_EQ(arguments.at(7), raw);
}

TEST_F(SidecarEditsTest, TrimmingDropsTheOldestWhileTheCacheIsOverItsLimit)
{
    const QString folder = SidecarEdits::cacheFolder();
    const QStringList names{"old.dng", "middle.dng", "new.dng"};
    for (int i = 0; i < 3; ++i) {
        TestFiles::put(folder + u'/' + names[i], QByteArray(100 * (i + 1), 'x'));
        setModified(folder + u'/' + names[i], i * 60);
    }
    const auto left = [&] { return QDir(folder).entryList(QDir::Files, QDir::Size | QDir::Reversed); };
    SidecarEdits::trim(600);
    EXPECT_EQ(left(), names) << "exactly at the limit";
    SidecarEdits::trim(599);
    EXPECT_EQ(left(), QStringList({"middle.dng", "new.dng"}));
    SidecarEdits::trim(300);
    EXPECT_EQ(left(), QStringList({"new.dng"}));
}

} // namespace
