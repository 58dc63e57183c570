#include "KorveloCore/Projects/WeddingList.h"

#include "tests/support/ScopedTimeZone.h"

#include <QRegularExpression>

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
using WeddingReply = WeddingList::Reply;

Booking on(int month, int day, const QString &clients, const QString &kind = "Wedding", const QString &second = {},
           int days = 1)
{
    return {QDate(2027, month, day).startOfDay(), clients, kind, second, days};
}

struct ListCase
{
    const char *what;
    QString text;
    std::optional<WeddingReply> expected;
    friend void PrintTo(const ListCase &c, std::ostream *out) { *out << c.what; }
};

class WeddingListParse : public testing::TestWithParam<ListCase>
{
protected:
    ScopedTimeZone m_zone{"Europe/London"};
};

TEST_P(WeddingListParse, ReadsTheList)
{
    EXPECT_EQ(WeddingList::parse(GetParam().text), GetParam().expected) << GetParam().what;
}

const QString askedList = "KORVELO WEDDINGS 1\n"
                      "Name: Weddings 2027\n"
                      "2027-06-12 | Anna & Ben | Wedding | Tom | 1\n"
                      "2027-07-03 | Cara & Dev | Engagement |  | 1\n"
                      "2027-08-20 | Eve & Finn | Wedding | Sam | 3\n"
                      "Check: Eve & Finn's second day venue\n";
const WeddingReply season{"Weddings 2027",
                   {on(6, 12, "Anna & Ben", "Wedding", "Tom"), on(7, 3, "Cara & Dev", "Engagement"),
                    on(8, 20, "Eve & Finn", "Wedding", "Sam", 3)},
                   {"Eve & Finn's second day venue"}};

WeddingReply one(const Booking &booking)
{
    return {std::nullopt, {booking}, {}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeddingListParse,
    testing::Values(
        ListCase{"as the prompt shows it", askedList, season},
        ListCase{"with carriage returns", QString(askedList).replace("\n", "\r\n"), season},
        ListCase{"lead-in, fences and a remark",
             "Here is your list:\n2027-01-01 | Before | Wedding\n```\n" + askedList + "```\nEnjoy the season | truly", season},
        ListCase{"no header: read whole", "2027-06-12 | Anna & Ben", one(on(6, 12, "Anna & Ben"))},
        ListCase{"a weekday after the date", "2027-06-12 (Sat) | Anna & Ben", one(on(6, 12, "Anna & Ben"))},
        ListCase{"dates that aren't", "12/06/2027 | A\n- 2027-06-12 | B\n2027-02-30 | C", std::nullopt},
        ListCase{"kinds", "2027-06-12 | A | Pre-wedding\n2027-06-13 | B | ENGAGEMENT\n2027-06-14 | C | weddings",
             WeddingReply{std::nullopt, {on(6, 12, "A", "Other"), on(6, 13, "B", "Engagement"), on(6, 14, "C")}, {}}},
        ListCase{"second shooters",
             "2027-06-12 | A | Wedding | None\n2027-06-13 | B | Wedding | n/a\n2027-06-14 | C | Wedding | \u2013\n"
             "2027-06-15 | D | Wedding | No one",
             WeddingReply{std::nullopt, {on(6, 12, "A"), on(6, 13, "B"), on(6, 14, "C"), on(6, 15, "D", "Wedding", "No one")}, {}}},
        ListCase{"days",
             "2027-06-01 | A | | | 2 days\n2027-06-02 | B | | | two\n2027-06-03 | C | | | 0\n2027-06-04 | D | | | 7\n"
             "2027-06-05 | E | | |\n2027-06-06 | F | | | 99999999999999999999",
             WeddingReply{std::nullopt,
                   {on(6, 1, "A", "Wedding", {}, 2), on(6, 2, "B"), on(6, 3, "C"), on(6, 4, "D", "Wedding", {}, 5),
                    on(6, 5, "E"), on(6, 6, "F")},
                   {}}},
        ListCase{"names that leave the name", "KORVELO WEDDINGS 1\nName: Season\nName: Unconfirmed\nName:",
             WeddingReply{"Season", {}, {}}},
        ListCase{"an unconfirmed season is a name", "Name: Unconfirmed season", WeddingReply{"Unconfirmed season", {}, {}}},
        ListCase{"checks", "Name: S\nCheck: Unconfirmed date\nCheck:", WeddingReply{"S", {}, {"Unconfirmed date"}}},
        ListCase{"a header alone", "KORVELO WEDDINGS 1", std::nullopt},
        ListCase{"only checks", "KORVELO WEDDINGS 1\nCheck: everything", std::nullopt},
        ListCase{"the same booking twice", "2027-06-12 | A\n2027-06-12 | A",
             WeddingReply{std::nullopt, {on(6, 12, "A"), on(6, 12, "A")}, {}}},
        ListCase{"a bar alone", "|", std::nullopt},
        ListCase{"clients as written", "2027-06-12 | A/B: \u0007 ok | Other",
             one(on(6, 12, "A/B: \u0007 ok", "Other"))}));

// The prompt as the chat assistant reads it, every line; the fifth line's example couple
// may be any two first names.
TEST(WeddingList, ThePromptIsEighteenLinesAndAHugeListReads)
{
    const auto literally = [](const char *line) { return QRegularExpression::escape(QString::fromUtf8(line)); };
    const QStringList expected{
        literally("Set up a Korvelo wedding season from what I'm sharing with you: a CRM export, a calendar, a spreadsheet or "
        "my notes."),
        literally(""),
        literally("Rules:"),
        literally("- One line per booked shoot: weddings, engagement or pre-wedding shoots, and any other client shoots."),
        R"(- Clients as I'd say them: "\p{L}+ & \p{L}+" \(first names; add surnames only where two )"
        R"(bookings would share names\)\.)",
        literally("- Kind is exactly one of: Wedding, Engagement, Other."),
        literally("- Second shooter: their name if one is booked, otherwise leave it empty."),
        literally("- The date of the shoot itself, as yyyy-mm-dd. For a wedding over more than one day, its first day."),
        literally("- Days: how many days the shoot runs. 1 for most; 2 or 3 for a multi-day wedding."),
        literally("- Leave out cancelled or postponed bookings, and list them on Check lines."),
        literally("- If a date, name or second shooter isn't certain, still include the line and add a Check line saying what "
        "to confirm. Never guess."),
        literally(""),
        literally("Reply with a downloadable plain-text file named weddings.korvelo, and also show the same content in one code "
        "block, in exactly this format:"),
        literally(""),
        literally("KORVELO WEDDINGS 1"),
        literally("Name: <the season, e.g. Weddings 2027>"),
        literally("<yyyy-mm-dd> | <clients> | <kind> | <second shooter, or nothing> | <days>"),
        literally("Check: <one line per thing to double-check>"),
    };
    const QStringList lines = WeddingList::prompt().split('\n');
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype line = 0; line < lines.size(); ++line) {
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(expected.at(line)));
        EXPECT_TRUE(pattern.match(lines.at(line)).hasMatch()) << "line " << line + 1 << ": " << lines.at(line).toStdString();
    }

    QString huge = "KORVELO WEDDINGS 1\n";
    for (int line = 0; line < 10000; ++line)
        huge += QStringLiteral("2027-06-12 | Couple %1 | Wedding | | 1\n").arg(line);
    const std::optional<WeddingReply> reply = WeddingList::parse(huge);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bookings.size(), 10000);
}

} // namespace
