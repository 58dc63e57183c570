#include "KorveloCore/Selects/LightroomLink.h"

#include "tests/support/ImageFiles.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimeZone>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using LightroomLink::Settings;

const QDateTime now = QDateTime(QDate(2026, 6, 14), QTime(12, 0), Qt::UTC);

class LightroomLinkFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        QDir(LightroomLink::folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(LightroomLink::folder()));
    }
    void TearDown() override { QDir(LightroomLink::folder()).removeRecursively(); }

    static QStringList jobs()
    {
        return QDir(LightroomLink::jobsFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // The job's lines as the plug-in reads them: names ending ".job" that don't begin with
    // ".", each line split at its first "=", in a few lines of the plug-in's own language.
    static QString readByThePlugin(const QString &name)
    {
        const QString reader = QStringLiteral(R"(
local name = arg[1]
if name:sub(1, 1) == "." or name:sub(-4) ~= ".job" then print("skipped") return end
for line in io.lines(arg[2]) do
  local equals = line:find("=", 1, true)
  print(line:sub(1, equals - 1) .. " -> " .. line:sub(equals + 1))
end)");
        QProcess lua;
        lua.start(QStringLiteral("lua5.1"), {QStringLiteral("-"), name, LightroomLink::jobsFolder() + u'/' + name});
        lua.write(reader.toUtf8());
        lua.closeWriteChannel();
        lua.waitForFinished();
        return QString::fromUtf8(lua.readAllStandardOutput());
    }
};

struct SeenCase
{
    const char *report;
    std::optional<qint64> ageInMsecs; // absent: no seen
    bool open;
};

TEST(LightroomLinkReport, ReadsEachKeyAsThePluginWritesIt)
{
    const Settings read = LightroomLink::readSettings("preset=Warm\npreset=\npreset=Cool\n\ndefault=A=B\ndefault=Mono\n"
                                                      "exportPreset=\ncatalog=\nlinked=\nlinked=/p/Gala\n"
                                                      "developPreset=\nPreset=Ignored\npreset =Ignored\nno equals\n"
                                                      "seen=1781438400.5\n");
    EXPECT_EQ(read.presets, (QStringList{"Warm", "Cool"}));
    EXPECT_EQ(read.defaultPreset, "Mono");
    EXPECT_EQ(read.exportPreset, std::nullopt);
    EXPECT_EQ(read.catalog, "") << "an empty catalog is empty, not absent";
    EXPECT_EQ(read.linked, (QStringList{"", "/p/Gala"}));
    EXPECT_EQ(read.developPresets, QStringList{""});
    EXPECT_EQ(read.seen, QDateTime::fromMSecsSinceEpoch(1781438400500, Qt::UTC));
    EXPECT_EQ(LightroomLink::readSettings("default=A=B").defaultPreset, "A=B");
}

TEST(LightroomLinkReport, IsOpenForNinetySecondsAfterItsSeenTime)
{
    const auto report = [](const QString &seen) { return LightroomLink::readSettings(("seen=" + seen).toUtf8()); };
    const auto secondsBefore = [](double seconds) {
        return QString::number(double(now.toMSecsSinceEpoch()) / 1000.0 - seconds, 'f', 3);
    };
    EXPECT_TRUE(report(secondsBefore(89.9)).lightroomOpen(now));
    EXPECT_FALSE(report(secondsBefore(90)).lightroomOpen(now));
    EXPECT_TRUE(report(secondsBefore(-10)).lightroomOpen(now)) << "a report from the future";
    EXPECT_FALSE(Settings().lightroomOpen(now));
    for (const char *unreadable : {"inf", "-inf", "nan", "1e400", "soon", ""})
        EXPECT_EQ(report(unreadable).seen, std::nullopt) << unreadable;
    EXPECT_EQ(LightroomLink::readSettings(("seen=" + secondsBefore(1) + "\nseen=x").toUtf8()).seen, std::nullopt)
        << "a later unreadable seen wins";
    EXPECT_EQ(LightroomLink::readSettings("preset=Warm\xff\nseen=1"), Settings()) << "not UTF-8";
    EXPECT_EQ(LightroomLink::readSettings("preset=A\rpreset=B").presets, QStringList{"A\rpreset=B"})
        << "lines end at line feeds only";
}

TEST_F(LightroomLinkFolder, AMissingOrHugeReportIsEmpty)
{
    EXPECT_EQ(LightroomLink::settings(), Settings());
    TestFiles::put(LightroomLink::folder() + "/settings.txt", "preset=Warm\n" + QByteArray(50 << 20, 'x'));
    EXPECT_EQ(LightroomLink::settings(), Settings());
    TestFiles::put(LightroomLink::folder() + "/settings.txt", "preset=Warm\n");
    EXPECT_EQ(LightroomLink::settings().presets, QStringList{"Warm"});
}

TEST_F(LightroomLinkFolder, JobsAreSortedLinesThePluginReadsBack)
{
    EXPECT_EQ(LightroomLink::waiting(), 0) << "no jobs folder";
    const LightroomLink::Written written = LightroomLink::write(
        {{"projectName", "Gala\nnight"}, {"kind", "batch"}, {"collection", "Batches/Batch3"}, {"catalog", "a=b\rc"}},
        {"/p/Gala/RAWS/Selects/../Selects/A.CR3", "/p/Gala/RAWS/Selects/B\nmake=evil.CR3"}, {"Gala/01\nKeynote"});
    EXPECT_TRUE(written.placed) << written.reason.toStdString();
    EXPECT_EQ(written.leftOut, QStringList{"/p/Gala/RAWS/Selects/B\nmake=evil.CR3"}) << "a path with a line break is refused";
    const QStringList names = jobs();
    ASSERT_EQ(names.size(), 1) << "no hidden file left behind";
    EXPECT_TRUE(QRegularExpression(R"(^\d+\.\d{3}-[0-9A-F]{6}\.job$)").match(names.first()).hasMatch()) << names.first().toStdString();
    EXPECT_EQ(readByThePlugin(names.first()),
              "catalog -> a=b c\ncollection -> Batches/Batch3\nkind -> batch\nprojectName -> Gala night\n"
              "file -> /p/Gala/RAWS/Selects/A.CR3\nmake -> Gala/01 Keynote\n");
    EXPECT_TRUE(TestFiles::contents(LightroomLink::jobsFolder() + '/' + names.first()).endsWith('\n'));

    LightroomLink::write({{"kind", "collections"}}, {}, {});
    TestFiles::put(LightroomLink::jobsFolder() + "/.1.000-ABCDEF.job", "kind=hidden");
    TestFiles::put(LightroomLink::jobsFolder() + "/notes.txt", "");
    EXPECT_EQ(LightroomLink::waiting(), 2);
    EXPECT_EQ(readByThePlugin(".1.000-ABCDEF.job"), "skipped\n");
}

TEST_F(LightroomLinkFolder, AJobThatCantBeWrittenSaysSoAndLeavesNothingVisible)
{
    ASSERT_TRUE(QDir().mkpath(LightroomLink::jobsFolder()));
    // Immutable: no new names in it, even for root.
    const ImmutableFile locked(LightroomLink::jobsFolder());
    if (!locked.isSet())
        GTEST_SKIP() << "this file system can't make a folder immutable";
    const LightroomLink::Written written = LightroomLink::write({{"kind", "collections"}}, {}, {});
    EXPECT_FALSE(written.placed);
    EXPECT_FALSE(written.reason.isEmpty());
    EXPECT_EQ(LightroomLink::waiting(), 0);
}

TEST_F(LightroomLinkFolder, ACollectionsJobNamesEveryDeliveryCollectionUnderTheTopSet)
{
    Project gala;
    gala.name = "Gala";
    gala.folder = "/Volumes/Work/Gala_14-Jun-2025";
    gala.firstDay = QDate(2025, 6, 14).startOfDay();
    gala.deliveryCollections = QStringList{"Day 1", "Keynote", "Day 2", "Awards/Gala"};
    ASSERT_TRUE(LightroomLink::sendCollections(gala).placed);
    EXPECT_EQ(readByThePlugin(jobs().first()),
              "collection -> Gala_14-Jun-2025\nkind -> collections\nproject -> /Volumes/Work/Gala_14-Jun-2025\n"
              "projectName -> Gala\nmake -> Gala_14-Jun-2025/Day 1 - 14th/01_Gala_Keynote\n"
              "make -> Gala_14-Jun-2025/Day 2 - 15th/01_Gala_Awards-Gala\n");
}

struct BatchCase
{
    const char *selects;
    qint64 days;
    bool photographerFirst;
    std::optional<QStringList> levels;
};

TEST(LightroomLinkBatches, NameTheCollectionOfABatchOfSelects)
{
    const QList<BatchCase> cases = {
        {"/Volumes/Work/Gala/RAWS/Day 2/03 Keynote/Selects", 3, false, QStringList{"Batches", "Day 2", "Batch3"}},
        {"/Volumes/Work/Gala/RAWS/Day 1/03 Keynote/Selects", 1, false, QStringList{"Batches", "Batch3"}},
        {"/Volumes/Work/Gala/RAWS/Keynote/Selects", 2, false, QStringList{"Batches", "Keynote"}},
        {"/Volumes/Work/Gala/RAWS/Day 2/Selects", 2, false, std::nullopt},
        {"/Volumes/Work/Gala/RAWS/Day 2/Anna/01/Selects", 2, true, QStringList{"Batches", "Day 2", "Anna", "Batch1"}},
        {"/Volumes/Work/Gala/RAWS/Day 2/Anna/Selects", 2, true, QStringList{"Batches", "Day 2", "Anna"}},
        {"/Volumes/Other/Selects", 2, false, std::nullopt},
        {"/Volumes/Work/Gala/RAWS/007/Selects", 1, false, QStringList{"Batches", "Batch7"}},
        {"/Volumes/Work/Gala/RAWS/99999999999999999999 Big/Selects", 1, false,
         QStringList{"Batches", "99999999999999999999 Big"}},
    };
    for (const BatchCase &c : cases) {
        Project gala;
        gala.folder = "/Volumes/Work/Gala";
        gala.rawsAndFinals = true;
        gala.days = c.days;
        gala.photographerFirst = c.photographerFirst;
        EXPECT_EQ(LightroomLink::batchCollection(c.selects, gala), c.levels) << c.selects;
    }
}

TEST(LightroomLinkBatches, AWeddingBatchGoesToItsShootsFirstPass)
{
    Project season;
    season.folder = "/Volumes/Work/Weddings 2026";
    season.wedding = true;
    Project::Shoot shoot;
    shoot.date = QDate(2026, 6, 14).startOfDay();
    shoot.clients = "Ana & Ben";
    shoot.kind = "Wedding";
    season.shoots = QList<Project::Shoot>{shoot};
    const QString selects = season.raws() + '/' + shoot.folderName() + "/Selects";
    EXPECT_EQ(LightroomLink::batchCollection(selects, season),
              (QStringList{"Weddings 2026", Project::weddingSetName(shoot), "1st Pass"}));
    EXPECT_EQ(LightroomLink::batchCollection(season.raws() + "/Someone else/Selects", season), std::nullopt);
}

} // namespace
