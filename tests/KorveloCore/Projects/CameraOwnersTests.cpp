#include "KorveloCore/Projects/CameraOwners.h"

#include "Platform/Defaults.h"

#include <gtest/gtest.h>

namespace {

class CameraOwnersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Defaults::standard().setValue(CameraOwners::ownersKey,
                                      QVariantMap{{"SN1", "Lead"}, {"SN2", "Lead"}, {"SN3", "Second"}, {"SN4", 7}});
        Defaults::standard().setValue(CameraOwners::labelsKey, QVariantMap{{"SN1", "Camera A"}});
    }
    void TearDown() override
    {
        Defaults::standard().remove(CameraOwners::ownersKey);
        Defaults::standard().remove(CameraOwners::labelsKey);
    }
};

TEST_F(CameraOwnersTest, ownersAreTextsOnly)
{
    EXPECT_EQ(CameraOwners::name("SN1"), "Lead");
    EXPECT_FALSE(CameraOwners::name("SN4"));
    EXPECT_FALSE(CameraOwners::name(""));
    Defaults::standard().setValue(CameraOwners::ownersKey, QVariantList{"Lead"});
    EXPECT_FALSE(CameraOwners::name("SN1"));
}

TEST_F(CameraOwnersTest, anOwnersNextCameraGetsTheFirstFreeLetterAndKeepsIt)
{
    EXPECT_EQ(CameraOwners::label("SN1"), "Camera A");
    EXPECT_EQ(CameraOwners::label("SN2"), "Camera B");
    EXPECT_EQ(CameraOwners::label("SN3"), "Camera A");
    EXPECT_EQ(CameraOwners::label("SN9"), "Camera A"); // no owner: nothing stored
    const auto stored = Defaults::standard().dictionaryValue(CameraOwners::labelsKey);
    EXPECT_EQ(stored->value("SN2"), "Camera B");
    EXPECT_FALSE(stored->contains("SN9"));
}

TEST(CameraOwnersModels, lookShortWithoutTheMaker)
{
    EXPECT_EQ(CameraOwners::shortModel("Canon EOS R5"), "EOSR5");
    EXPECT_EQ(CameraOwners::shortModel("NIKON Z 8"), "Z8");
    EXPECT_EQ(CameraOwners::shortModel("Z8"), "Z8");
    EXPECT_EQ(CameraOwners::shortModel("Sony"), "Sony");
}

} // namespace
