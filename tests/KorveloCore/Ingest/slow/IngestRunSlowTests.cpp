#include "../IngestRunFixture.h"


using IngestRunSlowTest = IngestRunFixture;

// A full card: about 2,000 files with pairs, videos, sidecars, the same names in two
// folders, protected files and one file that can't be read.
TEST_F(IngestRunSlowTest, AFullCardArrivesWholeAroundOneUnreadableFile)
{
    QStringList locked;
    for (int i = 0; i < 20; ++i)
        locked.append(card() + QStringLiteral("/DCIM/100CANON/IMG_%1.CR3").arg(i * 10, 4, 10, QLatin1Char('0')));
    runCardWithOneUnreadableFile(940, locked);
}
