#include "Korvelo/Common/Snapshots.h"

#include "Platform/Defaults.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using Snapshots::Kind;

struct SnapshotsTest : testing::Test
{
    void TearDown() override
    {
        for (Kind kind : {Kind::MetadataTemplate, Kind::Rename, Kind::InfoText, Kind::Ingest, Kind::FieldLayout})
            Defaults::standard().remove(Snapshots::key(kind));
    }
};

} // namespace

TEST_F(SnapshotsTest, KindsHaveTheirOwnKeysAndNoOthers)
{
    EXPECT_EQ(Snapshots::key(Kind::InfoText), QStringLiteral("snapshots.infoText"));
    EXPECT_EQ(Snapshots::kindFrom(QStringLiteral("fieldLayout")), Kind::FieldLayout);
    EXPECT_FALSE(Snapshots::kindFrom(QStringLiteral("InfoText")));
}

TEST_F(SnapshotsTest, ATextIsStoredAsItsJsonAndReadBack)
{
    Snapshots::save(QStringLiteral("{Filename} \u00B7 \"ISO\""), QStringLiteral("Client"), Kind::InfoText);
    EXPECT_EQ(Snapshots::all(Kind::InfoText).value(QStringLiteral("Client")),
              QByteArray("\"{Filename} \u00B7 \\\"ISO\\\"\""));
    EXPECT_EQ(Snapshots::loadText(QStringLiteral("Client"), Kind::InfoText), QStringLiteral("{Filename} \u00B7 \"ISO\""));
    // The same name in another kind is another snapshot.
    EXPECT_FALSE(Snapshots::load(QStringLiteral("Client"), Kind::Rename));
}

TEST_F(SnapshotsTest, ABlobThatIsNoJsonLoadsAsNothing)
{
    Snapshots::saveData("not json", QStringLiteral("Old"), Kind::InfoText);
    Snapshots::save(QJsonObject{{QStringLiteral("template"), QStringLiteral("A")}}, QStringLiteral("Object"),
                    Kind::InfoText);
    EXPECT_FALSE(Snapshots::load(QStringLiteral("Old"), Kind::InfoText));
    EXPECT_FALSE(Snapshots::loadText(QStringLiteral("Object"), Kind::InfoText));
    EXPECT_TRUE(Snapshots::load(QStringLiteral("Object"), Kind::InfoText)->isObject());
}

TEST_F(SnapshotsTest, NamesFollowTheFileManagersOrder)
{
    for (const char *name : {"Wedding 10", "client", "Wedding 2", "Birthday"})
        Snapshots::save(QStringLiteral("x"), QString::fromUtf8(name), Kind::Rename);
    EXPECT_EQ(Snapshots::names(Kind::Rename),
              (QStringList{"Birthday", "client", "Wedding 2", "Wedding 10"}));
}

TEST_F(SnapshotsTest, OneEntryThatIsNoBlobLosesNoOtherSnapshotAcrossASaveAndADelete)
{
    Defaults::standard().setValue(Snapshots::key(Kind::InfoText),
                                  QVariantMap{{QStringLiteral("Kept"), QByteArray("\"a\"")},
                                              {QStringLiteral("Damaged"), qint64(7)}});
    EXPECT_EQ(Snapshots::names(Kind::InfoText), QStringList{QStringLiteral("Kept")});

    Snapshots::save(QStringLiteral("b"), QStringLiteral("New"), Kind::InfoText);
    Snapshots::remove(QStringLiteral("Absent"), Kind::InfoText);

    EXPECT_EQ(Snapshots::names(Kind::InfoText), (QStringList{QStringLiteral("Kept"), QStringLiteral("New")}));
    // The entry it can't read stays in the stored table for whoever can.
    EXPECT_EQ(Defaults::standard().dictionaryValue(Snapshots::key(Kind::InfoText))->value(QStringLiteral("Damaged")),
              QVariant(qint64(7)));
}

TEST_F(SnapshotsTest, ATableOfTheWrongShapeReadsEmptyAndIsReplacedByTheNextSave)
{
    Defaults::standard().setValue(Snapshots::key(Kind::Rename), QStringLiteral("garbage"));
    EXPECT_TRUE(Snapshots::all(Kind::Rename).isEmpty());
    Snapshots::save(QStringLiteral("t"), QStringLiteral("One"), Kind::Rename);
    EXPECT_EQ(Snapshots::names(Kind::Rename), QStringList{QStringLiteral("One")});
}

TEST_F(SnapshotsTest, DeletingRemovesOnlyThatName)
{
    Snapshots::save(QStringLiteral("a"), QStringLiteral("A"), Kind::Ingest);
    Snapshots::save(QStringLiteral("b"), QStringLiteral("B"), Kind::Ingest);
    Snapshots::remove(QStringLiteral("A"), Kind::Ingest);
    EXPECT_EQ(Snapshots::names(Kind::Ingest), QStringList{QStringLiteral("B")});
}

