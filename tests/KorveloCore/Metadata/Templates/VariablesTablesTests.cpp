/*
 * Pins the Variables tables: how many entries each holds, and which groups and names the ingest
 * catalogue takes from the full one.
 */
#include "KorveloCore/Metadata/Templates/Variables.h"

#include <gtest/gtest.h>

TEST(VariablesTables, Sizes)
{
    // Adding or removing an entry means changing its count here.
    EXPECT_EQ(Variables::aliases().size(), 272);
    EXPECT_EQ(Variables::exifOnly().size(), 108);
    EXPECT_EQ(Variables::iptcVariables().size(), 46);
    EXPECT_EQ(Variables::iptcDateParts().size(), 18);
    EXPECT_EQ(Variables::userKeys().size(), 31);
    EXPECT_EQ(Variables::catalogue().size(), 15);
}

TEST(VariablesTables, IngestCatalogueKeepsEightGroupsInOrder)
{
    const QList<Variables::CatalogueGroup> groups = Variables::ingestCatalogue();
    QStringList titles;
    for (const Variables::CatalogueGroup &group : groups)
        titles.append(group.title);
    EXPECT_EQ(titles, QStringList({"File", "Capture date", "Capture time", "Today / now", "Camera",
                                   "IPTC (from the ingest template)", "Job, user, client", "Special"}));
    // Stops the test before the indexing below could run past the end of a shorter list.
    ASSERT_EQ(groups.size(), 8);
    EXPECT_EQ(groups[0].names, QStringList({"filenamebase", "prefix", "frame", "frame4", "folder"}));
    // Groups 1 and 5 repeat the names of catalogue entries 1 and 9.
    EXPECT_EQ(groups[1].names, Variables::catalogue()[1].names);
    EXPECT_EQ(groups[4].names, QStringList({"model", "serialnum"}));
    EXPECT_EQ(groups[5].names, Variables::catalogue()[9].names);
    EXPECT_EQ(groups[7].names, QStringList({"seqn", "ingestseq", "rand4"}));
}
