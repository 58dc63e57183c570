#include "KorveloCore/Selects/LightroomCatalog.h"

#include "KorveloCore/Support/AppPaths.h"
#include "tests/support/TestFiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

const QString sdkRow = QStringLiteral("SDK__") + QString::fromLatin1(AppPaths::applicationId) + QStringLiteral("_lastJob");

void run(sqlite3 *handle, const QString &sql)
{
    char *message = nullptr;
    ASSERT_EQ(sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &message), SQLITE_OK) << message;
}

// An empty catalogue as Lightroom Classic leaves one: no photos, and the rows that tie it
// to the machine, the user and our plug-in.
void makeBlank(const QString &path, int photos = 0)
{
    sqlite3 *handle = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &handle), SQLITE_OK);
    run(handle, "CREATE TABLE Adobe_images (id_local INTEGER PRIMARY KEY);"
                "CREATE TABLE Adobe_variablesTable (id_local INTEGER PRIMARY KEY, name, value);");
    for (const char *name : {"Adobe_lastScannedCatalogPath", "rocksdbIntegrityId", "Adobe_lrMobileOzUserId",
                             "Adobe_identityPlate", "AgSearchDbSessionToken", "AgMetadatahDbSessionToken",
                             "Adobe_storeProviderID", "Adobe_DBVersion", "SDK__other.plugin_state"})
        run(handle, QStringLiteral("INSERT INTO Adobe_variablesTable (name, value) VALUES ('%1', 'old');").arg(name));
    run(handle, QStringLiteral("INSERT INTO Adobe_variablesTable (name, value) VALUES ('%1', 'old');").arg(sdkRow));
    for (int photo = 0; photo < photos; ++photo)
        run(handle, "INSERT INTO Adobe_images DEFAULT VALUES;");
    sqlite3_close(handle);
}

QStringList variableNames(const QString &catalog)
{
    sqlite3 *handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(catalog).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(handle, "SELECT name, value FROM Adobe_variablesTable ORDER BY name", -1, &statement, nullptr);
    QStringList rows;
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))) + '='
                    + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1))));
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return rows;
}

LightroomClassic lightroomAt(std::optional<QString> version)
{
    LightroomClassic fake = LightroomClassic::onThisMachine();
    fake.installed = [version]() -> std::optional<LightroomClassic::Installation> {
        if (!version)
            return std::nullopt;
        return LightroomClassic::Installation{"/opt/Lightroom Classic", *version};
    };
    return fake;
}

class LightroomCatalogMaking : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        blank = folder.filePath("Blank.lrcat");
        makeBlank(blank);
        qputenv("KV_BLANK_CATALOG", QFile::encodeName(blank));
        catalogs = folder.filePath("Catalogs");
    }
    void TearDown() override { qunsetenv("KV_BLANK_CATALOG"); }

    QTemporaryDir folder;
    QString blank;
    QString catalogs;
};

TEST(LightroomCatalogVersions, CompareNumberByNumber)
{
    for (const char *later : {"15.4", "15.4.0", "15.10", "16"})
        EXPECT_TRUE(LightroomCatalog::atLeast(later, "15.4")) << later;
    for (const char *earlier : {"15.3.9", "14.5", "", "x.y"})
        EXPECT_FALSE(LightroomCatalog::atLeast(earlier, "15.4")) << earlier;
}

TEST_F(LightroomCatalogMaking, SaysWhyNoCatalogueCanBeMade)
{
    EXPECT_EQ(LightroomCatalog::unavailable(lightroomAt("15.4")), std::nullopt);
    EXPECT_EQ(LightroomCatalog::unavailable(lightroomAt("15.3")),
              "Needs Lightroom Classic 15.4 or later (this computer has 15.3). Make the catalogue in Lightroom with "
              "File \u203A New Catalog instead.");
    EXPECT_EQ(LightroomCatalog::unavailable(lightroomAt("0")),
              "Needs Lightroom Classic 15.4 or later (this computer has 0). Make the catalogue in Lightroom with "
              "File \u203A New Catalog instead.");
    EXPECT_EQ(LightroomCatalog::unavailable(lightroomAt(std::nullopt)), "Lightroom Classic isn't installed on this computer.");
    EXPECT_EQ(LightroomCatalog::unavailable(), "Lightroom Classic isn't installed on this computer.");
    qputenv("KV_BLANK_CATALOG", QFile::encodeName(folder.filePath("missing.lrcat")));
    EXPECT_EQ(LightroomCatalog::unavailable(lightroomAt("15.4")), "This copy of Korvelo has no blank catalogue to copy.");
    try {
        LightroomCatalog::make("Gala", catalogs, "/p/Gala");
        ADD_FAILURE() << "made without a blank";
    } catch (const LightroomCatalog::Failure &failure) {
        EXPECT_EQ(failure.kind(), LightroomCatalog::Failure::Kind::noBlank);
        EXPECT_EQ(failure.sentence(), "There's no blank catalogue to copy.");
    }
}

TEST_F(LightroomCatalogMaking, MakesACatalogueOfItsOwnWithItsLinkFile)
{
    TestFiles::put(catalogs + "/Gala/.Gala.making.lrcat", "left by a failed attempt");
    const QString made = LightroomCatalog::make("Gala", catalogs, "/Volumes/Work/Gala/./");
    EXPECT_EQ(made, catalogs + "/Gala/Gala.lrcat");
    EXPECT_EQ(QDir(catalogs + "/Gala").entryList(QDir::Files | QDir::Hidden), (QStringList{"Gala.lrcat", "Korvelo link.txt"}))
        << "no working copy or side files are left";
    EXPECT_EQ(TestFiles::contents(catalogs + "/Gala/Korvelo link.txt"), "project=/Volumes/Work/Gala\n");
    EXPECT_EQ(LightroomCatalog::linkedProject(made), "/Volumes/Work/Gala");
    const QStringList rows = variableNames(made);
    ASSERT_EQ(rows.size(), 3) << rows.join(", ").toStdString();
    EXPECT_EQ(rows.at(0), "Adobe_DBVersion=old");
    EXPECT_TRUE(rows.at(1).startsWith("Adobe_storeProviderID=") && rows.at(1) != "Adobe_storeProviderID=old");
    EXPECT_EQ(rows.at(2), "SDK__other.plugin_state=old") << "only our plug-in's rows go";

    const QString second = LightroomCatalog::make("Ball", catalogs, "/Volumes/Work/Ball");
    EXPECT_NE(variableNames(second).at(1), rows.at(1)) << "each copy its own identity";

    const QByteArray before = TestFiles::contents(made);
    try {
        LightroomCatalog::make("Gala", catalogs, "/elsewhere");
        ADD_FAILURE() << "made over an existing catalogue";
    } catch (const LightroomCatalog::Failure &failure) {
        EXPECT_EQ(failure.sentence(), "There's already a catalogue at " + made + ".");
    }
    EXPECT_EQ(TestFiles::contents(made), before);
    EXPECT_EQ(LightroomCatalog::linkedProject(made), "/Volumes/Work/Gala");
}

TEST_F(LightroomCatalogMaking, ABlankThatIsntEmptyOrIsntACatalogueMakesNothing)
{
    const QString used = folder.filePath("Used.lrcat");
    makeBlank(used, 1);
    const QString text = folder.filePath("Text.lrcat");
    TestFiles::put(text, "not a database at all");
    const QString bare = folder.filePath("Bare.lrcat");
    sqlite3 *handle = nullptr;
    sqlite3_open(QFile::encodeName(bare).constData(), &handle);
    run(handle, "CREATE TABLE Adobe_images (id_local INTEGER PRIMARY KEY);");
    sqlite3_close(handle);
    const QList<QPair<QString, QString>> cases = {
        {used, "Couldn't make the catalogue: the blank catalogue isn't empty"},
        {text, "Couldn't make the catalogue: the blank catalogue isn't empty"},
        {bare, "Couldn't make the catalogue: no such table: Adobe_variablesTable"},
    };
    for (const auto &[source, message] : cases) {
        qputenv("KV_BLANK_CATALOG", QFile::encodeName(source));
        try {
            LightroomCatalog::make("Gala", catalogs, "/p/Gala");
            ADD_FAILURE() << source.toStdString();
        } catch (const LightroomCatalog::Failure &failure) {
            EXPECT_EQ(failure.sentence(), message);
        }
        EXPECT_FALSE(QFile::exists(catalogs + "/Gala/Gala.lrcat")) << source.toStdString();
    }
}

TEST(LightroomCatalogLink, ReadsTheFirstProjectLine)
{
    QTemporaryDir folder;
    const QString catalog = folder.filePath("Gala.lrcat");
    EXPECT_EQ(LightroomCatalog::linkedProject(catalog), std::nullopt);
    TestFiles::put(folder.filePath("Korvelo link.txt"), "made=today\n\nproject=/Volumes/Work/Gala\nproject=/other\n");
    EXPECT_EQ(LightroomCatalog::linkedProject(catalog), "/Volumes/Work/Gala");
    TestFiles::put(folder.filePath("Korvelo link.txt"), "nothing here\n");
    EXPECT_EQ(LightroomCatalog::linkedProject(catalog), std::nullopt);
    TestFiles::put(folder.filePath("Korvelo link.txt"), "project=\n");
    EXPECT_EQ(LightroomCatalog::linkedProject(catalog), "");
}

class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

TEST(LightroomCatalogOpening, GoesToLightroomOrTheDesktopsChoice)
{
    OpenedUrls desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    QStringList inLightroom;
    LightroomClassic installed = lightroomAt("15.4");
    installed.open = [&](const QString &file) { inLightroom.append(file); };
    LightroomCatalog::open("/c/Gala.lrcat", installed);
    LightroomCatalog::open("/c/Ball.lrcat", lightroomAt(std::nullopt));
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(inLightroom, QStringList{"/c/Gala.lrcat"});
    EXPECT_EQ(desktop.urls, QList<QUrl>{QUrl::fromLocalFile("/c/Ball.lrcat")});
}

} // namespace

#include "LightroomCatalogTests.moc"
