#include "tests/Korvelo/IngestModel/ReplanFixture.h"

#include "Korvelo/IngestModel/CameraClocks.h"
#include "Korvelo/IngestModel/Clocks/CoreClockSearch.h"
#include "tests/support/ClockShots.h"

namespace {

class CoreClocks : public ReplanFixture
{
protected:
    void SetUp() override
    {
        ReplanFixture::SetUp();
        ClockSearch::install(std::make_shared<CoreClockSearch>());
    }
    void TearDown() override
    {
        ClockSearch::install(nullptr);
        ReplanFixture::TearDown();
    }

    // A card of `camera`'s photos, one a second from 10:00, whose last shot photographed
    // the clock `ahead` seconds ahead of the camera.
    QString clockCard(const QString &name, const QString &camera, int photos, int ahead)
    {
        QStringList taken;
        for (int i = 0; i < photos - 1; ++i)
            taken.append(QStringLiteral("2024:06:14 10:00:%1").arg(i, 2, 10, QLatin1Char('0')));
        const QString folder = shots(name, taken, camera);
        const QTime last(10, 0, photos - 1);
        ClockShots::write(folder, QStringLiteral("IMG_9999.JPG"),
                          QDateTime(QDate(2024, 6, 14), last, Qt::LocalTime).addSecs(ahead), false,
                          QStringLiteral("2024:06:14 ") + last.toString(QStringLiteral("HH:mm:ss")), QString(), camera);
        return folder;
    }
};

} // namespace

// Switching the option off and on again while the first search reads photos starts a
// second over the same photos: the first is dropped unfinished and only the second's
// readings become the offsets.
TEST_F(CoreClocks, overlappingSearchesLandOnlyTheLatest)
{
    auto model = std::make_unique<IngestModel>();
    model->setPmSourceKind(IngestModel::SourceKind::folders);
    model->options().setPrimary(m_base + "/Dest");
    ASSERT_TRUE(readAndPlanned(*model, {clockCard("ONE", "Canon EOS R5", 30, 125),
                                        clockCard("TWO", "NIKON Z 9", 30, -90)}));
    model->options().setClockSync(true);
    model->options().setClockSync(false);
    model->options().setClockSync(true);
    ASSERT_TRUE(Wait::until([&] { return !model->clocks().search() && model->clocks().offsets().size() == 2; }));
    ASSERT_TRUE(settled(*model));
    const CameraClocks::Offsets offsets = model->clocks().offsets();
    // Whole-second clocks read against whole-second camera times: the middle of the span.
    const double span = 61.0 / 60.0;
    EXPECT_NEAR(offsets.value("model:Canon EOS R5").value_or(0), 125 + span / 2, 1e-6);
    EXPECT_NEAR(offsets.value("model:NIKON Z 9").value_or(0), -90 + span / 2, 1e-6);
}
