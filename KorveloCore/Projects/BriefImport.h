#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// A chat assistant's reply to the new-project prompt: the block that begins
// "KORVELO PROJECT 1", with a name, a first day, the number of days, the delivery lines of
// each day and the points to check.
namespace BriefImport {

struct Reply
{
    std::optional<QString> name = {};
    // The start of that calendar day in the user's time zone.
    std::optional<QDateTime> firstDay = {};
    // As written: no range applied.
    std::optional<qint64> days = {};
    // Day-set headings ("Day 2") and the collection or folder names under them, in order;
    // begins with a heading when not empty.
    QStringList delivery = {};
    QStringList checks = {};

    // How many delivery lines are day headings.
    qsizetype dayCount() const;

    bool operator==(const Reply &) const = default;
};

// The reply in `text`, tolerating what assistants put around it (a lead-in, code fences,
// bullets, a closing remark); absent when it holds no name, first day or delivery line.
// A value that can't be read leaves its field absent. Pure: safe on any thread.
std::optional<Reply> parse(const QString &text);

} // namespace BriefImport
