/*
 * Checks an upload connection's defaults, its JSON form and the list of connections kept in the
 * settings. Damaged lists are written straight into the settings, since saving through the class
 * would write only records that read back. Reading is all or nothing, and saving over a list that
 * didn't read first copies the old bytes to another key.
 */
#include "KorveloCore/Delivery/UploadConnection.h"

#include "Platform/Settings/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

const QString key = QStringLiteral("uploadConnections");

// Port, kind and passive mode all differ from a new connection's, so a field lost on the way to
// JSON and back can't hide behind its default.
QJsonObject goodRecord()
{
    UploadConnection connection;
    connection.name = QStringLiteral("Agency");
    connection.kind = UploadConnection::Kind::ftps;
    connection.host = QStringLiteral("ftp.example.com");
    connection.port = 2121;
    connection.user = QStringLiteral("anna");
    connection.folder = QStringLiteral("/in/{Year}");
    connection.passive = false;
    return connection.toJson();
}

void storeConnections(const QJsonArray &records)
{
    Defaults::standard().setValue(key, QJsonDocument(records).toJson(QJsonDocument::Compact));
}

} // namespace

TEST(UploadConnection, ANewConnectionEncodesWithoutAPortAndDecodesEqual)
{
    const UploadConnection connection;
    const QJsonObject json = connection.toJson();
    // A port that isn't set is left out of the record, and that is why a record without one still
    // reads.
    EXPECT_FALSE(json.contains(QStringLiteral("port")));
    EXPECT_EQ(json.value(QStringLiteral("kind")).toString(), QStringLiteral("SFTP"));
    EXPECT_EQ(json.value(QStringLiteral("folder")).toString(), QStringLiteral("/"));
    EXPECT_EQ(json.value(QStringLiteral("name")).toString(), QStringLiteral("New connection"));
    EXPECT_TRUE(json.value(QStringLiteral("passive")).toBool());
    // A UUID without braces: 32 digits and four hyphens.
    EXPECT_EQ(json.value(QStringLiteral("id")).toString().size(), 36);
    EXPECT_EQ(UploadConnection::fromJson(json), connection);
    const QJsonObject everyField = goodRecord();
    EXPECT_EQ(UploadConnection::fromJson(everyField)->toJson(), everyField);
}

TEST(UploadConnection, DefaultPortsAre21ForBothFtpKindsAnd22ForSftp)
{
    UploadConnection connection;
    const std::pair<UploadConnection::Kind, int> expected[] = {
        {UploadConnection::Kind::ftp, 21}, {UploadConnection::Kind::ftps, 21}, {UploadConnection::Kind::sftp, 22}};
    for (const auto &[kind, port] : expected) {
        connection.kind = kind;
        EXPECT_EQ(connection.defaultPort(), port) << UploadConnection::toString(kind).toStdString();
    }
    EXPECT_EQ(UploadConnection::toString(UploadConnection::Kind::ftps), QStringLiteral("FTPS (FTP over TLS)"));
}

TEST(UploadConnection, OneRecordThatDoesNotReadEmptiesTheWholeList)
{
    const QStringList required = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("kind"), QStringLiteral("host"),
                                  QStringLiteral("user"), QStringLiteral("folder"), QStringLiteral("passive")};
    for (const QString &missing : required) {
        QJsonObject bad = goodRecord();
        bad.remove(missing);
        // The good record comes first, so an empty result shows that the bad one took it along.
        storeConnections({goodRecord(), bad});
        EXPECT_TRUE(UploadConnection::saved().isEmpty()) << missing.toStdString();
    }
    QJsonObject unknownKind = goodRecord();
    unknownKind.insert(QStringLiteral("kind"), QStringLiteral("WebDAV"));
    storeConnections({goodRecord(), unknownKind});
    EXPECT_TRUE(UploadConnection::saved().isEmpty());

    QJsonObject noPort = goodRecord();
    noPort.remove(QStringLiteral("port"));
    storeConnections({goodRecord(), noPort});
    EXPECT_EQ(UploadConnection::saved().size(), 2);
}

// The list that read as empty still held the user's other connections: saving the
// dialog's list keeps it under a dated key first. A list that reads whole is just replaced.
TEST(UploadConnection, SavingOverAListThatDidNotReadKeepsItAside)
{
    QJsonObject bad = goodRecord();
    bad.remove(QStringLiteral("passive"));
    storeConnections({goodRecord(), bad});
    // The exact bytes are taken before saving, to compare with the copy set aside.
    const QByteArray stored = *Defaults::standard().dataValue(key);
    QStringList aside;
    // Declared after the list it fills, so it is destroyed first and ends the connection while the
    // list still exists.
    QObject context;
    // The key set aside ends in a part the test can't know beforehand, so its name is learnt from
    // the change signal. The slot runs during setSaved(), and the name is there when that returns.
    QObject::connect(&Defaults::standard(), &Defaults::changed, &context, [&](const QString &changed) {
        if (changed.startsWith(key + QStringLiteral(".damaged-")))
            aside.append(changed);
    });

    const UploadConnection fresh;
    UploadConnection::setSaved({fresh});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(Defaults::standard().dataValue(aside.first()), stored);
    EXPECT_EQ(UploadConnection::saved(), QList<UploadConnection>{fresh});

    // The stored list now reads whole, so replacing it, even with an empty one, sets nothing more
    // aside.
    UploadConnection::setSaved({});
    EXPECT_EQ(aside.size(), 1);
}
