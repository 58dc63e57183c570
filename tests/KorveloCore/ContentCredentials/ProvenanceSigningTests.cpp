#include "KorveloCore/ContentCredentials/Provenance.h"
#include "KorveloCore/ContentCredentials/ProvenanceSigning.h"
#include "Platform/Errors/Error.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Signing a written export with the run's own identity, read back by our reader.
namespace {

class ProvenanceSigning : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("KV_C2PA_EPHEMERAL", ""); }
    void TearDown() override { qunsetenv("KV_C2PA_EPHEMERAL"); }

    QString jpeg(const QString &name) { return Fixtures::writeJpeg(dir.path(), name); }

    QString sample(const char *name)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile::copy(QDir(QStringLiteral(KORVELO_C2PA_SAMPLES)).filePath(QString::fromLatin1(name)), path);
        return path;
    }

    // The active manifest's actions: each name, and whether it says a person edited.
    static QStringList actionsOf(const Provenance::Report &report)
    {
        const QJsonObject store = QJsonDocument::fromJson(report.json.toUtf8()).object();
        const QJsonObject active = store[QLatin1String("manifests")][store[QLatin1String("active_manifest")].toString()].toObject();
        QStringList found;
        for (const QJsonValue &assertion : active[QLatin1String("assertions")].toArray()) {
            for (const QJsonValue &action : assertion[QLatin1String("data")][QLatin1String("actions")].toArray())
                found.append(action[QLatin1String("action")].toString() + (action.toObject().contains(QLatin1String("digitalSourceType")) ? QStringLiteral("+") : QString()));
        }
        return found;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ProvenanceSigning, TheEditsBecomeActionsInTheirOrderAfterOpeningTheSource)
{
    Provenance::Edits everything{true, true, true, true, true, true, true, true, true, {}};
    Provenance::Edits convertedAndResized;
    convertedAndResized.converted = convertedAndResized.resized = true;
    Provenance::Edits onlyFields;
    onlyFields.fields.insert(QStringLiteral("dc:creator"), QStringLiteral("Ann Smith"));
    const struct
    {
        const char *name;
        Provenance::Edits edits;
        QStringList actions;
    } cases[] = {
        {"nothing changed", {}, {QStringLiteral("c2pa.opened")}},
        {"converted and resized", convertedAndResized,
         {QStringLiteral("c2pa.opened"), QStringLiteral("c2pa.converted"), QStringLiteral("c2pa.resized.proportional")}},
        {"only carried fields", onlyFields, {QStringLiteral("c2pa.opened"), QStringLiteral("c2pa.edited.metadata")}},
        {"everything", everything,
         {QStringLiteral("c2pa.opened"), QStringLiteral("c2pa.converted"), QStringLiteral("c2pa.cropped+"), QStringLiteral("c2pa.orientation+"),
          QStringLiteral("c2pa.resized.proportional"), QStringLiteral("c2pa.adjustedColor+"), QStringLiteral("c2pa.filtered+"),
          QStringLiteral("c2pa.addedText+"), QStringLiteral("c2pa.placed"), QStringLiteral("c2pa.edited.metadata")}},
    };
    const QString source = jpeg(QStringLiteral("photo.jpg"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = jpeg(QStringLiteral("export.jpg"));
        Provenance::sign(target, source, c.edits, QStringLiteral("2.1"));
        const Provenance::Report report = Provenance::read(target);
        EXPECT_EQ(report.state, Provenance::State::untrusted) << report.json.toStdString();
        EXPECT_EQ(actionsOf(report), c.actions);
        EXPECT_EQ(report.actions.value(0), QStringLiteral("opened (Korvelo)"));
        EXPECT_EQ(report.ingredients, QStringList{QStringLiteral("photo.jpg (parent of)")});
        EXPECT_EQ(report.generator, QStringLiteral("Korvelo 2.1"));
        QFile::remove(target);
    }
}

TEST_F(ProvenanceSigning, FilesItCantSignAreRefusedAndLeftAsTheyWere)
{
    const QString png = dir.filePath(QStringLiteral("export.png"));
    QImage(8, 8, QImage::Format_RGB32).save(png);
    const QString raw = dir.filePath(QStringLiteral("photo.cr3"));
    TestFiles::put(raw, "not really a raw file");
    const struct
    {
        QString target;
        QString source;
    } cases[] = {{png, jpeg(QStringLiteral("photo.jpg"))}, {jpeg(QStringLiteral("fromraw.jpg")), raw}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const QByteArray before = TestFiles::contents(c.target);
        try {
            Provenance::sign(c.target, c.source, {}, QStringLiteral("dev"));
            ADD_FAILURE() << "signed";
        } catch (const Korvelo::Error &error) {
            EXPECT_TRUE(error.sentence().startsWith(QFileInfo(c.target).fileName() + QStringLiteral(": Content Credentials can only be added to")))
                << error.sentence().toStdString();
        }
        EXPECT_EQ(TestFiles::contents(c.target), before);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter(QRegularExpression(QStringLiteral("^\\."))), QStringList());
}

TEST_F(ProvenanceSigning, ASourcesOwnCredentialsTravelInItsIngredient)
{
    const QString fromGood = jpeg(QStringLiteral("from-c.jpg"));
    Provenance::sign(fromGood, sample("C.jpg"), {}, QStringLiteral("dev"));
    const Provenance::Report good = Provenance::read(fromGood);
    EXPECT_EQ(good.state, Provenance::State::untrusted) << good.json.toStdString();
    EXPECT_EQ(good.history, 2);
    EXPECT_EQ(good.ingredients, QStringList{QStringLiteral("C.jpg (parent of)")});
    EXPECT_EQ(good.ingredientFailures, QStringList());

    const QString fromAltered = jpeg(QStringLiteral("from-xca.jpg"));
    Provenance::sign(fromAltered, sample("XCA.jpg"), {}, QStringLiteral("dev"));
    const Provenance::Report altered = Provenance::read(fromAltered);
    // The export itself is intact; what broke is the photo it was made from.
    EXPECT_EQ(altered.state, Provenance::State::untrusted);
    QStringList told;
    for (const QString &problem : altered.problems)
        told.append(Provenance::Report::plain(problem));
    EXPECT_EQ(told.filter(QStringLiteral("an earlier version's credentials don't check out (the picture was changed")).size(), 1)
        << told.join(u'\n').toStdString();
}

TEST_F(ProvenanceSigning, ASourceWithDamagedCredentialsLeavesTheExportUnsignedSayingWhy)
{
    QByteArray damaged = TestFiles::contents(sample("C.jpg"));
    damaged[damaged.indexOf("jumb") + 6] = char(0x7F); // the store's description box's length
    const QString source = dir.filePath(QStringLiteral("damaged.jpg"));
    TestFiles::put(source, damaged);
    const QString target = jpeg(QStringLiteral("export.jpg"));
    const QByteArray before = TestFiles::contents(target);
    try {
        Provenance::sign(target, source, {}, QStringLiteral("dev"));
        ADD_FAILURE() << "signed";
    } catch (const Korvelo::Error &error) {
        EXPECT_EQ(error.sentence(), QStringLiteral("the photo's own Content Credentials are damaged, so its history can't be carried along"));
    }
    EXPECT_EQ(TestFiles::contents(target), before);
}
