#include "KorveloCore/Projects/CameraOwners.h"

#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QString camera(const char *letterOrNumber)
{
    return QStringLiteral("Camera ") + QLatin1String(letterOrNumber);
}

class CameraOwnersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const QString &key : {CameraOwners::ownersKey, CameraOwners::labelsKey, CameraOwners::modelsKey})
            Defaults::standard().remove(key);
        m_token = Notifications::center().observe(CameraOwners::changed, &m_context,
            [this](const Notification &) { ++posts; });
    }

    void TearDown() override { Notifications::center().removeObserver(m_token); }

    int posts = 0;

private:
    QObject m_context;
    Notifications::Token m_token = 0;
};

// One call: set (owner), setLabel (label, or nullopt to clear) or label (the answer).
struct Call
{
    enum Kind { Set, SetLabel, Label } kind;
    QString serial;
    std::optional<QString> value;
};

Call set(const QString &serial, const QString &owner) { return {Call::Set, serial, owner}; }
Call setLabel(const QString &serial, const std::optional<QString> &label) { return {Call::SetLabel, serial, label}; }
Call label(const QString &serial, const QString &expected) { return {Call::Label, serial, expected}; }

struct OwnersRow
{
    const char *name;
    QVariant owners;  // stored before the calls; invalid: absent
    QVariant labels;
    QList<Call> calls;
    QVariant ownersAfter;
    QVariant labelsAfter;
    int posts;
};

QVariantMap texts(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    QVariantMap map;
    for (const auto &[key, value] : entries)
        map.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    return map;
}

// 26 cameras of "Ann" showing "Camera A" to "Camera Z".
std::pair<QVariantMap, QVariantMap> alphabetOfCameras()
{
    QVariantMap owners;
    QVariantMap labels;
    for (const QString &letter : CameraOwners::letters()) {
        owners.insert(letter, QStringLiteral("Ann"));
        labels.insert(letter, QStringLiteral("Camera ") + letter);
    }
    return {owners, labels};
}

OwnersRow twentySeventhCamera()
{
    auto [owners, labels] = alphabetOfCameras();
    QVariantMap ownersAfter = owners;
    ownersAfter.insert(QStringLiteral("new"), QStringLiteral("Ann"));
    QVariantMap labelsAfter = labels;
    labelsAfter.insert(QStringLiteral("new"), camera("27"));
    return {"twentySeventhCameraIsNumbered", owners, labels, {set(QStringLiteral("new"), QStringLiteral("Ann"))},
        ownersAfter, labelsAfter, 1};
}

class CameraOwnersTable : public CameraOwnersTest, public testing::WithParamInterface<OwnersRow>
{
};

TEST_P(CameraOwnersTable, ownersAndLabels)
{
    const OwnersRow &row = GetParam();
    Defaults::standard().setValue(CameraOwners::ownersKey, row.owners);
    Defaults::standard().setValue(CameraOwners::labelsKey, row.labels);
    for (const Call &call : row.calls) {
        switch (call.kind) {
        case Call::Set:
            CameraOwners::set(call.serial, *call.value);
            break;
        case Call::SetLabel:
            CameraOwners::setLabel(call.serial, call.value);
            break;
        case Call::Label:
            EXPECT_EQ(CameraOwners::label(call.serial), *call.value) << "serial " << call.serial.toStdString();
            break;
        }
    }
    EXPECT_EQ(Defaults::standard().value(CameraOwners::ownersKey), row.ownersAfter);
    EXPECT_EQ(Defaults::standard().value(CameraOwners::labelsKey), row.labelsAfter);
    EXPECT_EQ(posts, row.posts);
}

const QString longSerial(10'000, u'7');

INSTANTIATE_TEST_SUITE_P(Table, CameraOwnersTable,
    testing::Values(
        OwnersRow{"lettersFollowTheOrderOfAssignment", {}, {},
            {set("300", "Ann"), set("100", "Ann"), set("200", "Ann")},
            texts({{"300", "Ann"}, {"100", "Ann"}, {"200", "Ann"}}),
            texts({{"300", "Camera A"}, {"100", "Camera B"}, {"200", "Camera C"}}), 3},
        OwnersRow{"unlabelledCamerasAreLetteredBySerialAndKeepIt", texts({{"300", "Ann"}, {"100", "Ann"}, {"200", "Ann"}}), {},
            {label("300", camera("C")), label("100", camera("A")), label("200", camera("B")), label("300", camera("C"))},
            texts({{"300", "Ann"}, {"100", "Ann"}, {"200", "Ann"}}),
            texts({{"300", "Camera C"}, {"100", "Camera A"}, {"200", "Camera B"}}), 0},
        OwnersRow{"storedLetterIsSkipped", texts({{"1", "Ann"}, {"2", "Ann"}}), texts({{"2", "Camera A"}}),
            {label("1", camera("B"))}, texts({{"1", "Ann"}, {"2", "Ann"}}),
            texts({{"1", "Camera B"}, {"2", "Camera A"}}), 0},
        OwnersRow{"newOwnerIsTrimmedOfBlanksNotLineBreaks", {}, {}, {set("1", " \tAnn\nLee  ")},
            texts({{"1", "Ann\nLee"}}), texts({{"1", "Camera A"}}), 1},
        OwnersRow{"blankOwnerClearsOwnerAndLabel", texts({{"1", "Ann"}}), texts({{"1", "Camera B"}}),
            {set("1", " \t "), label("1", camera("A"))}, QVariantMap(), QVariantMap(), 1},
        OwnersRow{"blankOwnerOfAnUnownedCameraChangesNothing", {}, {}, {set("1", "  ")}, QVariantMap(), {}, 1},
        OwnersRow{"sameOwnerAgainKeepsTheLabel", texts({{"1", "Ann"}}), texts({{"1", "Camera Q"}}),
            {set("1", "Ann")}, texts({{"1", "Ann"}}), texts({{"1", "Camera Q"}}), 1},
        twentySeventhCamera(),
        OwnersRow{"unownedCameraIsCameraAAndNothingIsStored", {}, {}, {label("9", camera("A"))}, {}, {}, 0},
        OwnersRow{"joiningAnOwnerFreezesTheOwnersLabels", texts({{"1", "Ann"}, {"2", "Bob"}, {"3", "Bob"}}), {},
            {set("1", "Bob")}, texts({{"1", "Bob"}, {"2", "Bob"}, {"3", "Bob"}}),
            texts({{"1", "Camera C"}, {"2", "Camera A"}, {"3", "Camera B"}}), 1},
        OwnersRow{"emptySerialIsIgnored", {}, {}, {set("", "Ann"), setLabel("", QStringLiteral("X")), label("", camera("A"))},
            {}, {}, 0},
        OwnersRow{"labelIsStoredAsGivenAndCleared", {}, {},
            {setLabel("1", QStringLiteral(" Wide ")), setLabel("2", QString()), setLabel("3", QStringLiteral("x")),
                setLabel("3", std::nullopt)},
            {}, texts({{"1", " Wide "}, {"2", ""}}), 4},
        OwnersRow{"oneDamagedEntryKeepsTheOthers",
            QVariantMap{{"1", QStringLiteral("Ann")}, {"2", qint64(5)}}, QVariantMap{{"1", true}},
            {set("3", "Bob"), label("1", camera("A"))}, texts({{"1", "Ann"}, {"3", "Bob"}}),
            texts({{"1", "Camera A"}, {"3", "Camera A"}}), 1},
        OwnersRow{"settingsOfTheWrongShapeReadAsEmpty", QStringLiteral("Ann"), QVariantList{QStringLiteral("Camera A")},
            {set("1", "Ann")}, texts({{"1", "Ann"}}), texts({{"1", "Camera A"}}), 1},
        OwnersRow{"oddSerialsAreKeysAsGiven", {}, {}, {set(" a\nb ", "Ann"), set(longSerial, "Ann")},
            QVariantMap{{" a\nb ", QStringLiteral("Ann")}, {longSerial, QStringLiteral("Ann")}},
            QVariantMap{{" a\nb ", camera("A")}, {longSerial, camera("B")}}, 2}),
    [](const testing::TestParamInfo<OwnersRow> &info) { return std::string(info.param.name); });

TEST_F(CameraOwnersTest, nameIsTheStoredOwner)
{
    CameraOwners::set(QStringLiteral("1"), QStringLiteral("Ann"));
    EXPECT_EQ(CameraOwners::name(QStringLiteral("1")), QStringLiteral("Ann"));
    EXPECT_EQ(CameraOwners::name(QStringLiteral("2")), std::nullopt);
    EXPECT_EQ(CameraOwners::name(QString()), std::nullopt);
}

TEST_F(CameraOwnersTest, noteModelWritesOnlyAChange)
{
    QSignalSpy writes(&Defaults::standard(), &Defaults::changed);
    CameraOwners::noteModel(QStringLiteral("1"), QStringLiteral("Canon EOS R5"));
    CameraOwners::noteModel(QStringLiteral("1"), QStringLiteral("Canon EOS R5"));
    CameraOwners::noteModel(QString(), QStringLiteral("Canon EOS R5"));
    CameraOwners::noteModel(QStringLiteral("2"), QString());
    EXPECT_EQ(writes.count(), 1);
    CameraOwners::noteModel(QStringLiteral("1"), QStringLiteral("Canon EOS R6"));
    EXPECT_EQ(writes.count(), 2);
    EXPECT_EQ(Defaults::standard().value(CameraOwners::modelsKey), texts({{"1", "Canon EOS R6"}}));
    EXPECT_EQ(posts, 0);
}

struct ModelRow
{
    const char *name;
    const char *model;
    const char *shortModel;
};

class CameraOwnersShortModel : public testing::TestWithParam<ModelRow>
{
};

TEST_P(CameraOwnersShortModel, dropsTheMakerAndBlanks)
{
    EXPECT_EQ(CameraOwners::shortModel(QString::fromUtf8(GetParam().model)), QString::fromUtf8(GetParam().shortModel));
}

INSTANTIATE_TEST_SUITE_P(Table, CameraOwnersShortModel,
    testing::Values(ModelRow{"canonEos", "Canon EOS R5", "R5"}, ModelRow{"nikonMarkTwo", "NIKON Z 6_2", "Z6II"},
        ModelRow{"nikonMarkThree", "NIKON Z 7_3", "Z7III"}, ModelRow{"nikonCorporation", "NIKON CORPORATION D850", "D850"},
        ModelRow{"fujifilm", "FUJIFILM X-T5", "X-T5"}, ModelRow{"sonyWithoutMaker", "ILCE-7M4", "ILCE-7M4"},
        ModelRow{"canonEosAlone", "Canon EOS", "EOS"}, ModelRow{"makerCaseCounts", "canon EOS R5", "canonEOSR5"},
        ModelRow{"omSystem", "OM Digital Solutions OM-1", "OM-1"}, ModelRow{"onlyBlanksLeft", "Leica  ", "Leica  "},
        ModelRow{"empty", "", ""}),
    [](const testing::TestParamInfo<ModelRow> &info) { return std::string(info.param.name); });

} // namespace
