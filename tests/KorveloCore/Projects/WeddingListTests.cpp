#include "KorveloCore/Projects/WeddingList.h"

#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace WeddingList {

void PrintTo(const Reply &reply, std::ostream *out)
{
    *out << "name " << reply.name.value_or("-").toStdString() << ", bookings [";
    for (const Booking &b : reply.bookings)
        *out << b.date.toString(Qt::ISODate).toStdString() << " " << b.clients.toStdString() << " "
             << b.kind.toStdString() << " " << b.second.toStdString() << " " << b.days << "; ";
    *out << "], checks [" << reply.checks.join(u'|').toStdString() << "]";
}

} // namespace WeddingList

namespace {

using WeddingList::Booking;
using WeddingList::Reply;

Booking on(int month, int day, const QString &clients, const QString &kind = "Wedding", const QString &second = {},
           int days = 1)
{
    return {QDate(2027, month, day).startOfDay(), clients, kind, second, days};
}

struct Case
{
    const char *what;
    QString text;
    std::optional<Reply> expected;
    friend void PrintTo(const Case &c, std::ostream *out) { *out << c.what; }
};

class WeddingListParse : public testing::TestWithParam<Case>
{
protected:
    ScopedTimeZone m_zone{"Europe/London"};
};

TEST_P(WeddingListParse, ReadsTheList)
{
    EXPECT_EQ(WeddingList::parse(GetParam().text), GetParam().expected) << GetParam().what;
}

const QString asked = "KORVELO WEDDINGS 1\n"
                      "Name: Weddings 2027\n"
                      "2027-06-12 | Anna & Ben | Wedding | Tom | 1\n"
                      "2027-07-03 | Cara & Dev | Engagement |  | 1\n"
                      "2027-08-20 | Eve & Finn | Wedding | Sam | 3\n"
                      "Check: Eve & Finn's second day venue\n";
const Reply season{"Weddings 2027",
                   {on(6, 12, "Anna & Ben", "Wedding", "Tom"), on(7, 3, "Cara & Dev", "Engagement"),
                    on(8, 20, "Eve & Finn", "Wedding", "Sam", 3)},
                   {"Eve & Finn's second day venue"}};

Reply one(const Booking &booking)
{
    return {std::nullopt, {booking}, {}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeddingListParse,
    testing::Values(
        Case{"as the prompt shows it", asked, season},
        Case{"with carriage returns", QString(asked).replace("\n", "\r\n"), season},
        Case{"lead-in, fences and a remark",
             "Here is your list:\n2027-01-01 | Before | Wedding\n```\n" + asked + "```\nEnjoy the season | truly", season},
        Case{"no header: read whole", "2027-06-12 | Anna & Ben", one(on(6, 12, "Anna & Ben"))},
        Case{"a weekday after the date", "2027-06-12 (Sat) | Anna & Ben", one(on(6, 12, "Anna & Ben"))},
        Case{"dates that aren't", "12/06/2027 | A\n- 2027-06-12 | B\n2027-02-30 | C", std::nullopt},
        Case{"kinds", "2027-06-12 | A | Pre-wedding\n2027-06-13 | B | ENGAGEMENT\n2027-06-14 | C | weddings",
             Reply{std::nullopt, {on(6, 12, "A", "Other"), on(6, 13, "B", "Engagement"), on(6, 14, "C")}, {}}},
        Case{"second shooters",
             "2027-06-12 | A | Wedding | None\n2027-06-13 | B | Wedding | n/a\n2027-06-14 | C | Wedding | \u2013\n"
             "2027-06-15 | D | Wedding | No one",
             Reply{std::nullopt, {on(6, 12, "A"), on(6, 13, "B"), on(6, 14, "C"), on(6, 15, "D", "Wedding", "No one")}, {}}},
        Case{"days",
             "2027-06-01 | A | | | 2 days\n2027-06-02 | B | | | two\n2027-06-03 | C | | | 0\n2027-06-04 | D | | | 7\n"
             "2027-06-05 | E | | |\n2027-06-06 | F | | | 99999999999999999999",
             Reply{std::nullopt,
                   {on(6, 1, "A", "Wedding", {}, 2), on(6, 2, "B"), on(6, 3, "C"), on(6, 4, "D", "Wedding", {}, 5),
                    on(6, 5, "E"), on(6, 6, "F")},
                   {}}},
        Case{"names that leave the name", "KORVELO WEDDINGS 1\nName: Season\nName: Unconfirmed\nName:",
             Reply{"Season", {}, {}}},
        Case{"an unconfirmed season is a name", "Name: Unconfirmed season", Reply{"Unconfirmed season", {}, {}}},
        Case{"checks", "Name: S\nCheck: Unconfirmed date\nCheck:", Reply{"S", {}, {"Unconfirmed date"}}},
        Case{"a header alone", "KORVELO WEDDINGS 1", std::nullopt},
        Case{"only checks", "KORVELO WEDDINGS 1\nCheck: everything", std::nullopt},
        Case{"the same booking twice", "2027-06-12 | A\n2027-06-12 | A",
             Reply{std::nullopt, {on(6, 12, "A"), on(6, 12, "A")}, {}}},
        Case{"a bar alone", "|", std::nullopt},
        Case{"clients as written", "2027-06-12 | A/B: \u0007 ok | Other",
             one(on(6, 12, "A/B: \u0007 ok", "Other"))}));

TEST(WeddingList, ThePromptIsEighteenLinesAndAHugeListReads)
{
    const QStringList lines = WeddingList::prompt().split('\n');
    ASSERT_EQ(lines.size(), 18);
    EXPECT_TRUE(lines.at(1).isEmpty() && lines.at(11).isEmpty() && lines.at(13).isEmpty());
    EXPECT_EQ(lines.at(14), "KORVELO WEDDINGS 1");
    EXPECT_EQ(lines.at(16), "<yyyy-mm-dd> | <clients> | <kind> | <second shooter, or nothing> | <days>");
    EXPECT_FALSE(WeddingList::prompt().endsWith('\n'));

    QString huge = "KORVELO WEDDINGS 1\n";
    for (int line = 0; line < 10000; ++line)
        huge += QStringLiteral("2027-06-12 | Couple %1 | Wedding | | 1\n").arg(line);
    const std::optional<Reply> reply = WeddingList::parse(huge);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bookings.size(), 10000);
}

} // namespace
