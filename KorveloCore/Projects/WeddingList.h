#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A wedding season's bookings as a chat assistant lists them from the photographer's
// CRM export, calendar or notes: after "KORVELO WEDDINGS 1", a "Name:" line, one line
// "yyyy-mm-dd | clients | kind | second shooter | days" per shoot and "Check:" lines.
namespace WeddingList {

// The most days one booking can run.
inline constexpr int maxDays = 5;

struct Booking
{
    // The start of the shoot's (first) day in the user's time zone.
    QDateTime date = {};
    QString clients = {};
    // "Wedding", "Engagement" or "Other".
    QString kind = QStringLiteral("Wedding");
    // Empty when no second shooter is booked.
    QString second = {};
    int days = 1;
    bool operator==(const Booking &) const = default;
};

struct Reply
{
    std::optional<QString> name = {};
    QList<Booking> bookings = {};
    QStringList checks = {};
    bool operator==(const Reply &) const = default;
};

// What the photographer gives the assistant with their bookings: 18 lines.
QString prompt();

// The start of the day a strict "yyyy-MM-dd" names, in the local zone; absent otherwise.
std::optional<QDateTime> day(const QString &text);

// The list in `text`, tolerating a lead-in, fences and a closing remark; absent when it
// holds neither a name nor a booking. Lines that don't fit are skipped.
std::optional<Reply> parse(const QString &text);

} // namespace WeddingList
