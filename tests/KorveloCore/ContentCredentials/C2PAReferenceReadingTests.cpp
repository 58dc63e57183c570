#include "KorveloCore/ContentCredentials/Provenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every signed sample file, read as we read it, against another reader's verdict on it:
// the state and the status codes of the active manifest, the failures found in its
// ingredients' manifests and the manifest count, one line of wasm-readings.jsonl a file.

namespace {

QDir samples()
{
    return QDir(QStringLiteral(KORVELO_C2PA_SAMPLES));
}

QList<QJsonObject> readings()
{
    QFile file(samples().filePath(QStringLiteral("wasm-readings.jsonl")));
    QList<QJsonObject> rows;
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            rows.append(QJsonDocument::fromJson(line).object());
    }
    return rows;
}

// The other reader judges against trust lists that differ from ours: it checks the
// time-stamp authority against a list of authorities, and the credentials of identity
// assertions against a list of their own, where our reader asks neither. Its codes for
// those lists are set aside; every other code must be the same.
bool isOwnTrustListCode(const QString &code)
{
    return code.startsWith(QLatin1String("timeStamp.untrusted")) || code.startsWith(QLatin1String("timeStamp.trusted"))
        || code.startsWith(QLatin1String("cawg."));
}

// The codes compared: each once, in a fixed order (the readers list them in the order
// they check).
QStringList compared(const QStringList &codes)
{
    QStringList kept;
    for (const QString &code : codes) {
        if (!isOwnTrustListCode(code) && !kept.contains(code))
            kept.append(code);
    }
    kept.sort();
    return kept;
}

QStringList texts(const QJsonValue &array)
{
    QStringList found;
    for (const QJsonValue &value : array.toArray())
        found.append(value.toString());
    return found;
}

// The other reader's validation state for our verdict.
QString validationState(Provenance::State state)
{
    switch (state) {
    case Provenance::State::trusted:
    case Provenance::State::interim:
        return QStringLiteral("Trusted");
    case Provenance::State::untrusted:
        return QStringLiteral("Valid");
    case Provenance::State::invalid:
        return QStringLiteral("Invalid");
    case Provenance::State::none:
    case Provenance::State::unreadable:
        break;
    }
    return Provenance::toString(state);
}

class C2PAReferenceReading : public ::testing::TestWithParam<QJsonObject>
{
};

} // namespace

TEST_P(C2PAReferenceReading, AgreesOnTheActiveManifest)
{
    const QJsonObject row = GetParam();
    const QString name = row[QLatin1String("file")].toString();

    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    ASSERT_TRUE(QFile::copy(samples().filePath(name), path));
    const Provenance::Report report = Provenance::read(path);
    // A store the other reader refuses whole (a draft's) is never judged on its contents.
    if (row.contains(QLatin1String("error"))) {
        EXPECT_EQ(row[QLatin1String("error")].toString(), QStringLiteral("PrereleaseError"));
        EXPECT_TRUE(report.prerelease) << report.json.toStdString();
        EXPECT_TRUE(report.failures.isEmpty()) << report.json.toStdString();
        return;
    }
    EXPECT_EQ(validationState(report.state), row[QLatin1String("state")].toString()) << report.json.toStdString();
    EXPECT_EQ(compared(report.failures), compared(texts(row[QLatin1String("failure")])));
    EXPECT_EQ(compared(report.informational), compared(texts(row[QLatin1String("informational")])));
    EXPECT_EQ(compared(report.ingredientFailures), compared(texts(row[QLatin1String("ingFail")])));
    EXPECT_EQ(report.history, row[QLatin1String("count")].toInteger());
}

INSTANTIATE_TEST_SUITE_P(Samples, C2PAReferenceReading, ::testing::ValuesIn(readings()),
                         [](const ::testing::TestParamInfo<QJsonObject> &info) {
                             QString name = info.param[QLatin1String("file")].toString();
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
                             return name.toStdString();
                         });

TEST(C2PAReferenceReadings, CoverEverySignedSample)
{
    QStringList read;
    for (const QJsonObject &row : readings())
        read.append(row[QLatin1String("file")].toString());
    const QStringList files =
        samples().entryList(QDir::Files).filter(QRegularExpression(QStringLiteral("\\.(jpe?g|png|webp|tiff?|dng|mp4|mov|heic|heif|avif)$"),
                                                                   QRegularExpression::CaseInsensitiveOption));
    EXPECT_FALSE(files.isEmpty());
    for (const QString &file : files)
        EXPECT_TRUE(read.contains(file)) << file.toStdString() << " has no reading to compare with";
}
