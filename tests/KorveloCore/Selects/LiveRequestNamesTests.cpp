#include "KorveloCore/Selects/LiveRequestNames.h"

#include <gtest/gtest.h>

namespace {

TEST(LiveRequestNames, TypedNamesCannotAddFoldersOrLines)
{
    const struct
    {
        QString typed;
        QString cleaned;
    } cases[] = {
        {QStringLiteral(" Speakers/Stage "), QStringLiteral("Speakers-Stage")},
        {QStringLiteral("\t Toast\t"), QStringLiteral("Toast")},
        {QStringLiteral("First\ndance\r"), QStringLiteral("Firstdance")},
        {QStringLiteral("a:b"), QStringLiteral("a:b")},
        {QStringLiteral("   "), QString()},
        {QString(300, u'x'), QString(300, u'x')},
    };
    for (const auto &each : cases)
        EXPECT_EQ(LiveRequestNames::cleaned(each.typed), each.cleaned) << each.typed.toStdString();
}

TEST(LiveRequestNames, TitlesBecomeFolderNames)
{
    EXPECT_EQ(LiveRequestNames::folderName(QStringLiteral("03 \u00B7 14:05 Speakers")), QStringLiteral("03 14.05 Speakers"));
    EXPECT_EQ(LiveRequestNames::folderName(QStringLiteral("12 \u00B7 09:30")), QStringLiteral("12 09.30"));
    EXPECT_EQ(LiveRequestNames::parentFolder(true), QStringLiteral("FINALS/Live Requests"));
    EXPECT_EQ(LiveRequestNames::parentFolder(false), QStringLiteral("Live-Requests"));
}

} // namespace
