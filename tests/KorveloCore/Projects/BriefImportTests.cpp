#include "KorveloCore/Projects/BriefImport.h"

#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace BriefImport {

void PrintTo(const Reply &reply, std::ostream *out)
{
    *out << "name " << reply.name.value_or("-").toStdString() << ", first day "
         << (reply.firstDay ? reply.firstDay->toString(Qt::ISODate).toStdString() : "-") << ", days "
         << (reply.days ? std::to_string(*reply.days) : "-") << ", delivery ["
         << reply.delivery.join(u'|').toStdString() << "], checks [" << reply.checks.join(u'|').toStdString() << "]";
}

} // namespace BriefImport

namespace {

using BriefImport::Reply;

QDateTime startOf(int year, int month, int day)
{
    return QDate(year, month, day).startOfDay();
}

const char *const asked = "KORVELO PROJECT 1\n"
                          "Name: Summer Gala\n"
                          "First day: 2027-05-14\n"
                          "Days: 2\n"
                          "Day 1\nArrivals\nKeynote\nAwards\nDinner\n"
                          "Day 2\nBreakfast\nPanels\nLunch\nClose\n"
                          "Check: Venue name\n";

Reply gala()
{
    return {QStringLiteral("Summer Gala"), startOf(2027, 5, 14), 2,
            {"Day 1", "Arrivals", "Keynote", "Awards", "Dinner", "Day 2", "Breakfast", "Panels", "Lunch", "Close"},
            {"Venue name"}};
}

struct Case
{
    const char *what;
    QString text;
    std::optional<Reply> expected;
    friend void PrintTo(const Case &c, std::ostream *out) { *out << c.what; }
};

Reply with(Reply reply, const std::function<void(Reply &)> &change)
{
    change(reply);
    return reply;
}

class BriefImportParse : public testing::TestWithParam<Case>
{
protected:
    ScopedTimeZone m_zone{"Europe/London"};
};

TEST_P(BriefImportParse, readsTheReply)
{
    EXPECT_EQ(BriefImport::parse(GetParam().text), GetParam().expected) << GetParam().what;
}

const Reply nameOnly{QStringLiteral("Gala"), {}, {}, {}, {}};
const Reply dayOnly{{}, startOf(2027, 5, 14), {}, {}, {}};

INSTANTIATE_TEST_SUITE_P(
    Cases, BriefImportParse,
    testing::Values(
        Case{"as the prompt asks", asked, gala()},
        Case{"with carriage returns", QString(asked).replace(u'\n', QStringLiteral("\r\n")), gala()},
        Case{"fenced, with a lead-in and a remark",
             QStringLiteral("Here you go:\n```text\n") + asked + "```\nHope this helps!\n", gala()},
        Case{"a remark after the days without a fence",
             "KORVELO PROJECT 1\nName: Gala\nDay 1\nDinner\nHope this helps!",
             Reply{QStringLiteral("Gala"), {}, {}, {"Day 1", "Dinner", "Hope this helps!"}, {}}},
        Case{"a remark after the checks", "KORVELO PROJECT 1\nName: Gala\nCheck: dates\nThanks!",
             Reply{QStringLiteral("Gala"), {}, {}, {}, {"dates"}}},
        Case{"a check before everything", "KORVELO PROJECT 1\nCheck: all\nName: Gala\nDay 1\nDinner", std::nullopt},
        Case{"no header, a first day", "Name: Gala\nFirst day: 2027-05-14",
             Reply{QStringLiteral("Gala"), startOf(2027, 5, 14), {}, {}, {}}},
        Case{"no header, no first day", "Name: Gala\nDays: 2", std::nullopt},
        Case{"a header as the last line", "Name: Gala\nKORVELO PROJECT 1", std::nullopt},
        Case{"any words after the header", "korvelo projects\nName: Gala", nameOnly},
        Case{"unconfirmed names", "KORVELO PROJECT 1\nName: Unconfirmed\nFirst day: 2027-05-14", dayOnly},
        Case{"unconfirmed yet", "KORVELO PROJECT 1\nName: unconfirmed yet\nFirst day: 2027-05-14", dayOnly},
        Case{"a later name replaces", "KORVELO PROJECT 1\nName: A\nName: Gala", nameOnly},
        Case{"an empty later name clears", "KORVELO PROJECT 1\nName: A\nName:\nFirst day: 2027-05-14", dayOnly},
        Case{"first days that aren't dates",
             "KORVELO PROJECT 1\nName: Gala\nFirst day: 2027-05-14 (Friday)\nFirst day: 14/05/2027\n"
             "First day: 2027-02-30",
             nameOnly},
        Case{"day counts", "KORVELO PROJECT 1\nName: Gala\nDays: 2 days", nameOnly},
        Case{"a negative day count", "KORVELO PROJECT 1\nName: Gala\nDays: -1",
             with(nameOnly, [](Reply &r) { r.days = -1; })},
        Case{"a plus sign", "KORVELO PROJECT 1\nName: Gala\nDays: +3", with(nameOnly, [](Reply &r) { r.days = 3; })},
        Case{"a day count past 64 bits", "KORVELO PROJECT 1\nName: Gala\nDays: 99999999999999999999", nameOnly},
        Case{"headings that aren't",
             "KORVELO PROJECT 1\nName: Gala\nDay 1:\nSkipped\nDay one\nDay 1 (setup)\n- Day 1\nDay 1:\nDay one\n"
             "-  Day 2\n* Day 3",
             with(nameOnly,
                  [](Reply &r) { r.delivery = {"Day 1", "Day 1:", "Day one", " Day 2", "Day 3"}; })},
        Case{"a fence after only a first day is skipped",
             "KORVELO PROJECT 1\nFirst day: 2027-05-14\n```\nName: Gala\n```\nName: Ignored",
             Reply{QStringLiteral("Gala"), startOf(2027, 5, 14), {}, {}, {}}},
        Case{"checks that say nothing, and twice the same",
             "KORVELO PROJECT 1\nName: Gala\nCheck: None.\nCheck: \u2013\nCheck: Unconfirmed venue\nChecks: venue\n"
             "Check: venue\nCheck: venue",
             with(nameOnly, [](Reply &r) { r.checks = {"venue", "venue"}; })},
        Case{"a reply shown twice",
             "KORVELO PROJECT 1\nName: Gala\nDay 1\nDinner\nKORVELO PROJECT 1\nName: Again",
             with(nameOnly, [](Reply &r) { r.delivery = {"Day 1", "Dinner", "KORVELO PROJECT 1", "Name: Again"}; })},
        Case{"carriage returns only end no lines", "KORVELO PROJECT 1\rName: Gala\rFirst day: 2027-05-14",
             std::nullopt},
        Case{"NUL bytes and replaced bytes stay in names",
             QString::fromUtf8("KORVELO PROJECT 1\nName: Ga\0la\xff\n", 31),
             Reply{QString::fromUtf8("Ga\0la\xff", 6), {}, {}, {}, {}}},
        Case{"bidi marks are kept", QStringLiteral("KORVELO PROJECT 1\nName: \u202EalaG"),
             Reply{QStringLiteral("\u202EalaG"), {}, {}, {}, {}}}));

TEST(BriefImport, countsDaySetsAndReadsAHugeReply)
{
    EXPECT_EQ(gala().dayCount(), 2);
    QString huge = QStringLiteral("KORVELO PROJECT 1\nName: Gala\nDay 1\n");
    for (int line = 0; line < 100000; ++line)
        huge += QStringLiteral("Collection %1\n").arg(line);
    const std::optional<Reply> reply = BriefImport::parse(huge);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->delivery.size(), 100001);
    EXPECT_EQ(reply->dayCount(), 1);
}

} // namespace
