#include "KorveloCore/Ingest/CopiesTemplate.h"

#include <gtest/gtest.h>

namespace {

class CopiesTemplateNumbers : public testing::Test
{
protected:
    void SetUp() override { SequenceNumber::setCurrent(*SequenceNumber::parse("A0041")); }

    static QStringList texts(const QList<CopiesTemplate::Numbered> &numbered)
    {
        QStringList all;
        for (const CopiesTemplate::Numbered &copy : numbered)
            all.append(copy.number.text());
        return all;
    }
};

// Two cards' IMG_0001.JPG in folders of their own, each copied to the main and the
// backup destination, and one photo whose name was planned with its number.
const QList<CopiesTemplate::Copy> copies{
    {"/Main/100CANON/IMG_0001.JPG", "100CANON/IMG_0001.JPG"},
    {"/Main/101CANON/IMG_0001.JPG", "101CANON/IMG_0001.JPG"},
    {"/Backup/100CANON/IMG_0001.JPG", "100CANON/IMG_0001.JPG"},
    {"/Main/A0007.JPG", "A0007.JPG"},
    {"/Backup/101CANON/IMG_0001.JPG", "101CANON/IMG_0001.JPG"},
};
const QMap<QString, QString> planned{{"A0007.JPG", "A0007"}};

} // namespace

TEST_F(CopiesTemplateNumbers, eachPlannedFileTakesOneNumberInEveryDestination)
{
    EXPECT_EQ(texts(CopiesTemplate::number(copies, planned, true)),
              (QStringList{"A0041", "A0042", "A0041", "A0007", "A0042"}));
    // Taken from the counter at once: whoever comes next starts after them.
    EXPECT_EQ(SequenceNumber::current().text(), "A0043");
}

TEST_F(CopiesTemplateNumbers, aTemplateWithoutSequenceTakesNoNumbers)
{
    EXPECT_EQ(texts(CopiesTemplate::number(copies, planned, false)),
              (QStringList{"A0041", "A0041", "A0041", "A0007", "A0041"}));
    EXPECT_EQ(SequenceNumber::current().text(), "A0041");
}

TEST(CopiesTemplateSummary, namesTheFirstThreeFailures)
{
    EXPECT_EQ(CopiesTemplate::failureSummary({}), std::nullopt);
    EXPECT_EQ(CopiesTemplate::failureSummary({"a.JPG: x", "b.JPG: y"}), "Template not applied to 2 files: a.JPG: x; b.JPG: y");
    EXPECT_EQ(CopiesTemplate::failureSummary({"a: 1", "b: 2", "c: 3", "d: 4"}),
              "Template not applied to 4 files: a: 1; b: 2; c: 3");
}
