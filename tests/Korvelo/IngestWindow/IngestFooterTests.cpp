#include "Korvelo/IngestWindow/IngestFooter.h"

#include "tests/Korvelo/IngestModel/RunFixture.h"

namespace {

using IngestFooterRun = RunFixture;

} // namespace

// The card reads "all copied" while a file the scan passed over for its name is still on
// it: the result says so, naming it.
TEST_F(IngestFooterRun, FilesWithHiddenNamesAreNamedAsLeftOnTheCard)
{
    const QString card = fillCard(m_base + "/Card", 2);
    Fixtures::writeJpeg(card + "/DCIM/100CANON", "..JPG");
    IngestModel model;
    folderIngest(model, m_base + "/Dest", m_base + "/Backup");
    ASSERT_TRUE(readAndPlanned(model, {card}));
    ASSERT_EQ(model.newFiles(), 2);
    IngestFooter footer(model);
    model.requestStart();
    ASSERT_TRUE(finished(model));
    EXPECT_TRUE(footer.shownLines().contains("1 file left on Card: ..JPG (hidden name)."))
        << footer.shownLines().join('\n').toStdString();
}
