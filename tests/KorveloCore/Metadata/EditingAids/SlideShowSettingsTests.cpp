/*
 * Checks the same contract for slide show settings: a saved record reads back unchanged, and an
 * absent, malformed or wrongly typed one gives the defaults. Variants of one sample record are
 * stored or decoded directly. Only the number of seconds is adjusted on reading rather than
 * causing the record to be refused.
 */
#include "KorveloCore/Metadata/EditingAids/SlideShowSettings.h"

#include "Platform/Settings/Defaults.h"
#include "tests/support/JsonRecords.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QJsonObject storedShow{{"seconds", 7.5}, {"waitForSpace", true}, {"loop", false},       {"shuffle", true},
                             {"fade", false},  {"applyCrop", false},   {"text", "{headline}"}};

using JsonRecords::compact;
using JsonRecords::with;

TEST(SlideShowSettingsTest, ARecordSavedIsTheRecordReadBack)
{
    Defaults settings;
    const SlideShowSettings show = *SlideShowSettings::decode(compact(storedShow));
    show.save(settings);
    EXPECT_EQ(SlideShowSettings::saved(settings), show);
    EXPECT_EQ(QJsonDocument::fromJson(*settings.dataValue("slideShow")).object(), storedShow);
}

TEST(SlideShowSettingsTest, NothingStoredOrAnUnreadableRecordReadsAsAllDefaults)
{
    // A number in place of a boolean counts as a wrong type, so a "loop" of 1 is not taken for
    // true.
    const QList<QByteArray> unreadable = {compact(with(storedShow, "text", QJsonValue::Undefined)),
                                          compact(with(storedShow, "seconds", "4")), compact(with(storedShow, "loop", 1)),
                                          "not json", ""};
    for (const QByteArray &data : unreadable) {
        Defaults settings;
        settings.setValue("slideShow", data);
        const SlideShowSettings show = SlideShowSettings::saved(settings);
        EXPECT_EQ(show, SlideShowSettings()) << data.constData();
        // The sample holds 7.5 seconds and no looping, so these two lines show that nothing from a
        // partly good record leaked through.
        EXPECT_EQ(show.seconds, 4);
        EXPECT_TRUE(show.loop);
    }
}

TEST(SlideShowSettingsTest, SecondsAreReadWithinOneToTwenty)
{
    // Values below 1 become 1 and values above 20 become 20. Inside the range the fraction is
    // kept, so 2.5 stays 2.5.
    for (const auto &[storedSeconds, readSeconds] : {std::pair{0.0, 1.0}, {-5.0, 1.0}, {20.0, 20.0}, {300.0, 20.0}, {2.5, 2.5}})
        EXPECT_EQ(SlideShowSettings::decode(compact(with(storedShow, "seconds", storedSeconds)))->seconds, readSeconds)
            << storedSeconds;
}

} // namespace
