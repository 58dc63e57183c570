// The copy speed is kept only from runs long enough to measure it: over half a gigabyte,
// copied and verified for real.
#include "tests/Korvelo/IngestModel/RunFixture.h"

#include <QFile>

namespace {

using IngestSpeed = RunFixture;

} // namespace

TEST_F(IngestSpeed, aRunOfOverHalfAGigabyteStoresItsSpeed)
{
    Defaults::standard().remove(IngestRunner::speedKey);
    const QString card = fillCard(m_base + "/Card", 1);
    // The photo's own bytes, then zeros to 510 MB: a hole, so the card costs no disk.
    QFile photo(card + "/DCIM/100CANON/IMG_0001.JPG");
    ASSERT_TRUE(photo.resize(510'000'000));
    IngestModel model;
    model.setPmSourceKind(IngestModel::SourceKind::folders);
    model.options().setPrimary(m_base + "/Dest");
    ASSERT_TRUE(readAndPlanned(model, {card}));
    ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
    model.requestStart();
    ASSERT_TRUE(finished(model));
    ASSERT_FALSE(model.runner().incomplete());

    const std::optional<double> stored = Defaults::standard().doubleValue(IngestRunner::speedKey);
    ASSERT_TRUE(stored);
    EXPECT_GT(*stored, 0.0);
    EXPECT_EQ(IngestRunner::speed(), *stored);
    EXPECT_EQ(IngestRunner::measuredSpeed(model.sources()), stored);
    Defaults::standard().remove(IngestRunner::speedKey);
}
