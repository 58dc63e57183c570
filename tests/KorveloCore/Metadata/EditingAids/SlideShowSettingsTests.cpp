#include "KorveloCore/Metadata/EditingAids/SlideShowSettings.h"

#include "Platform/Defaults.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QJsonObject stored{{"seconds", 7.5}, {"waitForSpace", true}, {"loop", false},       {"shuffle", true},
                         {"fade", false},  {"applyCrop", false},   {"text", "{headline}"}};

QByteArray json(const QJsonObject &record)
{
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

QJsonObject with(QJsonObject record, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        record.remove(key);
    else
        record.insert(key, value);
    return record;
}

TEST(SlideShowSettingsTest, ARecordSavedIsTheRecordReadBack)
{
    Defaults settings;
    const SlideShowSettings show = *SlideShowSettings::decode(json(stored));
    show.save(settings);
    EXPECT_EQ(SlideShowSettings::saved(settings), show);
    EXPECT_EQ(QJsonDocument::fromJson(*settings.dataValue("slideShow")).object(), stored);
}

TEST(SlideShowSettingsTest, NothingStoredOrAnUnreadableRecordReadsAsAllDefaults)
{
    const QList<QByteArray> unreadable = {json(with(stored, "text", QJsonValue::Undefined)),
                                          json(with(stored, "seconds", "4")), json(with(stored, "loop", 1)),
                                          "not json", ""};
    for (const QByteArray &data : unreadable) {
        Defaults settings;
        settings.setValue("slideShow", data);
        const SlideShowSettings show = SlideShowSettings::saved(settings);
        EXPECT_EQ(show, SlideShowSettings()) << data.constData();
        EXPECT_EQ(show.seconds, 4);
        EXPECT_TRUE(show.loop);
    }
}

TEST(SlideShowSettingsTest, SecondsAreReadWithinOneToTwenty)
{
    for (const auto &[storedSeconds, readSeconds] : {std::pair{0.0, 1.0}, {-5.0, 1.0}, {20.0, 20.0}, {300.0, 20.0}, {2.5, 2.5}})
        EXPECT_EQ(SlideShowSettings::decode(json(with(stored, "seconds", storedSeconds)))->seconds, readSeconds)
            << storedSeconds;
}

} // namespace
